#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

/// Whole edits of one strand, made of the steps of `CurveManipulator`. Weights start at the second point.
namespace Quorvel::Plumara::GuideGeometryOptimizer {

/// How a strand is tidied after its points have moved.
struct Options {
    /// Smooths the strand or, when it keeps its length, lets the most weighted point lead.
    bool optimize = false;
    bool preserveLength = false;
    /// Keeps the length of the strand but not that of each segment.
    bool totalLengthOnly = false;
};

/// Moves the points by their weight times `offset` times `amount`, in that many steps.
void Move(Span<Vector3f> points, Span<const float> weights, const Vector3f& offset, float amount,
          const Options& options, int iterations = 1);

void Transform(Span<Vector3f> points, Span<const float> weights, const Xform3f& transform, float amount,
               const Options& options);

/// Smooths the weighted points; fully at a strength of 10.
void Smooth(Span<Vector3f> points, Span<const float> weights, float distanceFactor, bool preserveLength,
            float strength);

void Resample(Span<Vector3f> points);

/// Gives every segment the length that it has in `originalPoints`, along the strand's present course.
void PreserveLengths(Span<const Vector3f> originalPoints, Span<Vector3f> points, bool forward);

void PreserveTotalLength(Span<const Vector3f> originalPoints, Span<Vector3f> points, bool adjustLast);

/// Moves the points by their weights or, with `preserveLength`, turns each segment that way.
void LegacyMoveBrush(Span<Vector3f> points, Span<const float> weights, const Vector3f& offset, bool preserveLength,
                     float amount);

}  // namespace Quorvel::Plumara::GuideGeometryOptimizer
