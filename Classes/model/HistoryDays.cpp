#include "model/HistoryDays.h"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

#include "model/ModelLog.h"

namespace {
constexpr qint64 msecsPerDay = 86400 * 1000;
} // namespace

HistoryDays::HistoryDays(std::function<void(qint64)> dayTurned)
    : m_dayTurned(std::move(dayTurned)) {}

HistoryDays::~HistoryDays() = default;

qint64 HistoryDays::startAt(const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    const qint64 midnight = today.startOfDay().toMSecsSinceEpoch();
    const qint64 firstDay = today.addDays(-(days - 1)).startOfDay().toMSecsSinceEpoch();
    return std::min(firstDay, midnight - (days - 1) * msecsPerDay);
}

qint64 HistoryDays::now() const {
    return m_clock ? m_clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

qint64 HistoryDays::start() {
    const qint64 current = now();
    if (current < m_dayBegin || current >= m_dayEnd) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(current);
        const QDate today = at.toLocalTime().date();
        m_start = startAt(at);
        m_dayBegin = today.startOfDay().toMSecsSinceEpoch();
        m_dayEnd = today.addDays(1).startOfDay().toMSecsSinceEpoch();
        armTimer(current);
    }
    return m_start;
}

void HistoryDays::checkDayTurn() {
    const qint64 before = m_start;
    const bool known = m_dayEnd != std::numeric_limits<qint64>::min();
    const qint64 after = start();
    if (known && after != before) {
        qCDebug(lcHistory) << "history: the day turned; events before"
                           << QDateTime::fromMSecsSinceEpoch(after).toString(Qt::ISODate) << "dropped";
        if (m_dayTurned)
            m_dayTurned(after);
    }
}

void HistoryDays::setClockForTesting(Clock clock) {
    m_clock = std::move(clock);
}

void HistoryDays::armTimer(qint64 current) {
    // Without an event loop (a tool reading reports once) nothing turns; the next start() sees
    // the new day all the same.
    if (!QCoreApplication::instance())
        return;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        // A coarse timer may be late by a twentieth of its interval: over a day, more than an hour.
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            checkDayTurn();
            armTimer(now());
        });
    }
    // A second after midnight; a timer that fires early (the clock was set back) finds the same
    // day and is armed again.
    m_timer->start(int(std::clamp<qint64>(m_dayEnd - current + 1000, 1000, msecsPerDay + 1000)));
}
