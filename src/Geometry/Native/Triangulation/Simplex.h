#pragma once

#include <algorithm>
#include <array>

namespace Quorvel::Geometry {

using SimplexPointIndices = std::array<int, 4>;

/// A tetrahedron, triangle, segment or point of a triangulation. Slots that it does not use hold 0 and null.
struct Simplex {
    /// The index of the point at infinity, to which every face of the convex hull is joined.
    static constexpr int Infinity = -1;

    SimplexPointIndices pointIndices{};
    /// Neighbour i shares every point but point i. The links survive a move of the triangulation, but not a copy.
    std::array<const Simplex*, 4> neighbors{};

    bool IsFinite() const {
        return std::find(pointIndices.begin(), pointIndices.end(), Infinity) == pointIndices.end();
    }
};

}  // namespace Quorvel::Geometry
