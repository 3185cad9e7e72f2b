#pragma once

#include <utility>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// An open polyline, for reshaping one strand at a time. Built for <3, float>.
/// A loop over strands should keep one strip and `Assign` to it: nothing is then allocated for an ordinary strand.
template <int N, class T>
class LineStrip {
public:
    using Vector = Matrix<N, 1, T>;

    LineStrip() = default;
    explicit LineStrip(std::vector<Vector> points) : points_(std::move(points)) {}

    /// Replaces the points with a copy of others.
    LineStrip& Assign(Span<const Vector> points) {
        points_.assign(points.begin(), points.end());
        return *this;
    }

    const std::vector<Vector>& GetPoints() const { return points_; }
    std::vector<Vector>& GetPoints() { return points_; }

    /// Drops every point that is nearer than `distance` to the one before it, kept or not. Throws when empty.
    LineStrip& SimplifyByMinimumDistance(T distance);

    /// Moves each inner point by `amount` towards the middle of its neighbours. Throws for fewer than two points.
    LineStrip& SmoothRunningAverage(T amount);

    /// Replaces the points with `count` that are evenly spaced along the strip, which far from the origin keep each
    /// coordinate that its points share, as `MustKeepShared` asks. One without length repeats its last.
    LineStrip& ResampleByLength(unsigned count);

    /// Moves the inner points onto a fitted cubic, which has the fewer control points the nearer `amount` is to 1.
    /// Nothing changes when consecutive points coincide or the fit fails. The strip fits alike at any scale and place;
    /// `inAbsoluteUnits` fits it where it stands and judges it in the scene's units, as the first version of Detail
    /// does.
    LineStrip& smooth(T amount, bool inAbsoluteUnits = false);

    /// The point at a share `t` of the length; optionally the index of the nearer end of its segment, and the segment's
    /// unit direction. A strip of fewer than two points gives the origin and writes neither.
    Vector point(T t, unsigned* index = nullptr, Vector* direction = nullptr) const {
        return PointAlong(points_, t, index, direction);
    }

    /// `point` for points that lie elsewhere.
    static Vector PointAlong(Span<const Vector> points, T t, unsigned* index = nullptr, Vector* direction = nullptr);

private:
    std::vector<Vector> points_;
};

using LineStrip3 = LineStrip<3, float>;

}  // namespace Quorvel::Geometry
