#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date texts the site writes into its reports, in the site's locale and time zone.
class SiteDates {
public:
    // "dt" of events: "yyyy-MM-dd kk:mm.ssz".
    static QString eventTime(const QDateTime& when);
    // "dt" of a phone line and "df" of a trigger: "yyyy-MM-dd HH:mm.ssz".
    static QString recordTime(const QDateTime& when);
    // "date" of a photo: "yyyy-MM-dd kk:mm:ss z".
    static QString photoTime(const QDateTime& when);
    // A day as the phones name it in history requests: "yyyy-MM-dd"; invalid when it is not one.
    static QDate day(const QString& text);
    // Fixture durations such as "90", "45m", "2h30m" or "3d": seconds; -1 when not one.
    static qint64 duration(const QString& text);
};
