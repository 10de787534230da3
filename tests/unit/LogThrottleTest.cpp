// Warnings others can cause at will: once per sender and kind per interval, with a count.
#include <chrono>

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "platform/LogThrottle.h"
#include "support/LogRecorder.h"

namespace {
Q_LOGGING_CATEGORY(lcThrottled, "velmo.test.throttled")

using std::chrono::milliseconds;

class LogThrottleTest : public ::testing::Test {
protected:
    LogThrottleTest() {
        throttle.setClockForTesting([this] { return clock; });
    }
    // Logs one occurrence as a caller would.
    void occur(const char* sender, const char* kind) {
        if (throttle.admit(QString::fromLatin1(sender), QString::fromLatin1(kind)))
            qCWarning(lcThrottled).noquote() << kind << "from" << sender;
    }

    milliseconds clock{1'000'000};
    LogThrottle throttle{lcThrottled, milliseconds(60000), 3};
};
} // namespace

TEST_F(LogThrottleTest, OncePerSenderAndKindPerIntervalThenTheCount) {
    LogRecorder log("velmo.test.throttled");
    for (int i = 0; i < 42; ++i)
        occur("stranger@x/1", "request");
    occur("stranger@x/1", "script"); // another kind
    occur("other@x/1", "request");   // another sender
    EXPECT_EQ(log.warnings(),
              (QStringList{QStringLiteral("request from stranger@x/1"), QStringLiteral("script from stranger@x/1"),
                           QStringLiteral("request from other@x/1")}));

    // Within the interval: still counted only.
    clock += milliseconds(59999);
    occur("stranger@x/1", "request");
    EXPECT_EQ(log.warnings().size(), 3);
    // Once it has passed, the count comes before the next line.
    clock += milliseconds(1);
    occur("stranger@x/1", "request");
    ASSERT_EQ(log.warnings().size(), 5);
    EXPECT_EQ(log.warnings().at(3), QStringLiteral("… and 42 more: request from stranger@x/1 within 60 s"));
    EXPECT_EQ(log.warnings().at(4), QStringLiteral("request from stranger@x/1"));

    // A count with no line after it is logged once its interval has passed, and the pair forgotten.
    occur("stranger@x/1", "request");
    occur("stranger@x/1", "request");
    throttle.summarizeExpired();
    EXPECT_EQ(log.warnings().size(), 5) << "not before the interval has passed";
    clock += milliseconds(60000);
    throttle.summarizeExpired();
    ASSERT_EQ(log.warnings().size(), 6);
    EXPECT_EQ(log.warnings().at(5), QStringLiteral("… and 2 more: request from stranger@x/1 within 60 s"));
    EXPECT_EQ(throttle.trackedPairs(), 0);
}

// Senders may be many and their addresses long: a few pairs are tracked (a new one pushes out the
// oldest, its count logged first), and identifiers are cut.
TEST_F(LogThrottleTest, TracksABoundedNumberOfPairsAndCutsIdentifiers) {
    LogRecorder log("velmo.test.throttled");
    occur("a", "request");
    occur("a", "request"); // held
    for (const char* sender : {"b", "c", "d", "e"}) {
        clock += milliseconds(1);
        occur(sender, "request");
    }
    EXPECT_EQ(throttle.trackedPairs(), 3);
    EXPECT_TRUE(log.warnings().contains(QStringLiteral("… and 1 more: request from a within 60 s")))
        << log.warnings().join(QLatin1Char('\n')).toStdString();
    // "a" was pushed out: it is logged again at once.
    occur("a", "request");
    EXPECT_EQ(log.warnings().count(QStringLiteral("request from a")), 2);

    const QString longSender = QString(1000, QLatin1Char('s'));
    EXPECT_EQ(LogThrottle::identifier(longSender), QString(64, QLatin1Char('s')) + QChar(0x2026));
    EXPECT_EQ(LogThrottle::identifier(QStringLiteral("lamp-1")), QStringLiteral("lamp-1"));
    for (int i = 0; i < 2; ++i)
        throttle.admit(longSender, QStringLiteral("request"));
    clock += milliseconds(60000);
    throttle.summarizeExpired();
    EXPECT_EQ(log.warnings().last(), QStringLiteral("… and 1 more: request from ") +
                                         LogThrottle::identifier(longSender) + QStringLiteral(" within 60 s"));
}
