#pragma once

#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

/// A ramp that can be stored and restored, as the position and the value of each knot in turn.
class IRamp {
public:
    virtual float Evaluate(float x) const = 0;

    /// The stored form, where the ramp keeps it at hand; empty otherwise.
    virtual Span<const float> GetData() const { return {}; }

    virtual std::vector<float> GetDataAsVector() const {
        const Span<const float> data = GetData();
        return {data.begin(), data.end()};
    }

    virtual void SetData(Span<const float> data) = 0;

protected:
    ~IRamp() = default;
};

}  // namespace Quorvel::Plumara
