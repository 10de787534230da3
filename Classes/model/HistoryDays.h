#pragma once

#include <functional>
#include <limits>
#include <memory>

#include <QDateTime>

#include "model/SiteCommandSender.h"

class QTimer;

// The days of event history the devices keep: today and the days before it, as many as a
// device's history request asks for (and as many strips as the chart shows on the phone-sized
// window). Knows the first point in time kept and tells its owner when the day turns (a timer at
// local midnight), so that what fell out of the days can be dropped.
class HistoryDays {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int days = SiteCommandSender::historyDays;

    // `dayTurned` gets the new first point in time kept, in milliseconds since 1970.
    explicit HistoryDays(std::function<void(qint64)> dayTurned);
    ~HistoryDays();
    HistoryDays(const HistoryDays&) = delete;
    HistoryDays& operator=(const HistoryDays&) = delete;

    // The first point in time kept, in milliseconds since 1970: local midnight at the start of
    // the oldest day, or, where a daylight-saving change lies between, the chart's oldest strip's
    // start (that midnight counted back in days of 86,400 seconds) when it is earlier.
    qint64 start();
    // Checks whether the day turned since the start was last worked out, and if so tells the
    // owner. The timer calls it at midnight; a test calls it after moving its clock.
    void checkDayTurn();
    void setClockForTesting(Clock clock);

    // The first point in time kept when it is `now`.
    static qint64 startAt(const QDateTime& now);

private:
    qint64 now() const;
    void armTimer(qint64 now);

    std::function<void(qint64)> m_dayTurned;
    Clock m_clock;
    // The start and the day it holds for: from m_dayBegin up to m_dayEnd (local midnights).
    qint64 m_start = 0;
    qint64 m_dayBegin = std::numeric_limits<qint64>::max();
    qint64 m_dayEnd = std::numeric_limits<qint64>::min();
    std::unique_ptr<QTimer> m_timer;
};
