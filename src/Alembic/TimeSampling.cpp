/*
 * Checks a list of sample times once, on construction, then turns sample numbers into times and
 * times back into samples.
 */
#include "Alembic/TimeSampling.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic {

TimeSampling::TimeSampling(double cycle, std::vector<double> times) : cycle_(cycle), times_(std::move(times)) {
    const auto isFinite = [](double time) { return std::isfinite(time); };
    Check(isFinite(cycle_) && cycle_ > 0, "The time per cycle is not positive");
    Check(!times_.empty() && std::ranges::all_of(times_, isFinite) &&
              std::ranges::adjacent_find(times_, std::greater_equal()) == times_.end(),
          "Sample times do not increase");
    Check(IsAcyclic() || times_.back() - times_.front() <= cycle_, "Sample times do not fit in their cycle");
}

// With times {0, 0.5} and a cycle of 1, sample 5 lies at 0.5 + 1 * 2 = 2.5.
double TimeSampling::GetTime(uint32_t sample) const {
    return times_[sample % times_.size()] + cycle_ * static_cast<double>(sample / times_.size());
}

uint32_t TimeSampling::GetFloorSample(double time, uint32_t sampleCount) const {
    constexpr double Tolerance = 1e-5;
    uint32_t floor = 0;
    // Bisects: `later` is the count or a sample after `time`. A count of 0 or 1 skips the loop and
    // gives 0.
    for (uint32_t later = sampleCount; later > floor + 1;) {
        const uint32_t middle = floor + (later - floor) / 2;
        (GetTime(middle) <= time ? floor : later) = middle;
    }
    // A time just short of the next sample takes that one, but a time exactly on a sample, or
    // before the first, stays.
    const bool isNextNow = floor + 1 < sampleCount && time > GetTime(floor) && GetTime(floor + 1) - time < Tolerance;
    return isNextNow ? floor + 1 : floor;
}

}  // namespace Quorvel::Alembic
