#pragma once

#include <vector>

#include "Geometry/Native/LineStrip.h"
#include "Geometry/Native/Nurbs/NurbsCurve.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// Spreads `result` evenly over the indices of `points`, whatever the lengths of their segments. Far from the origin it
/// keeps each coordinate that the root and tip share, where rounding it would bend the strand.
void ResampleByIndex(Span<const Vector3f> points, Span<Vector3f> result);

/// The ways to give a strand another number of points and smooth it, each from two or more `points` to two or more
/// in `result`. It holds scratch space, so a thread should keep one for all its strands.
class StrandResampler {
public:
    using Points = Span<const Vector3f>;

    /// How a walk along a strand picks points: it steps by `sampleSize` and keeps a point whenever the line of sight
    /// from the root has turned by more than `angle`.
    struct Threshold {
        float sampleSize;
        float angle;
    };

    void SmoothAndResample__v1(Points points, Span<Vector3f> result, float smoothing);

    /// Blends towards a cubic of that many control points; averages neighbours when the strand has too few for one.
    void SmoothAndResample__v2(Points points, Span<Vector3f> result, int smoothingPointCount, float smoothing);

    void SmoothAndResampleByThreshold__v1(Points points, Span<Vector3f> result, int controlPointCount,
                                          const Threshold& threshold);
    void SmoothAndResampleByThreshold__v2(Points points, Span<Vector3f> result, int smoothingPointCount,
                                          float smoothing, const Threshold& threshold);

private:
    void SmoothAndResampleHere__v2(Points points, Span<Vector3f> result, int smoothingPointCount, float smoothing);
    void SmoothAndResampleByThresholdHere__v2(Points points, Span<Vector3f> result, int smoothingPointCount,
                                              float smoothing, const Threshold& threshold);
    /// Runs `resample(fromRoot)` on the points less the root, into `result`, and adds the root back.
    template <class Resample>
    void ResampleFromRoot(Points points, Span<Vector3f> result, Resample resample);
    /// Fits the curve to the strand after spacing its points evenly. False for a strand without length.
    bool FitEvenly(Points points, int controlPointCount);
    Vector3f GetCurvePoint(float t) const;
    /// The curve's homogeneous points at `count` parameters spread evenly from 0 to 1.
    Span<const Geometry::Vector4f> GetCurvePoints(int count);

    /// The angle between two directions.
    using AngleBetween = float (*)(const Vector3f& a, const Vector3f& b);
    /// Fills `samples_` with the strand's ends and the points of `getSample(t)` between them that the walk keeps.
    template <class GetSample>
    void Walk(Points points, const Threshold& threshold, const Vector3f& eye, Vector3f direction,
              AngleBetween angleBetween, GetSample getSample);

    Geometry::LineStrip3 strip_;
    Geometry::NurbsCurve<3, float> curve_;
    std::vector<Vector3f> fromRoot_;
    std::vector<Vector3f> samples_;
    std::vector<float> arcLengths_;
    std::vector<float> parameters_;
    std::vector<Geometry::Vector4f> curvePoints_;
};

}  // namespace Quorvel::Plumara
