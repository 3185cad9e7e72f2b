#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace Quorvel::Alembic {

/// The times, in seconds, of a property's samples: a list of times that repeats every cycle, or does not repeat.
class TimeSampling {
public:
    /// The cycle length that marks a list which does not repeat.
    static constexpr double Acyclic = std::numeric_limits<double>::max() / 32;

    /// Sample i at i seconds: the sampling that every archive has at index 0.
    TimeSampling() = default;

    /// Throws unless the cycle is positive and the times are finite, increase and fit in one cycle.
    TimeSampling(double cycle, std::vector<double> times);

    static TimeSampling Uniform(double step, double start) { return {step, {start}}; }

    bool IsAcyclic() const { return cycle_ == Acyclic; }
    bool IsUniform() const { return !IsAcyclic() && times_.size() == 1; }
    double GetCycle() const { return cycle_; }
    const std::vector<double>& GetStoredTimes() const { return times_; }

    /// Whether there is a time for each of so many samples.
    bool Covers(uint64_t sampleCount) const { return !IsAcyclic() || sampleCount <= times_.size(); }

    /// The time of a sample that the sampling covers.
    double GetTime(uint32_t sample) const;

    /// The last of `sampleCount` samples that is not later than `time`, give or take rounding; else the first.
    uint32_t GetFloorSample(double time, uint32_t sampleCount) const;

    bool operator==(const TimeSampling&) const = default;

private:
    double cycle_ = 1;
    std::vector<double> times_{0.0};
};

/// A time sampling as an archive lists it.
struct ListedSampling {
    TimeSampling sampling;
    /// The most samples of any property that uses it, a constant one counting as 1. Gives programs the frame range.
    uint64_t maxSamples = 0;
};

}  // namespace Quorvel::Alembic
