#pragma once

#include <functional>

#include <QObject>

class QTimer;

// Paces the request queue: at most one request per interval, the first request of an idle
// queue at once (when the last one left at least an interval ago), and no timer running while
// the queue is empty, so an idle link does not wake the process.
class RequestPacer : public QObject {
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    // `sendNext` sends the first queued request (if any); `hasQueued` tells whether any is left.
    RequestPacer(int intervalMs, std::function<void()> sendNext, std::function<bool()> hasQueued,
                 QObject* parent = nullptr);

    void setClock(Clock clock) { m_now = std::move(clock); }

    // A request was queued: schedule the next send unless one is scheduled already.
    void requestQueued();
    // A request left the queue (by the timer or not): the next one waits a whole interval.
    void requestSent();
    // What the timer runs: send one, then schedule the next while requests are left.
    void sendDue();

    const QTimer* timer() const { return m_timer; }

private:
    int m_interval;
    std::function<void()> m_sendNext;
    std::function<bool()> m_hasQueued;
    Clock m_now;
    QTimer* m_timer;
    qint64 m_lastSent = 0;
    bool m_sentBefore = false;
};
