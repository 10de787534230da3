#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "platform/DateFormatter.h"

// Reads the date-times sites write as "yyyy-MM-dd HH:mm.ss" or "yyyy-MM-dd kk:mm.ss" followed by
// a time-zone designation (an event's "dt", a trigger's "df"), as a point in time in UTC: exactly
// what the wire's DateFormatter of the pattern reads, for a fraction of its cost.
//
// ICU does the parsing, which costs microseconds a text. Sites send runs of such texts in date
// order (a history, a list of triggers), so most are worked out from an ICU read before them:
// - within an hour, a zone designation names one offset (zones change their offsets on the
//   hour): the parse of the hour ("mm.ss" as "00.00") is kept, and minutes and seconds added;
// - across hours (histories of an event every half hour, hour or day), each zone designation
//   keeps the offset ICU read it with and the span of time over which the zone it named keeps
//   that offset. Another hour of the same designation that falls inside the span, two days clear
//   of either transition, is its wall-clock time less that offset: what ICU computes from the
//   zone's offset there. A read whose offset was not the zone's own (a daylight-time name in
//   winter, a time in the hour the clocks skip) is not kept.
// Texts of any other shape go to ICU whole. Not thread-safe (the main thread reads reports).
class WireDateReader {
public:
    // `pattern`: "yyyy-MM-dd HH:mm.ssz" or "yyyy-MM-dd kk:mm.ssz".
    explicit WireDateReader(const QString& pattern);

    // An invalid QDateTime when the text does not read.
    QDateTime readUtc(const QString& text);

private:
    struct SteadyOffset {
        qint64 offset;
        qint64 from;
        qint64 until;
    };
    // The hour of a fixed-shape text as milliseconds from 1970-01-01 00:00 on the wall clock (no
    // zone), when ICU accepts the day and the hour.
    std::optional<qint64> wallClockHour(const QString& text) const;
    QDateTime readHour(const QString& hour, const QString& text);

    DateFormatter m_format;
    // "kk" (hours 1 to 24, 24 the midnight that starts the day) rather than "HH" (0 to 23).
    bool m_hoursToTwentyFour;
    QString m_lastHour;
    QDateTime m_lastStart;
    QHash<QString, SteadyOffset> m_steadyOffsets;
};
