/*
 * Builds tables that link the vertices, edges and faces of a polygon mesh, and answers questions
 * about neighbours from them. `SetBaseMesh` hands over the faces in ascending order, and `AddFace`
 * finds or creates an edge for each side and ties the face to it. Face and edge numbers only grow
 * meanwhile, which lets the sets of each vertex stay sorted by appending alone. Corners are not
 * copied, so the queries that need them in order read the base mesh again.
 */
#include "Geometry/Native/RenderDynamicPolygonMesh.h"

#include <algorithm>

#include "Geometry/Native/PolygonMesh.h"

namespace Quorvel::Geometry {
namespace {

using IndexSet = RenderDynamicPolygonMesh::IndexSet;
using IndexPair = RenderDynamicPolygonMesh::IndexPair;

constexpr int MaxTriangulatedCornerCount = 99;
constexpr int UsualValence = 4;

// Dropping -1 leaves out the sides that have no edge: {5, -1, 2, 5} becomes {2, 5}.
IndexSet ToIndexSet(Span<const int> indices) {
    IndexSet set(indices.begin(), indices.end());
    std::erase(set, -1);
    std::ranges::sort(set);
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

/// Adds an index that is no smaller than any in the set.
void Append(IndexSet& set, int index) {
    if (set.empty()) set.reserve(UsualValence);
    // Comparing with the last index alone catches every repeat, because indices arrive in
    // ascending order.
    if (set.empty() || set.back() != index) set.push_back(index);
}

}  // namespace

// On failure the tables have their full sizes, but the faces from the failing one on are not
// completely filled in.
bool RenderDynamicPolygonMesh::SetBaseMesh(const PolygonMesh& mesh) {
    Clear();
    baseMesh_ = &mesh;
    const int faceCount = int(mesh.GetFaceCount());
    vertexFaces_.resize(mesh.GetVertexCount());
    vertexEdges_.resize(mesh.GetVertexCount());
    faceVertices_.resize(faceCount);
    faceEdges_.resize(faceCount);
    faceClockwiseEdges_.resize(faceCount);
    for (int face = 0; face < faceCount; ++face)
        if (!AddFace(face, mesh.GetFaceVertexIndices(face))) return false;
    return true;
}

bool RenderDynamicPolygonMesh::AddFace(int face, Span<const int> corners) {
    for (const int vertex : corners) {
        if (!QV_VERIFY(0 <= vertex && vertex < GetVertexCount())) return false;
        Append(vertexFaces_[vertex], face);
    }
    std::vector<int>& edges = faceClockwiseEdges_[face];
    edges.assign(corners.size(), -1);
    // Starts with the side from the last corner to the first. As the first face of a mesh, corners
    // 4, 7, 9, 5 create edge 0 for (4, 5), then 1 for (4, 7), 2 for (7, 9) and 3 for (5, 9), so
    // the clockwise edges become {1, 2, 3, 0}.
    for (int k = 0, previous = corners.size() - 1; k < corners.size(); previous = k++) {
        if (corners[previous] == corners[k]) continue;
        edges[previous] = AddEdgeVertices(corners[k], corners[previous]);
        if (!AssociateFaceWithEdge(edges[previous], face)) return false;
    }
    faceVertices_[face] = ToIndexSet(corners);
    faceEdges_[face] = ToIndexSet(edges);
    return true;
}

int RenderDynamicPolygonMesh::AddEdgeVertices(int vertexA, int vertexB) {
    if (const int existing = GetVertexEdge(vertexA, vertexB); existing != -1) return existing;
    const int edge = GetEdgeCount();
    // Putting the smaller vertex first gives one edge for both directions, and lets
    // `GetVertexEdge` compare whole pairs. This array and `edgeFaces_` must grow together, since
    // one number indexes both.
    edgeVertices_.push_back(std::minmax(vertexA, vertexB));
    edgeFaces_.emplace_back(-1, -1);
    Append(vertexEdges_[vertexA], edge);
    Append(vertexEdges_[vertexB], edge);
    return edge;
}

bool RenderDynamicPolygonMesh::AssociateFaceWithEdge(int edge, int face) {
    IndexPair& currentEdgeFaces = edgeFaces_[edge];
    // A face that passes the same edge twice, as one with two corners does, takes only one slot.
    if (Holds(currentEdgeFaces, face)) return true;
    if (!QV_VERIFY(currentEdgeFaces.first == -1 || currentEdgeFaces.second == -1,
                   "Edge {} has more than two faces ({}, {}, {}, ...)", edge, currentEdgeFaces.first,
                   currentEdgeFaces.second, face))
        return false;
    (currentEdgeFaces.first == -1 ? currentEdgeFaces.first : currentEdgeFaces.second) = face;
    return true;
}

const IndexSet& RenderDynamicPolygonMesh::GetVertexEdges(int vertexIndex) const {
    // Gives the failing case something to refer to that outlives the call.
    static const IndexSet none;
    const bool exists = 0 <= vertexIndex && vertexIndex < GetVertexCount();
    return QV_VERIFY_AS(exists, "vertexIndex < int( vertexEdges_.size() )") ? vertexEdges_[vertexIndex] : none;
}

// A bad `vertexA` raises the assertion in `GetVertexEdges`, while a bad `vertexB` quietly gives
// -1.
int RenderDynamicPolygonMesh::GetVertexEdge(int vertexA, int vertexB) const {
    const IndexSet& edgesA = GetVertexEdges(vertexA);
    if (vertexB < 0 || vertexB >= GetVertexCount()) return -1;
    // Searching from the end with fewer edges keeps the build linear around a pole, and beats a hash map's cache
    // misses.
    const IndexSet& edgesB = vertexEdges_[vertexB];
    const IndexPair ends = std::minmax(vertexA, vertexB);
    for (const int edge : edgesA.size() <= edgesB.size() ? edgesA : edgesB)
        if (edgeVertices_[edge] == ends) return edge;
    return -1;
}

// In a triangle every two sides share a vertex, so the result is -1.
int RenderDynamicPolygonMesh::GetOppositeQuadEdge(int edge, int face) const {
    for (const int other : GetFaceEdges(face))
        if (!AreEdgesSharingVertex(edge, other)) return other;
    return -1;
}

// Since the outside counts as a face, a boundary edge is never continued by another boundary edge.
int RenderDynamicPolygonMesh::GetAdjacentEdge(int edge, int vertex) const {
    for (const int other : GetVertexEdges(vertex))
        if (!AreEdgesOnSameFace(edge, other)) return other;
    return -1;
}

void RenderDynamicPolygonMesh::GetFaceClockwiseVertices(int face, int count, int* out) const {
    if (count < 3) return;
    const Span<const int> corners = baseMesh_->GetFaceVertexIndices(face);
    // A count one above the number of corners closes the loop by repeating the first; anything
    // larger reads past the corners.
    for (int k = 0; k < count; ++k) out[k] = corners[k == corners.size() ? 0 : k];
}

void RenderDynamicPolygonMesh::GetFaceClockwiseVertices(Span<const int> edges, int count, int* out) const {
    if (count < 3) return;
    const auto [first, second] = edgeVertices_[edges[0]];
    // The chain starts at the end of the first edge that the second does not touch: (4, 7)
    // followed by (7, 9) starts at 4. At least `count` - 1 edges are needed, each sharing a vertex
    // with the next.
    out[0] = Holds(edgeVertices_[edges[1]], first) ? second : first;
    for (int k = 1; k < count; ++k) out[k] = GetOtherEdgeVertex(edges[k - 1], out[k - 1]);
}

void RenderDynamicPolygonMesh::GetFaceClockwiseTriangles(std::vector<Vector3i>& triangles,
                                                         std::vector<IndexPair>* triangleFaces) const {
    for (int face = 0; face < GetPolygonCount(); ++face) {
        const Span<const int> corners = baseMesh_->GetFaceVertexIndices(face);
        if (corners.size() > MaxTriangulatedCornerCount) continue;
        for (int ordinal = 0; ordinal + 2 < corners.size(); ++ordinal) {
            // Corners 4, 7, 9, 5 give (4, 7, 9) and (4, 9, 5), with ordinals 0 and 1.
            triangles.emplace_back(corners[0], corners[ordinal + 1], corners[ordinal + 2]);
            if (triangleFaces) triangleFaces->emplace_back(face, ordinal);
        }
    }
}

IndexPair RenderDynamicPolygonMesh::GetOrderedEdgeVertices(int edge, int face, bool reverseSecondHalf) const {
    const Span<const int> corners = baseMesh_->GetFaceVertexIndices(face);
    const std::vector<int>& edges = faceClockwiseEdges_[face];
    for (int k = 0; k < corners.size(); ++k) {
        if (edges[k] != edge) continue;
        const int from = corners[k], to = corners[(k + 1) % corners.size()];
        // With corners 4, 7, 9, 5 the sides from the third on are turned round: 9 to 5 becomes (5,
        // 9), which runs alongside (4, 7).
        return reverseSecondHalf && k >= corners.size() / 2 ? IndexPair(to, from) : IndexPair(from, to);
    }
    return {-1, -1};
}

void RenderDynamicPolygonMesh::ConvertVertexToFaceIndices(const std::set<int>& vertices, bool allVerticesRequired,
                                                          std::set<int>& faces) const {
    const auto isListed = [&](int vertex) { return vertices.contains(vertex); };
    // A face is met once for each of its listed vertices, and the output set absorbs the repeats.
    for (const int vertex : vertices)
        for (const int face : vertexFaces_[vertex])
            if (!allVerticesRequired || std::ranges::all_of(faceVertices_[face], isListed)) faces.insert(face);
}

}  // namespace Quorvel::Geometry
