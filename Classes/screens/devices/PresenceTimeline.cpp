#include "screens/devices/PresenceTimeline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
// Offsets beyond this are past the end of any timeline that fits in memory; capping them keeps
// the conversion to an index defined.
constexpr double largestOffset = 9007199254740992.0; // 2^53

// Marks the upper halves of the vector registers clean. Code that leaves them in use (the
// painting's wide fills here) makes every later instruction on the short registers wait on them,
// which slows the sums and fills below several times over.
void releaseWideRegisters() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide)
        asm volatile("vzeroupper");
#endif
}

// The sum of the values in [from, to) in eight lanes: several additions in flight at once
// rather than each waiting for the one before. Only for sums where the order does not matter.
double sumInLanes(const float* from, const float* to) {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
    for (; to - from >= 8; from += 8) {
        a += from[0];
        b += from[1];
        c += from[2];
        d += from[3];
        e += from[4];
        f += from[5];
        g += from[6];
        h += from[7];
    }
    double sum = ((a + b) + (c + d)) + ((e + f) + (g + h));
    for (; from < to; ++from)
        sum += *from;
    return sum;
}
} // namespace

PresenceTimeline::PresenceTimeline(double start, double end)
    : m_start(std::floor(start))
    , m_end(std::floor(end))
    , m_first(std::numeric_limits<double>::infinity())
    , m_lowestBit(std::numeric_limits<int>::max())
    , m_highestBit(std::numeric_limits<int>::min()) {
    const double span = m_end - m_start;
    m_length = span >= 1 && span < largestOffset ? std::size_t(span) : 1;
    // Exactly one value per second, no spare capacity, and left unwritten: whoever builds the
    // timeline writes every second.
    m_values.reset(new float[m_length]);
}

PresenceTimeline::PresenceTimeline(double start, double end, float initialValue)
    : PresenceTimeline(start, end) {
    noteValue(initialValue);
    std::fill_n(m_values.get(), m_length, initialValue);
}

std::unique_ptr<PresenceTimeline> PresenceTimeline::fromSteps(double start, double end,
                                                              const std::vector<Step>& steps) {
    const bool inOrder = std::adjacent_find(steps.cbegin(), steps.cend(), [](const Step& a, const Step& b) {
                             return !(a.time <= b.time); // also catches NaN
                         }) == steps.cend();
    if (!inOrder) {
        // Later steps overwrite earlier ones where their seconds overlap.
        auto timeline = std::make_unique<PresenceTimeline>(start, end, 0.0f);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (!(steps[i].time > start))
                continue;
            if (i + 1 < steps.size())
                timeline->setValueAtIntervalNextInterval(steps[i].value, steps[i].time, steps[i + 1].time);
            else
                timeline->setValueAtInterval(steps[i].value, steps[i].time);
        }
        return timeline;
    }

    // In time order the steps' seconds follow one another: each second is written once, the
    // seconds before the first step and after the last one's end with 0.
    releaseWideRegisters();
    std::unique_ptr<PresenceTimeline> timeline(new PresenceTimeline(start, end));
    float* const values = timeline->m_values.get();
    const std::size_t length = timeline->m_length;
    std::size_t written = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!(steps[i].time > start))
            continue;
        timeline->markFirst(steps[i].time);
        const std::size_t from = std::min(timeline->index(steps[i].time), length);
        const std::size_t to = i + 1 < steps.size() ? std::min(timeline->index(steps[i + 1].time), length) : length;
        if (written < from)
            std::fill(values + written, values + from, 0.0f);
        if (from < to) {
            timeline->noteValue(steps[i].value);
            std::fill(values + from, values + to, steps[i].value);
        }
        written = std::max({written, from, to});
    }
    std::fill(values + written, values + length, 0.0f);
    return timeline;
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
    if (from < to) {
        noteValue(value);
        std::fill(m_values.get() + from, m_values.get() + to, value);
    }
}

void PresenceTimeline::noteValue(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponent = bits >> 23 & 0xFF;
    if (exponent == 0xFF) {
        m_finite = false;
        return;
    }
    // value = ±significand × 2^scale, with at most 24 significant bits.
    std::uint32_t significand = bits & 0x7FFFFF;
    int scale = -149;
    if (exponent != 0) {
        significand |= 0x800000;
        scale = int(exponent) - 150;
    }
    if (significand == 0)
        return;
    m_lowestBit = std::min(m_lowestBit, scale + std::countr_zero(significand));
    m_highestBit = std::max(m_highestBit, scale + int(std::bit_width(significand)));
}

bool PresenceTimeline::sumsAreExact() const {
    if (!m_finite)
        return false;
    // Only zeros: every sum is 0.
    if (m_highestBit < m_lowestBit)
        return true;
    // Any sum of up to m_length values is a whole multiple of 2^m_lowestBit below
    // m_length × 2^m_highestBit: exact while that multiple needs at most double's 53 bits.
    return m_highestBit - m_lowestBit + int(std::bit_width(m_length)) <= std::numeric_limits<double>::digits;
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
    releaseWideRegisters();
    double sum = 0;
    const std::size_t stop = std::min(m, m_length);
    if (l < stop && sumsAreExact()) {
        sum = sumInLanes(m_values.get() + l, m_values.get() + stop);
    } else {
        for (std::size_t i = l; i < stop; ++i)
            sum += m_values[i];
    }
    // The full width, also where the span passes the end of the timeline.
    return sum / double(m - l);
}
