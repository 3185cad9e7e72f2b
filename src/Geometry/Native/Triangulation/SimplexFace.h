#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

/// Compares the sizes of edges or faces, squared lengths, up to what rounding can do to them: those within a tie of
/// each other go by their point indices, so that a cloud scaled, and so rounded otherwise, chooses alike. A float
/// keeps a share of 6e-8 of each coordinate, which moves a squared length by twice that share of the length times the
/// coordinates' magnitude; the tie is some two hundred times that, and a share of the size besides.
class SizeTie {
public:
    /// For sizes among `points`.
    explicit SizeTie(Span<const Vector3f> points) {
        for (const Vector3f& point : points)
            magnitude_ = std::max({magnitude_, std::abs(point.x()), std::abs(point.y()), std::abs(point.z())});
    }

    /// Whether `size` is smaller than `other` by more than a tie.
    bool IsClearlySmaller(float size, float other) const {
        const double tolerance = SizeShare * other + LengthShare * std::sqrt(std::max(other, 0.0f)) * magnitude_;
        return size < other - tolerance;
    }

    /// Whether what has `size` and `key` goes before what has `otherSize` and `otherKey`: by size, and in a tie by key.
    template <class Key>
    bool GoesBefore(float size, const Key& key, float otherSize, const Key& otherKey) const {
        if (IsClearlySmaller(size, otherSize)) return true;
        return !IsClearlySmaller(otherSize, size) && key < otherKey;
    }

private:
    static constexpr double SizeShare = 1e-4, LengthShare = 2.5e-5;
    float magnitude_ = 0;
};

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
