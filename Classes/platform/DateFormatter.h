#pragma once

#include <memory>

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

    bool isValid() const;
    // The whole text must match the pattern; an invalid QDateTime when it does not.
    QDateTime parse(const QString& text) const;
    // The same, as a UTC date-time: cheap to compare and sort (no local-time conversion).
    QDateTime parseUtc(const QString& text) const;
    QString format(const QDateTime& dateTime) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};
