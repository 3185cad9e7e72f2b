#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/Triangulation/Simplex.h"
#include "NativeTools/HashCombine.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// Point indices in ascending order, by which an edge or a triangle is known whichever tetrahedron it is seen from.
using EdgeKey = std::array<int, 2>;
using TriangleKey = std::array<int, 3>;

template <std::size_t N>
struct HashArrayInt {
    std::size_t operator()(const std::array<int, N>& indices) const { return HashFnv1a(indices); }
};
using HashArrayInt2 = HashArrayInt<2>;
using HashArrayInt3 = HashArrayInt<3>;

/// The triangle of a tetrahedron that leaves out one slot.
struct SimplexFace {
    /// Null for no face.
    const Simplex* simplexPtr = nullptr;
    int faceIndex = 0;

    /// In slot order.
    std::array<int, 3> GetPointIndices() const {
        const SimplexPointIndices& all = simplexPtr->pointIndices;
        return {all[faceIndex > 0 ? 0 : 1], all[faceIndex > 1 ? 1 : 2], all[faceIndex > 2 ? 2 : 3]};
    }

    TriangleKey GetKey() const {
        TriangleKey key = GetPointIndices();
        std::sort(key.begin(), key.end());
        return key;
    }
};

/// The edge of such a triangle that leaves out a second slot, which holds the triangle's third point.
struct SimplexFaceEdge {
    /// Null for no edge.
    const Simplex* simplexPtr = nullptr;
    int faceIndex = 0;
    int edgeIndex = 0;

    SimplexFace GetFace() const { return {simplexPtr, faceIndex}; }
    int GetThirdPointIndex() const { return simplexPtr->pointIndices[edgeIndex]; }

    /// In slot order.
    std::array<int, 2> GetPointIndices() const {
        const std::array<int, 3> face = GetFace().GetPointIndices();
        const int omitted = edgeIndex > faceIndex ? edgeIndex - 1 : edgeIndex;
        return {face[omitted > 0 ? 0 : 1], face[omitted > 1 ? 1 : 2]};
    }

    EdgeKey GetKey() const {
        const auto [a, b] = GetPointIndices();
        return {std::min(a, b), std::max(a, b)};
    }

    /// The two ends, in slot order.
    std::array<Vector3f, 2> GetPoints(Span<const Vector3f> points) const {
        const auto [a, b] = GetPointIndices();
        return {points[a], points[b]};
    }

    /// The squared length of the longer of the triangle's two other edges.
    float GetFaceSize(Span<const Vector3f> points) const {
        const auto [start, end] = GetPoints(points);
        const Vector3f& third = points[GetThirdPointIndex()];
        return std::max(DistanceSquared(start, third), DistanceSquared(end, third));
    }
};

/// The three edges of a triangle, in the order of the slots that they leave out.
inline std::array<SimplexFaceEdge, 3> GetEdges(const SimplexFace& face) {
    const auto edge = [&](int i) {
        return SimplexFaceEdge{face.simplexPtr, face.faceIndex, i < face.faceIndex ? i : i + 1};
    };
    return {edge(0), edge(1), edge(2)};
}

}  // namespace Quorvel::Geometry
