/*
 * Turns times into report text, and reads days and durations back from text. The writers share one
 * helper and differ only in their pattern. The readers test the shape with a regular expression
 * first and answer bad input with an invalid date or -1, so callers must check the result.
 */
#include "SiteDates.h"

#include <QRegularExpression>

#include "platform/DateFormatter.h"

namespace {
// Reports are read by phones in any locale; the digits and zone names stay those of en_US.
const QString reportLocale = QStringLiteral("en_US");

QString formatWith(const char* pattern, const QDateTime& when) {
    const DateFormatter formatter(QString::fromLatin1(pattern), reportLocale);
    return formatter.format(when);
}
} // namespace

QString SiteDates::eventTime(const QDateTime& when) {
    return formatWith("yyyy-MM-dd kk:mm.ssz", when);
}

QString SiteDates::recordTime(const QDateTime& when) {
    return formatWith("yyyy-MM-dd HH:mm.ssz", when);
}

QString SiteDates::photoTime(const QDateTime& when) {
    return formatWith("yyyy-MM-dd kk:mm:ss z", when);
}

QDate SiteDates::day(const QString& text) {
    // The shape is checked first because Qt's ISO parsing can accept more text after the date. A
    // 30 February passes this check but still comes back invalid.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

qint64 SiteDates::duration(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^\\d+$"));
    static const QRegularExpression whole(QStringLiteral("^(\\d+[dhms])+$"));
    static const QRegularExpression part(QStringLiteral("(\\d+)([dhms])"));
    const QString trimmed = text.trimmed();
    if (plain.match(trimmed).hasMatch())
        return trimmed.toLongLong();
    if (!whole.match(trimmed).hasMatch())
        return -1;
    // Parts are summed one by one, so "2h30m" gives 7200 + 1800 = 9000, and units may repeat or
    // come in any order.
    qint64 seconds = 0;
    auto parts = part.globalMatch(trimmed);
    while (parts.hasNext()) {
        const auto match = parts.next();
        const qint64 count = match.captured(1).toLongLong();
        switch (match.captured(2).at(0).toLatin1()) {
        case 'd':
            seconds += count * 86400;
            break;
        case 'h':
            seconds += count * 3600;
            break;
        case 'm':
            seconds += count * 60;
            break;
        default:
            seconds += count;
            break;
        }
    }
    return seconds;
}
