#include "platform/DateFormatter.h"

#include <optional>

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

QString DateFormatter::format(const QDateTime& dateTime) const {
    if (!m_format || !dateTime.isValid())
        return {};
    icu::UnicodeString output;
    m_format->format(UDate(dateTime.toMSecsSinceEpoch()), output);
    return fromUnicode(output);
}
