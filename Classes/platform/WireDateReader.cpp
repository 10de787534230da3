#include "platform/WireDateReader.h"

#include <optional>

namespace {
// "yyyy-MM-dd HH:mm.ss" followed by a time-zone designation.
constexpr int minutesAt = 14;
constexpr int secondsAt = 17;
constexpr int zoneAt = secondsAt + 2;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int digits(const QString& text, int at, int count) {
    int value = 0;
    for (int i = at; i < at + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}
} // namespace

WireDateReader::WireDateReader(const QString& pattern)
    : m_format(DateFormatter::forWire(pattern))
    , m_hoursToTwentyFour(pattern.contains(QLatin1String("kk"))) {}

std::optional<qint64> WireDateReader::wallClockHour(const QString& text) const {
    const QDate day(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int hour = digits(text, 11, 2);
    // ICU counts days before its Gregorian cutover of 1582 in the Julian calendar.
    if (!day.isValid() || day.year() < 1600 || hour > (m_hoursToTwentyFour ? 24 : 23))
        return std::nullopt;
    constexpr qint64 julianDayOf1970 = 2440588;
    return ((day.toJulianDay() - julianDayOf1970) * 24 + hour % 24) * qint64(3600 * 1000);
}

QDateTime WireDateReader::readUtc(const QString& text) {
    static const char shape[] = "dddd-dd-dd dd:dd.dd";
    // The zone designation must not start with a digit of any script: ICU would read it as more
    // of the seconds (as it reads the other fields' digits in any script).
    bool fixedShape = text.size() > zoneAt && !text[zoneAt].isDigit();
    for (int i = 0; fixedShape && shape[i]; ++i)
        fixedShape = shape[i] == 'd' ? isDigit(text[i]) : text[i] == QLatin1Char(shape[i]);
    const int minutes = fixedShape ? digits(text, minutesAt, 2) : 0;
    const int seconds = fixedShape ? digits(text, secondsAt, 2) : 0;
    if (!fixedShape || minutes > 59 || seconds > 59)
        return m_format.parseUtc(text);

    QString hour = text;
    for (int at : {minutesAt, minutesAt + 1, secondsAt, secondsAt + 1})
        hour[at] = u'0';
    if (hour != m_lastHour) {
        m_lastStart = readHour(hour, text);
        m_lastHour = hour;
    }
    if (!m_lastStart.isValid())
        return {};
    return m_lastStart.addMSecs((minutes * 60 + seconds) * qint64(1000));
}

QDateTime WireDateReader::readHour(const QString& hour, const QString& text) {
    const QString zone = text.mid(zoneAt);
    const std::optional<qint64> wallClock = wallClockHour(text);
    if (wallClock) {
        const auto steady = m_steadyOffsets.constFind(zone);
        if (steady != m_steadyOffsets.constEnd()) {
            const qint64 utc = *wallClock - steady->offset;
            if (utc >= steady->from && utc < steady->until)
                return QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        }
    }
    const std::optional<DateFormatter::ZonedReading> reading = m_format.parseZoned(hour);
    if (!reading)
        return {};
    if (wallClock && *wallClock - reading->utc.toMSecsSinceEpoch() == reading->zoneOffsetMs) {
        constexpr qint64 margin = qint64(2) * 24 * 3600 * 1000;
        // Designations are the site's to choose: a handful in practice, never many kept.
        if (m_steadyOffsets.size() >= 32)
            m_steadyOffsets.clear();
        m_steadyOffsets.insert(zone,
                               {reading->zoneOffsetMs, reading->steadyFrom + margin, reading->steadyUntil - margin});
    }
    return reading->utc;
}
