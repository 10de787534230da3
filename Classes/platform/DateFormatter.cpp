/*
 * Converts between QDateTime and text through an ICU SimpleDateFormat, with milliseconds since
 * 1970 UTC as the form both libraries share. A formatter is built from a pattern or from the
 * locale's styles; when ICU supplies no usable format, m_format stays null, and parsing and
 * formatting then give empty results. Parsing accepts a text only when all of it was consumed.
 * parse and parseUtc read the same instant and differ only in the time spec of the result, while
 * parseZoned parses on its own calendar to learn which zone the text named.
 */
#include "platform/DateFormatter.h"

#include <limits>
#include <optional>

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

namespace {
// Both string types hold UTF-16, so the code units are copied unchanged, with the length given
// explicitly.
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
    // The format takes ownership of the zone. ICU answers an id it does not know with a zone that
    // behaves like GMT, not with null, so a misspelt id leaves the formatter valid.
    if (!timeZoneId.isEmpty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(timeZoneId)));
    // Fields out of range then fail to parse. A lenient format would roll February 30 over into
    // March.
    format->setLenient(false);
    m_format = std::move(format);
}

DateFormatter DateFormatter::forWire(const QString& pattern) {
    return DateFormatter(pattern, QStringLiteral("en_US_POSIX"));
}

DateFormatter DateFormatter::withStyles(Style date, Style time) {
    const auto icuStyle = [](Style style) {
        switch (style) {
        case Style::None:
            return icu::DateFormat::kNone;
        case Style::Short:
            return icu::DateFormat::kShort;
        case Style::Medium:
            return icu::DateFormat::kMedium;
        case Style::Long:
            return icu::DateFormat::kLong;
        case Style::Full:
            return icu::DateFormat::kFull;
        }
        return icu::DateFormat::kNone;
    };
    DateFormatter formatter;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), icu::Locale::getDefault()));
    // ICU makes its styled formats as SimpleDateFormat; anything else is left invalid.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
        // Both pointers name the same object, so the first owner lets go before the second takes
        // over; otherwise it would be deleted twice.
        format.release();
        formatter.m_format.reset(simple);
    }
    return formatter;
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

bool DateFormatter::isValid() const {
    return m_format != nullptr;
}

namespace {
std::optional<qint64> parseMSecs(const icu::SimpleDateFormat* format, const QString& text) {
    if (!format || text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate date = format->parse(input, position);
    // ICU stops quietly at the first character the pattern does not use, so a missing error index
    // is not enough. With "yyyy-MM-dd", the text "2026-12-14x" stops at index 10 of 11 and is
    // refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return qint64(date);
}
} // namespace

QDateTime DateFormatter::parse(const QString& text) const {
    const std::optional<qint64> msecs = parseMSecs(m_format.get(), text);
    return msecs ? QDateTime::fromMSecsSinceEpoch(*msecs, Qt::LocalTime) : QDateTime();
}

QDateTime DateFormatter::parseUtc(const QString& text) const {
    const std::optional<qint64> msecs = parseMSecs(m_format.get(), text);
    return msecs ? QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC) : QDateTime();
}

std::optional<DateFormatter::ZonedReading> DateFormatter::parseZoned(const QString& text) const {
    if (!m_format || text.isEmpty())
        return std::nullopt;
    // As DateFormat::parse does it, on a calendar of our own: the parse leaves the zone it read
    // in the calendar.
    std::unique_ptr<icu::Calendar> calendar(m_format->getCalendar()->clone());
    if (!calendar)
        return std::nullopt;
    // The clone carries the field values of the format's calendar. Clearing them gives fields the
    // pattern does not mention their defaults instead of leftovers.
    calendar->clear();
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    m_format->parse(input, *calendar, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The fields are combined into a time here, so a text that matched the pattern can still fail
    // at this step if its fields form no real date.
    const UDate date = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;

    ZonedReading reading;
    reading.utc = QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
    // Equal bounds make an empty span, since the upper one is exclusive. The early return below
    // leaves it that way, so the offset of 0 is not taken to hold for any moment.
    reading.steadyFrom = reading.steadyUntil = qint64(date);
    int32_t raw = 0;
    int32_t dst = 0;
    // The false says that `date` is in UTC, not local time.
    calendar->getTimeZone().getOffset(date, false, raw, dst, status);
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&calendar->getTimeZone());
    if (U_FAILURE(status) || !zone)
        return reading;
    // Standard offset plus daylight saving: Paris in summer gives 3600000 + 3600000 = 7200000 ms.
    reading.zoneOffsetMs = qint64(raw) + dst;
    icu::TimeZoneTransition transition;
    // The search back includes `date` itself and the search forward excludes it. A date exactly on
    // a transition therefore belongs to the span that starts there, which matches the offset read
    // above.
    reading.steadyFrom = zone->getPreviousTransition(date, true, transition) ? qint64(transition.getTime())
                                                                             : std::numeric_limits<qint64>::min();
    reading.steadyUntil = zone->getNextTransition(date, false, transition) ? qint64(transition.getTime())
                                                                           : std::numeric_limits<qint64>::max();
    return reading;
}

QString DateFormatter::format(const QDateTime& dateTime) const {
    if (!m_format || !dateTime.isValid())
        return {};
    icu::UnicodeString output;
    m_format->format(UDate(dateTime.toMSecsSinceEpoch()), output);
    return fromUnicode(output);
}
