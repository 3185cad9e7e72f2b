#pragma once

#include "Platform/Host/Objects/SplineObject.h"

namespace Host {

/// One curve of a spline object, as a chain of cubic Bezier spans between its points. It borrows the points.
class SplineCurve {
public:
    /// `segment` lies within the spline's points.
    SplineCurve(const SplineObject& spline, int firstPoint, const Segment& segment);

    /// All curves of a spline. Sampling these spares the search for the segment that `GetSplinePoint` makes each time.
    static std::vector<SplineCurve> Split(const SplineObject& spline);

    /// The point at `t` in [0, 1], of which each span has the same share; zero for a curve without points.
    Vector GetSplinePoint(double t) const;

    int GetSpanCount() const { return isClosed_ ? count_ : count_ - 1; }

    /// The point at `u` in [0, 1] of a span.
    Vector Evaluate(int span, double u) const;

private:
    /// Beyond its ends a closed curve wraps round, and an open one goes on as its own mirror image.
    Vector GetPoint(int index) const;
    Vector GetAkimaSlope(int index) const;
    void SolveCubicSlopes();
    std::array<Vector, 4> GetControlPoints(int span) const;

    SPLINETYPE type_;
    std::span<const Vector> points_;
    std::span<const Tangent> tangents_;
    int count_;
    bool isClosed_;
    /// The derivative at each point, for the cubic and Akima types.
    std::vector<Vector> slopes_;
};

}  // namespace Host
