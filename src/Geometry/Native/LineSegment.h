#pragma once

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry {

/// The points from `start`, at parameter 0, to `end`, at parameter 1.
template <int N, class T>
struct LineSegment {
    using Point = Matrix<N, 1, T>;

    Point start;
    Point end;

    Point GetDirection() const { return end - start; }

    /// How many points bound what two planar segments share: 0, 1 (`first`), or 2 where they overlap along a line
    /// (`first`, the nearer to the start of `other`, and `second`). Segments whose directions have a cross product
    /// below 1e-5 count as parallel, however short they are.
    int GetIntersection(const LineSegment& other, Point* first, Point* second) const;
};

template <>
int LineSegment<2, float>::GetIntersection(const LineSegment& other, Vector2f* first, Vector2f* second) const;

}  // namespace Quorvel::Geometry
