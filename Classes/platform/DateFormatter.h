#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// Reads and writes points in time with a Unicode (UTS #35) date pattern, in a locale and a
// time zone (by default the phone's). Backed by ICU.
class DateFormatter {
public:
    // The locale's own forms of a date or a time, as ICU's date and time styles.
    enum class Style { None, Short, Medium, Long, Full };

    // Empty locale / zone mean the process defaults (ICU's default locale and time zone).
    explicit DateFormatter(const QString& pattern, const QString& localeId = QString(),
                           const QString& timeZoneId = QString());
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    // For dates exchanged with sites: ASCII digits, the Gregorian calendar and English zone names
    // whatever the phone's language and calendar (a Thai or Persian phone would otherwise write
    // Buddhist or Persian years); the time zone stays the phone's.
    static DateFormatter forWire(const QString& pattern);
    // The date and the time written as the phone's locale writes them in these styles, in the
    // phone's time zone ("December 14, 2026 at 4:52 PM" for a long date and a short time in en_US).
    static DateFormatter withStyles(Style date, Style time);

    bool isValid() const;
    // The whole text must match the pattern; an invalid QDateTime when it does not.
    QDateTime parse(const QString& text) const;
    // The same, as a UTC date-time: cheap to compare and sort (no local-time conversion).
    QDateTime parseUtc(const QString& text) const;
    QString format(const QDateTime& dateTime) const;

    // What parseUtc reads, with the offset from UTC the zone the text names has at that moment
    // and the span around it (UTC milliseconds, `steadyFrom` inclusive, `steadyUntil` exclusive)
    // over which that zone keeps this offset: between two of its transitions. A zone without
    // transitions gives the whole range of qint64; one whose transitions are unknown, an empty span.
    struct ZonedReading {
        QDateTime utc;
        qint64 zoneOffsetMs = 0;
        qint64 steadyFrom = 0;
        qint64 steadyUntil = 0;
    };
    std::optional<ZonedReading> parseZoned(const QString& text) const;

private:
    DateFormatter() = default;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};
