#include <deque>

#include <QTimer>

#include <gtest/gtest.h>

#include "link/RequestPacer.h"

namespace {
// A queue of numbered requests behind a pacer whose clock the test moves.
struct PacedQueue {
    qint64 now = 10000;
    std::deque<int> queued;
    std::vector<int> sent;
    RequestPacer pacer{500,
                       [this] {
                           if (queued.empty())
                               return;
                           sent.push_back(queued.front());
                           queued.pop_front();
                           pacer.requestSent();
                       },
                       [this] { return !queued.empty(); }};

    PacedQueue() {
        pacer.setClock([this] { return now; });
    }
    void queue(int request) {
        queued.push_back(request);
        pacer.requestQueued();
    }
    // When the timer would run next, in milliseconds from now; -1 when it is not running.
    int due() const { return pacer.timer()->isActive() ? pacer.timer()->interval() : -1; }
};
} // namespace

TEST(RequestPacerTest, FirstRequestOfAnIdleQueueLeavesAtOnce) {
    const struct {
        const char* name;
        qint64 lastSentAgo; // -1: nothing sent yet
        int expectedDue;
    } rows[] = {
        {"nothing sent before", -1, 0},
        {"last request long ago", 5000, 0},
        {"last request exactly an interval ago", 500, 0},
        {"last request 200 ms ago", 200, 300},
        {"last request just now", 0, 500},
    };
    for (const auto& row : rows) {
        PacedQueue queue;
        if (row.lastSentAgo >= 0) {
            queue.queue(1);
            queue.pacer.sendDue();
            queue.now += row.lastSentAgo;
        }
        EXPECT_EQ(queue.due(), -1) << row.name << ": idle, no timer";
        queue.queue(2);
        EXPECT_EQ(queue.due(), row.expectedDue) << row.name;
    }
}

TEST(RequestPacerTest, WaitingRequestsLeaveOneAnIntervalApartThenTheTimerStops) {
    PacedQueue queue;
    queue.queue(1);
    queue.queue(2);
    queue.queue(3);
    EXPECT_EQ(queue.due(), 0) << "more requests do not delay the first";
    for (int i = 0; i < 3; ++i) {
        queue.pacer.sendDue();
        queue.now += 500;
        EXPECT_EQ(queue.due(), i < 2 ? 500 : -1) << "after request " << i + 1;
    }
    EXPECT_EQ(queue.sent, (std::vector<int>{1, 2, 3}));
    // Nothing waits: a timer that ran anyway sends nothing and stays off.
    queue.pacer.sendDue();
    EXPECT_EQ(queue.sent.size(), 3u);
    EXPECT_EQ(queue.due(), -1);
}
