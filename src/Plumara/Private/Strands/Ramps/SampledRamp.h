#pragma once

#include <vector>

#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

/// Where a point lies along its strand, by index: 0 at the root, 1 at the tip, and 0 on a strand of one point.
constexpr float GetPointPosition(int point, int pointCount) {
    return pointCount > 1 ? static_cast<float>(point) / static_cast<float>(pointCount - 1) : 0.0f;
}

/// A ramp read at the points of strands. It gives exactly the ramp's values, from a table for all but very long
/// strands, so that a million strands do not evaluate the same few positions a million times.
class SampledRamp {
public:
    /// Without a ramp every value is 1. The ramp is borrowed.
    explicit SampledRamp(const RampFunction* ramp = nullptr) : ramp_(ramp) {
        if (!ramp) return;
        table_.reserve(RowStart(MaxTabulatedPointCount + 1));
        for (int pointCount = 1; pointCount <= MaxTabulatedPointCount; ++pointCount)
            for (int point = 0; point < pointCount; ++point)
                table_.push_back(ramp->Evaluate(GetPointPosition(point, pointCount)));
    }

    bool HasRamp() const { return ramp_ != nullptr; }

    /// The value at one of a strand's points.
    float operator()(int point, int pointCount) const {
        if (!ramp_) return 1;
        if (pointCount <= MaxTabulatedPointCount) return table_[RowStart(pointCount) + point];
        return ramp_->Evaluate(GetPointPosition(point, pointCount));
    }

    /// The value at any position.
    float Evaluate(float position) const { return ramp_ ? ramp_->Evaluate(position) : 1; }

private:
    static constexpr int MaxTabulatedPointCount = 64;

    static constexpr int RowStart(int pointCount) { return pointCount * (pointCount - 1) / 2; }

    const RampFunction* ramp_;
    std::vector<float> table_;
};

}  // namespace Quorvel::Plumara
