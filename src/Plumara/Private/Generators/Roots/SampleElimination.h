// Weighted sample elimination (Yuksel, 2015): thins random samples of a surface to evenly spaced ones.

#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

#include <vector>

namespace Quorvel::Plumara {

/// In double, position and radius alike: the crowding breaks near-ties between samples, which float positions far from
/// the origin, or a float radius, would round differently on a mesh scaled otherwise.
struct EliminationSample {
    Geometry::Vector3d position;
    /// Samples nearer than this crowd it.
    double radius;
};

/// The indices of the `keepCount` samples that are left when the most crowded one is removed again and again; of
/// equally crowded ones the lowest index goes first. Every prefix of the result is evenly spaced itself.
std::vector<int> EliminateSamples(Span<const EliminationSample> samples, int keepCount);

}  // namespace Quorvel::Plumara
