// The waits before reconnecting, on a clock and random numbers of the test's own.
#include <chrono>

#include <gtest/gtest.h>

#include "link/ReconnectBackoff.h"

using namespace std::chrono_literals;

namespace {
// Both lambdas hold a pointer to this object, so a change to now or draw is seen by the backoff's
// next call. The Hands must therefore outlive the backoff it made and must not be moved meanwhile.
struct Hands {
    std::chrono::steady_clock::time_point now{};
    double draw = 0.0;
    ReconnectBackoff backoff() {
        return ReconnectBackoff([this] { return now; }, [this] { return draw; });
    }
};
} // namespace

TEST(ReconnectBackoffTest, WaitsDoubleFromOneSecondUpToFiveMinutesWithoutJitter) {
    Hands hands;
    ReconnectBackoff backoff = hands.backoff();
    // A draw of 0.0 takes nothing off the wait. The ninth wait is 256 s; doubling it would give
    // 512 s, so the tenth is held at 300 s.
    const std::chrono::milliseconds expected[] = {1s, 2s, 4s, 8s, 16s, 32s, 64s, 128s, 256s, 300s, 300s, 300s};
    for (const auto wait : expected)
        EXPECT_EQ(backoff.schedule(), wait);
    EXPECT_EQ(backoff.attempts(), 12);
}

TEST(ReconnectBackoffTest, JitterShortensEachWaitByUpToAQuarter) {
    struct Row {
        double draw;
        int attemptsBefore;
        std::chrono::milliseconds wait;
    };
    // A wait is the step times (1 - draw / 4): 0.5 on the first step gives 1000 * 0.875 = 875 ms,
    // and 0.999 after twelve attempts gives 300000 * 0.75025 = 225075 ms.
    const Row rows[] = {
        {0.0, 0, 1000ms},
        {0.5, 0, 875ms},
        {0.999, 0, 750ms},
        {0.5, 3, 7000ms},
        {0.999, 12, 225075ms},
        // Out-of-range draws are held to the range.
        {-1.0, 0, 1000ms},
        {7.0, 0, 750ms},
    };
    for (const Row& row : rows) {
        Hands hands;
        ReconnectBackoff backoff = hands.backoff();
        for (int i = 0; i < row.attemptsBefore; ++i)
            backoff.schedule();
        // Set after the earlier calls, which ran with 0.0, so the jitter applies to the checked
        // wait alone.
        hands.draw = row.draw;
        EXPECT_EQ(backoff.schedule(), row.wait) << row.draw << " after " << row.attemptsBefore;
    }
}

TEST(ReconnectBackoffTest, CountsDownWholeSecondsRoundedUpAndEndsWhenCancelled) {
    Hands hands;
    ReconnectBackoff backoff = hands.backoff();
    EXPECT_FALSE(backoff.isWaiting());
    EXPECT_EQ(backoff.secondsRemaining(), 0);
    for (int i = 0; i < 3; ++i)
        backoff.schedule();
    hands.now += 8s; // the 3rd wait is 4 s; the clock may pass the deadline before the timer fires
    EXPECT_EQ(backoff.remaining(), 0ms);
    // While a wait is pending the seconds do not fall below 1, even with 0 ms left; 0 is the
    // answer of an idle backoff.
    EXPECT_EQ(backoff.secondsRemaining(), 1);

    backoff.schedule(); // 8 s from now
    EXPECT_EQ(backoff.secondsRemaining(), 8);
    // 7900 ms left still shows 8, 7000 ms shows 7, and the last 1 ms shows 1.
    hands.now += 100ms;
    EXPECT_EQ(backoff.secondsRemaining(), 8);
    hands.now += 900ms;
    EXPECT_EQ(backoff.secondsRemaining(), 7);
    hands.now += 6999ms;
    EXPECT_EQ(backoff.secondsRemaining(), 1);
    EXPECT_EQ(backoff.remaining(), 1ms);

    backoff.cancel();
    EXPECT_FALSE(backoff.isWaiting());
    EXPECT_EQ(backoff.attempts(), 4) << "a cancelled wait keeps the step";
    EXPECT_EQ(backoff.schedule(), 16s);
}

TEST(ReconnectBackoffTest, ResetAfterASuccessStartsFromOneSecondAgain) {
    Hands hands;
    ReconnectBackoff backoff = hands.backoff();
    for (int i = 0; i < 6; ++i)
        backoff.schedule();
    backoff.reset();
    EXPECT_FALSE(backoff.isWaiting());
    EXPECT_EQ(backoff.attempts(), 0);
    EXPECT_EQ(backoff.schedule(), 1s);
    EXPECT_EQ(backoff.schedule(), 2s);
}

TEST(ReconnectBackoffTest, TheDefaultRandomStaysWithinTheJitter) {
    ReconnectBackoff backoff;
    for (int i = 0; i < 200; ++i) {
        const auto wait = backoff.schedule();
        // Back to the first step, so each round draws against 1000 ms.
        backoff.reset();
        EXPECT_GT(wait, 750ms - 1ms);
        EXPECT_LE(wait, 1000ms);
    }
}
