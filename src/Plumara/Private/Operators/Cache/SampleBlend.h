#pragma once

#include <cstdint>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandLayout.h"

namespace Quorvel::Plumara {

/// `a` itself for a weight of 0, whatever `b` is.
template <class T>
T Mix(const T& a, const T& b, float weight) {
    return weight == 0 ? a : (1 - weight) * a + weight * b;
}

/// A place between two neighbouring elements of an array.
struct ArrayPosition {
    /// Exactly at an element.
    static ArrayPosition At(int index) { return {index, index, 0}; }

    /// Where point `point` of `pointCount` lies on a strand, which has at least one vertex, when spread evenly over it.
    static ArrayPosition Along(const StrandTopology& strand, int point, int pointCount) {
        if (pointCount == strand.vertexCount || pointCount == 1) return At(strand.startingVertexIndex + point);
        const std::int64_t steps = std::int64_t{point} * (strand.vertexCount - 1);
        const int index = strand.startingVertexIndex + static_cast<int>(steps / (pointCount - 1));
        const auto rest = static_cast<float>(steps % (pointCount - 1));
        return {index, rest > 0 ? index + 1 : index, rest / static_cast<float>(pointCount - 1)};
    }

    int first;
    int second;
    float fraction;
};

/// One component of a cache at a time between two of its samples. It is zero wherever a sample is too short.
template <class T>
class SampleBlend {
public:
    /// For a component that does not change.
    explicit SampleBlend(Span<const T> values = {}) : lower_(values) {}

    SampleBlend(Span<const T> lower, Span<const T> upper, float weight)
        : lower_(lower), upper_(upper), weight_(weight) {}

    T operator[](const ArrayPosition& position) const {
        const T value = Read(lower_, position);
        return weight_ == 0 ? value : Mix(value, Read(upper_, position), weight_);
    }

private:
    static T Read(Span<const T> values, const ArrayPosition& position) {
        if (position.second >= values.size()) return T();
        return Mix(values.data()[position.first], values.data()[position.second], position.fraction);
    }

    Span<const T> lower_;
    Span<const T> upper_;
    float weight_ = 0;
};

}  // namespace Quorvel::Plumara
