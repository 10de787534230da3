#pragma once

#include <chrono>
#include <functional>

#include <QHash>
#include <QString>
#include <QTimer>

class QLoggingCategory;

// Keeps warnings that others can cause at will (one per stanza: a stranger's request, a photo
// dropped, a command refused) from flooding the log. The first of each sender and kind is logged
// at once; those after it within the interval are only counted, and the count is logged when the
// interval has passed ("… and 41 more …"), before the next one of that kind or by a timer. A few
// hundred pairs are tracked; a new one pushes out the oldest (its count logged first).
//
//     static LogThrottle throttle(lcSite);
//     if (throttle.admit(from, QStringLiteral("request from a stranger")))
//         qCWarning(lcSite) << "request from" << LogThrottle::identifier(from) << "dropped";
class LogThrottle {
public:
    using Category = const QLoggingCategory& (*)();
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds defaultInterval{60000};
    static constexpr int defaultMaximumPairs = 256;
    // How much of an identifier from outside a log line shows.
    static constexpr qsizetype identifierLength = 64;

    explicit LogThrottle(Category category, std::chrono::milliseconds interval = defaultInterval,
                         int maximumPairs = defaultMaximumPairs);
    LogThrottle(const LogThrottle&) = delete;
    LogThrottle& operator=(const LogThrottle&) = delete;

    // Whether this occurrence of `kind` from `sender` is to be logged now.
    bool admit(const QString& sender, const QString& kind);
    // Logs the counts of the pairs whose interval has passed and forgets those pairs (the timer
    // does this while an event loop runs).
    void summarizeExpired();
    int trackedPairs() const { return int(m_pairs.size()); }

    // An identifier from outside (an address, a device's or photo's identifier) as a log line shows
    // it: its first 64 characters.
    static QString identifier(const QString& text);

    // Test hook: the monotonic time in place of the steady clock.
    void setClockForTesting(Clock clock) { m_clock = std::move(clock); }

private:
    struct Pair {
        QString sender;
        QString kind;
        std::chrono::milliseconds since{0}; // when the last logged one was
        int held = 0;                       // counted since then, not logged
    };
    std::chrono::milliseconds now() const;
    void summarize(const Pair& pair) const;

    Category m_category;
    std::chrono::milliseconds m_interval;
    int m_maximumPairs;
    Clock m_clock;
    QHash<QString, Pair> m_pairs;
    QTimer m_timer;
};
