/*
 * Spaces out sends with one single-shot timer: queuing arms it, its timeout sends and rearms while
 * requests remain, and the recorded time of the last send sets the first wait.
 */
#include "link/RequestPacer.h"

#include <QDeadlineTimer>
#include <QTimer>

RequestPacer::RequestPacer(int intervalMs, std::function<void()> sendNext, std::function<bool()> hasQueued,
                           QObject* parent)
    : QObject(parent)
    , m_interval(intervalMs)
    , m_sendNext(std::move(sendNext))
    , m_hasQueued(std::move(hasQueued))
    , m_now([] { return QDeadlineTimer::current().deadline(); })
    , m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RequestPacer::sendDue);
}

void RequestPacer::requestQueued() {
    if (m_timer->isActive())
        return;
    qint64 wait = 0;
    // With an interval of 500, a last send at 1000 and the clock at 1200, the wait is 300; at 1700
    // it is clamped to 0.
    if (m_sentBefore)
        wait = qBound<qint64>(0, m_lastSent + m_interval - m_now(), m_interval);
    m_timer->start(int(wait));
}

void RequestPacer::requestSent() {
    m_lastSent = m_now();
    m_sentBefore = true;
}

void RequestPacer::sendDue() {
    m_timer->stop();
    if (m_sendNext)
        m_sendNext();
    if (m_hasQueued && m_hasQueued())
        m_timer->start(m_interval);
}
