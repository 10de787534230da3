#include "platform/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
icu::UnicodeString toUnicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), text.size());
}

QString fromUnicode(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}
} // namespace

DateFormatter::DateFormatter(const QString& pattern, const QString& localeId, const QString& timeZoneId) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        localeId.isEmpty() ? icu::Locale::getDefault() : icu::Locale(localeId.toLatin1().constData());
    auto format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
    if (U_FAILURE(status))
        return;
    if (!timeZoneId.isEmpty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(timeZoneId)));
    format->setLenient(false);
    m_format = std::move(format);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

bool DateFormatter::isValid() const {
    return m_format != nullptr;
}

QDateTime DateFormatter::parse(const QString& text) const {
    if (!m_format || text.isEmpty())
        return {};
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate date = m_format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::LocalTime);
}

QString DateFormatter::format(const QDateTime& dateTime) const {
    if (!m_format || !dateTime.isValid())
        return {};
    icu::UnicodeString output;
    m_format->format(UDate(dateTime.toMSecsSinceEpoch()), output);
    return fromUnicode(output);
}
