/*
 * Works out a randomised, doubling wait before each reconnect and counts it down against a stored
 * deadline. schedule() sets the deadline and advances the step, the remaining-time methods compare
 * it with now(), and reset() clears both.
 */
#include "link/ReconnectBackoff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QRandomGenerator>

ReconnectBackoff::ReconnectBackoff(Clock clock, Random random)
    : m_clock(std::move(clock))
    , m_random(std::move(random)) {}

std::chrono::steady_clock::time_point ReconnectBackoff::now() const {
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

std::chrono::milliseconds ReconnectBackoff::schedule() {
    // 2^9 s already passes the limit; the exponent stops growing there.
    const int doublings = std::min(m_attempts, 9);
    const std::chrono::milliseconds base =
        std::min<std::chrono::milliseconds>(firstDelay * (std::int64_t(1) << doublings), longestDelay);
    // With three attempts already counted the base is 8000 ms; a draw of 0.5 gives a share of
    // 0.875 and a wait of 7000 ms.
    const double draw = m_random ? m_random() : QRandomGenerator::global()->generateDouble();
    const double share = 1.0 - jitter * std::clamp(draw, 0.0, 1.0);
    const auto delay = std::chrono::milliseconds(std::llround(double(base.count()) * share));
    ++m_attempts;
    m_deadline = now() + delay;
    return delay;
}

void ReconnectBackoff::reset() {
    m_attempts = 0;
    m_deadline.reset();
}

std::chrono::milliseconds ReconnectBackoff::remaining() const {
    if (!m_deadline)
        return std::chrono::milliseconds(0);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - now());
    return std::max(left, std::chrono::milliseconds(0));
}

int ReconnectBackoff::secondsRemaining() const {
    if (!m_deadline)
        return 0;
    const qint64 ms = remaining().count();
    // 1001 ms shows as 2, and a deadline already passed still shows 1 until it is cleared.
    return int(std::max<qint64>(1, (ms + 999) / 1000));
}
