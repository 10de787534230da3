/*
 * Lets one occurrence per sender and kind through in each interval and counts the others. admit()
 * decides; a refusal raises the pair's count and sees that the timer runs, whose ticks log and
 * forget expired pairs. A count is also logged when its pair is admitted again or pushed out by a
 * new one.
 */
#include "platform/LogThrottle.h"

#include <algorithm>

#include <QLoggingCategory>

#include "platform/ShortText.h"

LogThrottle::LogThrottle(Category category, std::chrono::milliseconds interval, int maximumPairs)
    : m_category(category)
    , m_interval(interval)
    , m_maximumPairs(std::max(maximumPairs, 1)) {
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { summarizeExpired(); });
}

std::chrono::milliseconds LogThrottle::now() const {
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QString LogThrottle::identifier(const QString& text) {
    return ShortText::cut(text, identifierLength);
}

bool LogThrottle::admit(const QString& sender, const QString& kind) {
    const std::chrono::milliseconds at = now();
    // The null character keeps the two parts apart: without it, "ab" + "c" and "a" + "bc" would
    // share a key.
    const QString key = kind + QChar(0) + sender;
    auto pair = m_pairs.find(key);
    if (pair != m_pairs.end()) {
        // Time runs from the last admitted occurrence, so refusals do not prolong it. With 60000
        // ms, one admitted at 0 holds back another at 59999 but not at 60000.
        if (at - pair->since < m_interval) {
            ++pair->held;
            // Starting a running timer would restart its interval, and a steady stream of refusals
            // would keep it from firing.
            if (!m_timer.isActive())
                m_timer.start();
            return false;
        }
        summarize(*pair);
        pair->since = at;
        pair->held = 0;
        return true;
    }
    if (m_pairs.size() >= m_maximumPairs) {
        // The maximum is at least 1, so a full table has an element to find.
        const auto oldest = std::min_element(m_pairs.begin(), m_pairs.end(),
                                             [](const Pair& a, const Pair& b) { return a.since < b.since; });
        summarize(*oldest);
        m_pairs.erase(oldest);
    }
    m_pairs.insert(key, {sender, kind, at, 0});
    return true;
}

void LogThrottle::summarizeExpired() {
    const std::chrono::milliseconds at = now();
    for (auto pair = m_pairs.begin(); pair != m_pairs.end();) {
        if (at - pair->since < m_interval) {
            ++pair;
            continue;
        }
        summarize(*pair);
        pair = m_pairs.erase(pair);
    }
    if (m_pairs.isEmpty())
        m_timer.stop();
}

void LogThrottle::summarize(const Pair& pair) const {
    if (pair.held == 0)
        return;
    qCWarning(m_category).noquote() << "… and" << pair.held << "more:" << pair.kind << "from" << identifier(pair.sender)
                                    << "within" << std::chrono::duration_cast<std::chrono::seconds>(m_interval).count()
                                    << "s";
}
