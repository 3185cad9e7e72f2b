#pragma once

#include <vector>

#include "NativeTools/Span.h"
#include "Ruvo/RuvoTypes.h"

// Frames of rods simulated as chains of particles: an orientation a segment, which takes the Z axis onto the segment.

namespace Quorvel::Plugins::Ruvo {

using Quorvel::Ruvo::Quaternionr;
using Quorvel::Ruvo::Vector3r;

/// One orientation a segment, each carried along the bend from the one before (parallel transport); the first turns
/// the Z axis, or the direction given as the first element, onto the first segment. A segment of no length turns
/// nothing and leaves the direction as it was. With `composeAgain`, each result is the product of the transports so
/// far with the results before.
std::vector<Quaternionr> GetSegmentOrientations(Span<const Ruvo_Vector3> positions, bool hasReferenceDirection,
                                                bool composeAgain);

/// Each old orientation turned by the shortest arc from the direction it gives to that of its segment now, without
/// twist. Empty unless there is one position more than orientations, and at least two.
std::vector<Quaternionr> TurnSegmentOrientations(Span<const Ruvo_Vector3> positions,
                                                 Span<const Quaternionr> orientations);

/// `count` blends of the common length of the two lists, at 1 / (count + 1) to count / (count + 1), nearest to `a`
/// first. Throws `std::length_error` for a negative count, unless a list is empty.
std::vector<Ruvo_Vector3> InterpolatePositions(Span<const Ruvo_Vector3> a, Span<const Ruvo_Vector3> b, int count);

/// The same with spherical interpolation the shorter way round, not renormalised.
std::vector<Quaternionr> InterpolateOrientations(Span<const Quaternionr> a, Span<const Quaternionr> b, int count);

/// Spherical interpolation the shorter way round, not renormalised.
Quaternionr Slerp(const Quaternionr& a, const Quaternionr& b, float t);

}  // namespace Quorvel::Plugins::Ruvo
