#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A device's value for every second of a span of time, one single-precision value per second:
// what the history chart averages per column. Times are seconds since 1970.
class PresenceTimeline {
public:
    // The span runs from `start` (rounded down to a whole second) up to `end` (rounded down,
    // exclusive); every second holds `initialValue`.
    PresenceTimeline(double start, double end, float initialValue);
    // A value and the time it holds from.
    struct Step {
        double time;
        float value;
    };
    // The span from `start` to `end`, as above, holding `steps` applied in turn: each step later
    // than `start` holds its value from its time up to the next step's (to the end of the span
    // for the last step); every other second holds 0. Steps in time order write each second once.
    static std::unique_ptr<PresenceTimeline> fromSteps(double start, double end, const std::vector<Step>& steps);
    PresenceTimeline(const PresenceTimeline&) = delete;
    PresenceTimeline& operator=(const PresenceTimeline&) = delete;

    double start() const { return m_start; }
    double end() const { return m_end; }
    // The earliest time a value was set at; +infinity while none was.
    double first() const { return m_first; }
    // Seconds covered, at least 1.
    std::size_t length() const { return m_length; }
    const float* values() const { return m_values.get(); }

    // `value` holds from `time` up to `next`.
    void setValueAtIntervalNextInterval(float value, double time, double next);
    // `value` holds from `time` to the end of the span.
    void setValueAtInterval(float value, double time);
    // The mean value over the seconds from `from` up to `to`; seconds past the end of the span
    // count as 0. 0 when nothing was set at or before `to`, and for an empty span.
    double averageForStartEnd(double from, double to) const;

    // The element holding second `time`: negative offsets give 0; offsets far past the end are
    // capped (still past the end).
    std::size_t index(double time) const;

private:
    // The span with its values not yet written.
    PresenceTimeline(double start, double end);
    void markFirst(double time);
    void fill(float value, std::size_t from, std::size_t to);
    // Keeps track of the magnitudes written, for sumsAreExact().
    void noteValue(float value);
    // True when every sum of the values is exact in double precision, whatever the order of the
    // additions: then the averages may add in several lanes and still equal adding in turn.
    bool sumsAreExact() const;

    double m_start;
    double m_end;
    double m_first;
    std::size_t m_length;
    std::unique_ptr<float[]> m_values;
    // Every value written is a whole multiple of 2^m_lowestBit and below 2^m_highestBit in
    // magnitude (none yet: both at their limits); m_finite until a NaN or an infinity is.
    int m_lowestBit;
    int m_highestBit;
    bool m_finite = true;
};
