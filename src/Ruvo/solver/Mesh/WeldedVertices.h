#pragma once

#include <span>
#include <vector>

#include "Ruvo/Vector.h"

namespace Quorvel::Ruvo {

/// For each vertex, the lowest vertex that the faces use at exactly the same place; empty when every point is written
/// once. An exporter writes a point again where faces part at a seam of texture coordinates, or once per face around a
/// pole, and the surface is whole there. -0 is at the same place as 0; a point that is not finite, or that no face
/// uses, stands for itself.
std::vector<unsigned> GetWeldedVertices(std::span<const Vector3r> vertices, std::span<const unsigned> indices);

}  // namespace Quorvel::Ruvo
