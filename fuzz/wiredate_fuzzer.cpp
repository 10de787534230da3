// Feeds arbitrary text (UTF-8) to the readers of dates that sites write: an event's "dt" as the
// report processor reads it (a fast path for the usual shape, ICU for the rest), and every wire
// pattern through DateFormatter::forWire. An event date must be exactly what ICU reads from the
// whole text with the event pattern, fast path or not; a day ("yyyy-MM-dd") that reads must be
// written back as the same day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "link/ReportProcessor.h"
#include "platform/DateFormatter.h"
#include "platform/XmlDocument.h"

namespace {
const char* const wirePatterns[] = {
    "yyyy-MM-dd HH:mm:ss ZZZ", // recordings
    "yyyy-MM-dd kk:mm:ss z",   // camera photos
    "yyyy-MM-dd HH:mm.ssz",    // triggers, calls
    "yyyy-MM-dd kk:mm.ss",     // the chart's history
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The tests' zone and locale: a phone in California whose language has its own calendar
    // (the wire forms must not follow it).
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("th_TH"), status);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DateFormatter eventFormat = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    static const DateFormatter dayFormat = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd"));
    static const std::vector<DateFormatter> others = [] {
        std::vector<DateFormatter> formats;
        for (const char* pattern : wirePatterns)
            formats.push_back(DateFormatter::forWire(QString::fromLatin1(pattern)));
        return formats;
    }();

    // The attribute as a site's event carries it (libxml2 hands attribute values on as bytes).
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    XmlDocument event = XmlDocument::adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNodePtr element = xmlNewDocNode(event.document(), nullptr, reinterpret_cast<const xmlChar*>("e"), nullptr);
    xmlDocSetRootElement(event.document(), element);
    xmlSetProp(element, reinterpret_cast<const xmlChar*>("dt"), reinterpret_cast<const xmlChar*>(bytes.constData()));
    const QString text = XmlDocument::attribute(element, "dt").value_or(QString());

    const EventRecord record = ReportProcessor::eventRecordForElement(element);
    const QDateTime read = record.value(QStringLiteral("date")).toDateTime();
    const QDateTime whole = eventFormat.parseUtc(text);
    if (read.isValid() != whole.isValid() || (read.isValid() && read != whole))
        std::abort();

    const QDateTime day = dayFormat.parse(text);
    if (day.isValid() && dayFormat.parse(dayFormat.format(day)) != day)
        std::abort();
    for (const DateFormatter& format : others) {
        const QDateTime date = format.parse(text);
        if (date.isValid())
            (void)format.format(date);
    }
    return 0;
}
