#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

/// What the grow/shrink, pull and smooth brushes do to one strand. Weights are one a point; the root stays unless said.
namespace Quorvel::Plumara::Brushes::ShapeEdits {

/// The range of lengths that grow/shrink keeps a strand within.
struct LengthLimits {
    float min = 0;
    float max = 999;
};

/// Scales the strand about its root by 1 + step / (first segment's length), when ten times that length is within the
/// limits or the step leads back into them. Points that repeat the root are passed over for the first segment. False,
/// with nothing changed, otherwise, and when the factor would not be finite or would turn the strand through its root.
bool ScaleWholeStrand(Span<Vector3f> points, float step, const LengthLimits& limits);

/// Lays the strand along its cached shape stretched by `lengthScale`, continuing past the cached tip along the last
/// segment that has a length (up in Z from a cached shape without one). A length outside the limits is raised to the
/// least while growing (step above 0) and lowered to the most while shrinking; otherwise nothing changes and the result
/// is false.
bool LayAlongCachedStrip(Span<Vector3f> points, const ArcLength& cached, float lengthScale, float step,
                         const LengthLimits& limits);

/// Turns each segment towards `direction` by its weight times `amount`, keeping its length. `side` nudges a segment
/// that points straight against the direction, so that it turns one way.
void PullStrand(Span<Vector3f> points, Span<const float> weights, const Vector3f& direction, float amount,
                const Vector3f& side);

/// Moves each point, root included, by its weight times `strength` towards the smoothed strand at the same share of
/// the length.
void BlendTowardsStrip(Span<Vector3f> points, Span<const float> weights, const ArcLength& smoothed, float strength);

}  // namespace Quorvel::Plumara::Brushes::ShapeEdits
