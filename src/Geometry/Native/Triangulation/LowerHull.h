#pragma once

#include <vector>

#include "Geometry/Native/Triangulation/Simplex.h"

namespace Quorvel::Geometry {

/// The facets on the underside of the convex hull of points of 3 or 4 coordinates, the last of which is the height,
/// from 0 to 1. Each is `dimension` point indices. Empty if Qhull gives up. Any number of threads may call it at once.
///
/// Qhull works in floating point: where points lie on a common facet, the pieces into which it cuts that facet may be
/// flat or fail to match their neighbours. `joggle` has it move the points a little instead.
std::vector<SimplexPointIndices> GetLowerHull(std::vector<double> coordinates, int dimension, bool joggle);

}  // namespace Quorvel::Geometry
