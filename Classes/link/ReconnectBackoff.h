#pragma once

#include <chrono>
#include <functional>
#include <optional>

// How long the connection manager waits before each attempt to bring a lost session back: one
// second first, doubling with every attempt that fails, never more than five minutes, each wait
// shortened by a random part of up to a quarter so that many clients dropped by one service
// restart do not all come back in the same second. A session that is up again starts over.
class ReconnectBackoff {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A uniformly distributed number in [0, 1).
    using Random = std::function<double()>;

    static constexpr std::chrono::milliseconds firstDelay{1000};
    static constexpr std::chrono::milliseconds longestDelay{300000};
    static constexpr double jitter = 0.25;

    // Empty arguments stand for the steady clock and the global random generator.
    explicit ReconnectBackoff(Clock clock = {}, Random random = {});

    // Starts a wait and returns its length; the next one will be twice as long (up to the limit).
    std::chrono::milliseconds schedule();
    // Ends a wait without touching the step (the attempt is made now, or not at all).
    void cancel() { m_deadline.reset(); }
    // After a success: the next wait is the first one again.
    void reset();

    bool isWaiting() const { return m_deadline.has_value(); }
    std::chrono::milliseconds remaining() const;
    // What the status line counts down: whole seconds, rounded up, at least 1 while waiting.
    int secondsRemaining() const;
    // Waits started since the last reset.
    int attempts() const { return m_attempts; }

private:
    std::chrono::steady_clock::time_point now() const;

    Clock m_clock;
    Random m_random;
    int m_attempts = 0;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};
