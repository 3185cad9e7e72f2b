#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Geometry::SphereTree {

using Real = float;
using Vector3 = Vector3f;

/// The vertex indices of a triangle.
using Face = std::array<std::size_t, 3>;

/// Triangles in the form that the tree reads fastest. Their indices are trusted.
struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Face> faces;
};

/// The positions of the corners of a triangle.
struct Triangle {
    Vector3 a, b, c;
};

}  // namespace Quorvel::Geometry::SphereTree
