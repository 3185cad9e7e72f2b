#include "Geometry/Native/Triangulation/SurfaceBuilder.h"

#include <cmath>

namespace Quorvel::Geometry {
namespace {

constexpr float MaxAdjacentFacesAngle = Pi / 2;
/// Folds that differ by less than this are as flat as each other: a float's rounding moves the angle of a nearly flat
/// fold, taken from its cosine, by some 3e-4.
constexpr float FoldTie = 1e-3f;

/// A face that might follow across an edge.
struct AdjEdgeInfo {
    float size = 0;
    float angle = 0;
    SimplexFaceEdge edge;
};

/// The angle by which two faces on an edge fall short of lying flat; 0 if either has no area.
float GetFoldAngle(Span<const Vector3f> points, const SimplexFaceEdge& edge, const SimplexFaceEdge& other) {
    const auto [start, end] = edge.GetPoints(points);
    const Vector3f normal = Cross(end - start, points[edge.GetThirdPointIndex()] - start);
    const Vector3f otherNormal = Cross(points[other.GetThirdPointIndex()] - start, end - start);
    const float cosine = Dot(normal, otherNormal) / (normal.length() * otherNormal.length());
    return std::isnan(cosine) ? 0 : std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

}  // namespace

bool MeshFromPointCloud::SurfaceBuilder::Fits(const SimplexFaceEdge& edge) const {
    const auto entry = edgeFaces_.find(edge.GetKey());
    if (entry == edgeFaces_.end()) return true;
    const auto& [first, second] = entry->second;
    return !second.simplexPtr && GetFoldAngle(points_, edge, first) <= MaxAdjacentFacesAngle;
}

bool MeshFromPointCloud::SurfaceBuilder::TryAddFace(const SimplexFace& face) {
    if (!triedFaces_.insert(face.GetKey()).second) return false;
    const std::array<SimplexFaceEdge, 3> edges = GetEdges(face);
    if (!std::all_of(edges.begin(), edges.end(), [&](const SimplexFaceEdge& edge) { return Fits(edge); })) return false;

    for (const SimplexFaceEdge& edge : edges) {
        auto& [first, second] = edgeFaces_[edge.GetKey()];
        (first.simplexPtr ? second : first) = edge;
    }
    faces_.push_back(face);
    return true;
}

SimplexFaceEdge MeshFromPointCloud::SurfaceBuilder::ChooseAdjacentFace(const SimplexFaceEdge& edge) const {
    // Faces as small as each other go by the flatter, and as flat as each other by their point indices.
    const auto isBetter = [&](const AdjEdgeInfo& info, const AdjEdgeInfo& best) {
        if (tie_.IsClearlySmaller(info.size, best.size)) return true;
        if (tie_.IsClearlySmaller(best.size, info.size)) return false;
        if (std::abs(info.angle - best.angle) > FoldTie) return info.angle < best.angle;
        return info.edge.GetFace().GetKey() < best.edge.GetFace().GetKey();
    };
    AdjEdgeInfo best;
    for (const SimplexFaceEdge& candidate : GetAdjacentFaceEdges(edge, false)) {
        const AdjEdgeInfo info{candidate.GetFaceSize(points_), GetFoldAngle(points_, edge, candidate), candidate};
        if (info.angle > MaxAdjacentFacesAngle) continue;
        if (!best.edge.simplexPtr || isBetter(info, best)) best = info;
    }
    return best.edge;
}

void MeshFromPointCloud::SurfaceBuilder::Expand(int maxIterations) {
    // Taken from the faces and not from the edge table, whose order must not shape the surface.
    std::vector<SimplexFaceEdge> frontier;
    for (const SimplexFace& face : faces_)
        for (const SimplexFaceEdge& edge : GetEdges(face)) frontier.push_back(edge);

    for (int pass = 0; pass != maxIterations && !frontier.empty(); ++pass) {
        for (const SimplexFaceEdge& edge : std::exchange(frontier, {})) {
            if (edgeFaces_.at(edge.GetKey()).second.simplexPtr) continue;
            const SimplexFaceEdge chosen = ChooseAdjacentFace(edge);
            if (!chosen.simplexPtr || !TryAddFace(chosen.GetFace())) continue;
            for (const SimplexFaceEdge& opened : GetEdges(chosen.GetFace()))
                if (opened.edgeIndex != chosen.edgeIndex) frontier.push_back(opened);
        }
    }
}

}  // namespace Quorvel::Geometry
