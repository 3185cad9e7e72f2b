#pragma once

#include "Platform/Host/Objects/LineObject.h"

enum class SPLINETYPE { LINEAR = 0, CUBIC = 1, AKIMA = 2, BSPLINE = 3, BEZIER = 4 };

/// The parameter that holds a spline's `SPLINETYPE`.
inline constexpr int SPLINEOBJECT_TYPE = 1000;

/// The two handles of a Bezier point, relative to the point.
struct Tangent {
    Vector vl, vr;
};
static_assert(sizeof(Tangent) == 48);

/// Curves through, or for a B-spline near, their points. Its cache is its line object.
class SplineObject : public SegmentedObject {
public:
    /// With all points at the origin and no segments; null for a negative count.
    static std::unique_ptr<SplineObject> Alloc(int pointCount, SPLINETYPE type);
    /// With the points and segments of another object.
    static std::unique_ptr<SplineObject> MakeLinear(const SegmentedObject& line);

    SPLINETYPE GetInterpolationType() const { return SPLINETYPE(GetDataInstance()->GetInt32(SPLINEOBJECT_TYPE)); }

    /// One a point. A spline of another type than Bezier has none until it is asked to write them.
    std::span<const Tangent> GetTangentR() const { return tangents_; }
    std::span<Tangent> GetTangentW();

    bool ResizeObject(int pointCount, int segmentCount) override;
    SplineObject* GetRealSpline() override { return this; }

    /// The point of a curve at `t` in [0, 1], in the object's space; zero for a curve that does not exist.
    /// Each stretch between two points has the same share of `t`.
    Vector GetSplinePoint(double t, int segment = 0) const;

    /// The curves as polylines, in the object's space.
    std::unique_ptr<LineObject> GetLineObject() const;

protected:
    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override;
    bool ReadContents(HyperFile& file) override;

private:
    std::vector<Tangent> tangents_;
};
