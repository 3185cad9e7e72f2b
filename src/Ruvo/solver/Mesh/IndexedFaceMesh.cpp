#include "Ruvo/solver/Mesh/IndexedFaceMesh.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "NativeTools/Log.h"

namespace Quorvel::Ruvo {

IndexedFaceMesh::IndexedFaceMesh(std::vector<unsigned> indices, std::vector<unsigned> welded)
    : indices_(std::move(indices)), welded_(std::move(welded)) {
    std::unordered_map<std::uint64_t, unsigned> edgesByVertices(indices_.size());
    faceEdges_.resize(indices_.size());
    const auto getKey = [&](int face, int corner) {
        const unsigned a = GetWeldedVertex(face, corner), b = GetWeldedVertex(face, (corner + 1) % 3);
        return std::pair{std::uint64_t{std::min(a, b)} << 32 | std::max(a, b), std::array{a, b}};
    };
    for (int face = 0; face < GetFaceCount(); ++face) {
        if (IsCollapsed(face)) continue;
        for (int corner = 0; corner < 3; ++corner) {
            const auto [key, vertices] = getKey(face, corner);
            const auto [entry, isNew] = edgesByVertices.try_emplace(key, edges_.size());
            if (isNew) {
                edges_.push_back({{static_cast<unsigned>(face), NoFace}, vertices});
            } else if (edges_[entry->second].faces[1] == NoFace) {
                edges_[entry->second].faces[1] = face;
            }
            faceEdges_[3 * std::size_t(face) + corner] = entry->second;
        }
    }
    isClosed_ = std::ranges::none_of(edges_, [](const Edge& edge) { return edge.faces[1] == NoFace; });

    // A face whose corners are copies of fewer than three points lies along the edges of the faces about it. It neither
    // opens the surface nor joins it: its sides name the edges of those faces, across which they lie, without being
    // one of their faces; a side that no other face has is an edge of its own, with no face across.
    for (int face = 0; face < GetFaceCount(); ++face) {
        if (!IsCollapsed(face)) continue;
        for (int corner = 0; corner < 3; ++corner) {
            const auto [key, vertices] = getKey(face, corner);
            const auto entry = edgesByVertices.find(key);
            if (entry != edgesByVertices.end()) {
                faceEdges_[3 * std::size_t(face) + corner] = entry->second;
            } else {
                faceEdges_[3 * std::size_t(face) + corner] = static_cast<unsigned>(edges_.size());
                edges_.push_back({{static_cast<unsigned>(face), NoFace}, vertices});
            }
        }
    }
}

bool IndexedFaceMesh::IsCollapsed(int face) const {
    // A face that names one point twice is as it is written; only copies collapse one.
    if (welded_.empty()) return false;
    const unsigned a = GetVertex(face, 0), b = GetVertex(face, 1), c = GetVertex(face, 2);
    if (a == b || b == c || c == a) return false;
    const unsigned weldedA = welded_[a], weldedB = welded_[b], weldedC = welded_[c];
    return weldedA == weldedB || weldedB == weldedC || weldedC == weldedA;
}

int IndexedFaceMesh::GetFaceEdgeSign(int face, unsigned a, unsigned b) const {
    bool hasA = false, hasB = false;
    for (int corner = 0; corner < 3; ++corner) {
        const unsigned vertex = GetWeldedVertex(face, corner);
        if (vertex == a && GetWeldedVertex(face, (corner + 1) % 3) == b) return 1;
        hasA |= vertex == a;
        hasB |= vertex == b;
    }
    return hasA && hasB ? -1 : 0;
}

int IndexedFaceMesh::CompareWinding(const Edge& edge, unsigned face, unsigned other) const {
    const auto [a, b] = edge.vertices;
    return GetFaceEdgeSign(face, a, b) * GetFaceEdgeSign(other, a, b);
}

bool IndexedFaceMesh::AreNormalsOneSided() const {
    return std::ranges::all_of(edges_, [&](const Edge& edge) {
        return edge.faces[1] == NoFace || CompareWinding(edge, edge.faces[0], edge.faces[1]) == -1;
    });
}

bool IndexedFaceMesh::ShouldFlip(int face, const std::vector<bool>& flipped) const {
    // A collapsed face faces no way of its own.
    if (IsCollapsed(face)) return false;
    bool flip = false;
    for (int corner = 0; corner < 3; ++corner) {
        const Edge& edge = GetEdge(face, corner);
        const unsigned other = edge.GetOtherFace(face);
        if (other >= static_cast<unsigned>(face)) continue;
        const bool agrees = CompareWinding(edge, face, other) == (flipped[other] ? 1 : -1);
        if (agrees && flip) {
            QV_LOG_ERROR("Error flipping mesh face {}", face);
            return false;
        }
        flip = !agrees;
    }
    return flip;
}

std::vector<int> IndexedFaceMesh::GetFacesWithInvertedNormals() const {
    std::vector<int> faces;
    std::vector<bool> flipped(GetFaceCount());
    for (int face = 1; face < GetFaceCount(); ++face) {
        flipped[face] = ShouldFlip(face, flipped);
        if (flipped[face]) faces.push_back(face);
    }
    return faces;
}

}  // namespace Quorvel::Ruvo
