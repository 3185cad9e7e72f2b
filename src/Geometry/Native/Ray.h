#pragma once

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// A half-line, with the reciprocal of its direction kept for slab tests.
template <int N, class T>
class Ray {
public:
    using Point = Matrix<N, 1, T>;

    Ray(const Point& origin, const Point& direction)
        : origin_(origin),
          direction_(direction),
          inverseDirection_(Point::Generate([&](int k) { return 1 / direction[k]; })) {}

    const Point& origin() const { return origin_; }
    const Point& direction() const { return direction_; }

    /// One over the direction on each axis; infinite where the ray does not move.
    const Point& inverseDirection() const { return inverseDirection_; }

private:
    static_assert(std::is_floating_point_v<T>);

    Point origin_;
    Point direction_;
    Point inverseDirection_;
};

}  // namespace Quorvel::Geometry
