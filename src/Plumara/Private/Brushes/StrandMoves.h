#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

/// The bends of the brush guide movement, on one strand whose points are given in the brush's frame.
/// Weights are one a point; the root never moves.
namespace Quorvel::Plumara::Brushes::StrandMoves {

/// Turns each segment within the frame's x-y plane towards its own direction plus its weight times `amount` times
/// `drag`. A segment keeps its length in the plane and its rise along z, so its length; where the turned direction
/// has no length, the segment lies along x.
void BendInPlane(Span<Vector3f> points, Span<const float> weights, const Vector2f& drag, float amount);

/// A segment's wanted direction at the new position of its first point.
using TargetFunction = Vector3f (*)(const Vector3f& point, float sign);

/// How `TurnAzimuths` blends a turned segment with the one before it.
struct Smoothing {
    float factor = 0.2f;
    /// The factor does not follow the vertex weight.
    bool uniform = false;
};

/// Turns each segment about the frame's z axis by its weight times `amount` of the way to the azimuth that `target`
/// gives, the short way round. Segments keep their lengths and polar angles. A segment that starts on the frame's axis,
/// where the target shrinks to nothing, or whose target runs right against it turns less, down to none, so that
/// rounding never tells which way it turns.
void TurnAzimuths(Span<Vector3f> points, Span<const float> weights, float amount, float sign, TargetFunction target,
                  const Smoothing& smoothing);

}  // namespace Quorvel::Plumara::Brushes::StrandMoves
