#pragma once

#include <vector>

#include "Geometry/Native/Triangulation/Lattice.h"

namespace Quorvel::Geometry {

/// Makes a triangulation of `cells`, simplices of `dimension` sites: adds the simplices that join their boundary to
/// infinity, and links all to their neighbours. Empty unless every face then has exactly two simplices.
std::vector<Simplex> LinkSimplices(const std::vector<SimplexPointIndices>& cells, int dimension);

/// True when simplices whose finite ones have positive volume neither overlap nor leave a gap.
bool IsEmbedded(const Lattice& lattice, const std::vector<Simplex>& simplices);

}  // namespace Quorvel::Geometry
