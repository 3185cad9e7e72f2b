// Weighted sample elimination (Yuksel, 2015): thins random samples of a surface to evenly spaced ones.

#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

#include <vector>

namespace Quorvel::Plumara {

struct EliminationSample {
    /// In double: the crowding compares distances of a tenth of the samples' spacing, which float positions far from
    /// the origin would round differently on a mesh scaled otherwise.
    Geometry::Vector3d position;
    /// Samples nearer than this crowd it.
    float radius;
};

/// The indices of the `keepCount` samples that are left when the most crowded one is removed again and again; of
/// equally crowded ones the lowest index goes first. Every prefix of the result is evenly spaced itself.
std::vector<int> EliminateSamples(Span<const EliminationSample> samples, int keepCount);

}  // namespace Quorvel::Plumara
