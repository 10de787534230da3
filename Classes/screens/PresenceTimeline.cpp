#include "screens/PresenceTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Offsets beyond this are past the end of any timeline that fits in memory; capping them keeps
// the conversion to an index defined.
constexpr double largestOffset = 9007199254740992.0; // 2^53
} // namespace

PresenceTimeline::PresenceTimeline(double start, double end, float initialValue)
    : m_start(std::floor(start))
    , m_end(std::floor(end))
    , m_first(std::numeric_limits<double>::infinity()) {
    const double span = m_end - m_start;
    m_length = span >= 1 && span < largestOffset ? std::size_t(span) : 1;
    // Exactly one value per second: no spare capacity.
    m_values.reset(new float[m_length]);
    std::fill_n(m_values.get(), m_length, initialValue);
}

std::size_t PresenceTimeline::index(double time) const {
    const double offset = time - m_start;
    // Also catches NaN.
    if (!(offset > 0))
        return 0;
    return std::size_t(std::min(offset, largestOffset));
}

void PresenceTimeline::markFirst(double time) {
    if (time < m_first)
        m_first = time;
}

void PresenceTimeline::fill(float value, std::size_t from, std::size_t to) {
    to = std::min(to, m_length);
    if (from < to)
        std::fill(m_values.get() + from, m_values.get() + to, value);
}

void PresenceTimeline::setValueAtIntervalNextInterval(float value, double time, double next) {
    markFirst(time);
    fill(value, index(time), index(next));
}

void PresenceTimeline::setValueAtInterval(float value, double time) {
    markFirst(time);
    fill(value, index(time), m_length);
}

double PresenceTimeline::averageForStartEnd(double from, double to) const {
    if (m_first > to)
        return 0;
    const std::size_t l = index(from);
    const std::size_t m = index(to);
    // An empty or reversed span has no mean; 0 keeps the chart's heights defined.
    if (m <= l)
        return 0;
    double sum = 0;
    const std::size_t stop = std::min(m, m_length);
    for (std::size_t i = l; i < stop; ++i)
        sum += m_values[i];
    // The full width, also where the span passes the end of the timeline.
    return sum / double(m - l);
}
