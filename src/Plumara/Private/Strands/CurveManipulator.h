#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

enum class GuideGeometryOptimizerMode {
    /// Lays every segment out again from the root, along the direction that it now has.
    FitForward,
    /// First pulls the strand after its most weighted point, then fits forward.
    FitBidirectional,
    /// Lays the segments along the strand's new course.
    FitAlongMovedCurve,
    SmoothWeightedPoints,
    SmoothUnweightedPoints,
    /// Smooths only where the chord of the window is under five times the distance.
    SmoothNearChords,
    /// Widens each window until its chord reaches the distance.
    SmoothAdaptiveWindow,
};

/// Reshapes the points of one strand in place. The root never moves, so weights start at the second point.
/// `originalPoints` are the strand's points before an edit, whose lengths a fit restores.
/// Nothing is allocated for a strand of ordinary length.
class CurveManipulator {
public:
    using Mode = GuideGeometryOptimizerMode;
    using Points = Span<const Vector3f>;
    using Weights = Span<const float>;

    explicit CurveManipulator(Span<Vector3f> curvePoints) : curvePoints_(curvePoints) {}

    void Move(Weights weights, const Vector3f& offset, float amount) const;

    /// Moves each point part of the way to where the transform would take it.
    void Transform(Weights weights, const Xform3f& transform, float amount) const;

    /// Slides a window of that many segments along the strand and pulls the points inside it towards its chord, the
    /// less the longer the chord is than `distance`.
    void Smoothen(float amount, Mode mode, float distance, Weights weights, int window) const;

    /// Restores every segment's length by the fit that `mode` names.
    void PreserveLengths(Points originalPoints, Weights weights, Mode mode) const;
    void FitWithPreservedLengths(Points originalPoints) const;
    void FitWithPreservedLengthsBidirectional(Points originalPoints, int pivot) const;
    void FitWithPreservedLengths2(Points originalPoints) const;

    /// `FitWithPreservedLengths2`, but it never turns back along a segment.
    void PreserveLengthsForward(Points originalPoints) const;

    /// `FitWithPreservedLengths2`, but it stays on a segment for as long as the segment's end is within reach.
    void FitWithPreservedLengths3(Points originalPoints) const;

    /// Slides the points along the strand to where they were by arc length. With `adjustLast` the tip makes up for
    /// the corners that this cuts, along the last segment that has a length. A point that repeated the one before it
    /// stays on that one. Throws when the point counts differ.
    void PreserveTotalLength(Points originalPoints, bool adjustLast) const;

    /// Spaces the points evenly along the strand.
    void Resample() const;

private:
    void FitAlongPath(Points originalPoints, bool alwaysForward) const;

    Span<Vector3f> curvePoints_;
};

/// The point at `radius` from `center` that lies on the line from `start` to `end`, or as near to it as can be.
/// Past the end of a segment that is not the last, it is the nearer of the two such points.
Vector3f PlacePointOnSegment(const Vector3f& start, const Vector3f& end, const Vector3f& center, float radius,
                             bool isLastSegment);

/// `x` times `precision`, rounded with halves away from zero; 0 when that is no int.
int RoundWithPrecision(float x, int precision);

}  // namespace Quorvel::Plumara
