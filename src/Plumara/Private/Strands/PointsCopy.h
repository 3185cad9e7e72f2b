#pragma once

#include <boost/container/small_vector.hpp>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A copy of one strand's points, on the stack unless the strand is very long.
class PointsCopy {
public:
    explicit PointsCopy(Span<const Vector3f> points) : points_(points.begin(), points.end()) {}

    operator Span<const Vector3f>() const { return {points_.data(), points_.size()}; }
    const Vector3f& operator[](int index) const { return points_[index]; }

private:
    boost::container::small_vector<Vector3f, 64> points_;
};

}  // namespace Quorvel::Plumara
