// Walks over the topology of a strip mesh: borders, the sides of quad patches, the ends and seam of open tubes, and
// the edge rings across a strip. The edges of a vertex come in ascending order, so "the first" edge is the lowest.

#include <algorithm>

#include "NativeTools/Log.h"
#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Plumara/Private/Generators/Strips/RingBlend.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::RenderDynamicPolygonMesh;

/// A patch has at most this many sides; a border with more is no patch.
constexpr int MaxPatchSideCount = 11;

int EdgeCount(const RenderDynamicPolygonMesh& mesh, int vertex) {
    return int(mesh.GetVertexEdges(vertex).size());
}

// Vertices past the end of `visited` count as not visited, so a short or empty list hides nothing.
int FirstUnvisited(const RenderDynamicPolygonMesh& mesh, const std::vector<bool>& visited, int from, int edgeCount) {
    for (int vertex = std::max(from, 0); vertex < mesh.GetVertexCount(); ++vertex)
        if (!(vertex < int(visited.size()) && visited[vertex]) && EdgeCount(mesh, vertex) == edgeCount) return vertex;
    return -1;
}

int FirstBoundaryEdge(const RenderDynamicPolygonMesh& mesh, int vertex, int except) {
    for (const int edge : mesh.GetVertexEdges(vertex))
        if (edge != except && mesh.IsBoundaryEdge(edge)) return edge;
    return -1;
}

/// Whether two edges have a face in common, the outside counting as face -1.
bool ShareFace(const RenderDynamicPolygonMesh& mesh, int edgeA, int edgeB) {
    // Two border edges thus always share -1, and an edge shares with itself, so a walk that wants
    // no shared face never turns back.
    const auto [a0, a1] = mesh.GetEdgeFaces(edgeA);
    const auto [b0, b1] = mesh.GetEdgeFaces(edgeB);
    return a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
}

/// Where the next search starts, and where it is written back.
int SearchStart(const int* searchStart) {
    return searchStart ? *searchStart : 0;
}

void MoveSearchStart(int* searchStart, int found, const RenderDynamicPolygonMesh& mesh) {
    // A failed search stores the vertex count, so the next one ends at once. A hit stores the
    // vertex itself, which is found again unless the caller marks it visited.
    if (searchStart) *searchStart = found == -1 ? mesh.GetVertexCount() : found;
}

}  // namespace

bool HairFromMeshStripsGenerator::IsCornerVertex(const RenderDynamicPolygonMesh& mesh, int vertex) {
    return EdgeCount(mesh, vertex) == 2;
}

bool HairFromMeshStripsGenerator::IsBoundaryVertex(const RenderDynamicPolygonMesh& mesh, int vertex) {
    // In a grid of quads a rim vertex between two quads has two edges along the rim and one
    // inward; a vertex of a single quad has only two.
    return EdgeCount(mesh, vertex) == 3;
}

int HairFromMeshStripsGenerator::GetFirstCornerVertexIndex(const RenderDynamicPolygonMesh& mesh,
                                                           const std::vector<bool>& visited, int from) {
    return FirstUnvisited(mesh, visited, from, 2);
}

int HairFromMeshStripsGenerator::GetFirstBoundaryVertexIndex(const RenderDynamicPolygonMesh& mesh,
                                                             const std::vector<bool>& visited, int from) {
    return FirstUnvisited(mesh, visited, from, 3);
}

// Follows the border and appends each vertex reached. A closed loop lists its start at both ends,
// as in 0 1 2 0. A start edge out of range leaves just the start vertex. `walkedEdges` collects
// the edges, by which GetCylinderVerticalEdgeLoop tells the rim from the seam.
void HairFromMeshStripsGenerator::GetBoundaryVertices(const RenderDynamicPolygonMesh& mesh, int startVertex,
                                                      int startEdge, std::vector<int>& vertices, bool stopAtCorner,
                                                      std::unordered_set<int>& walkedEdges) {
    vertices.push_back(startVertex);
    if (startEdge < 0 || startEdge >= mesh.GetEdgeCount()) return;
    walkedEdges.insert(startEdge);
    int vertex = startVertex, edge = startEdge;
    for (;;) {
        vertex = mesh.GetOtherEdgeVertex(edge, vertex);
        vertices.push_back(vertex);
        if ((stopAtCorner && IsCornerVertex(mesh, vertex)) || vertex == startVertex) return;
        const int next = FirstBoundaryEdge(mesh, vertex, edge);
        if (next == -1) {
            QV_LOG_WARNING("Cannot select next edge");
            return;
        }
        // A border that meets itself may never come back to the start; an edge met twice ends the
        // walk instead of circling forever.
        if (!walkedEdges.insert(next).second) return;
        edge = next;
    }
}

// Walks from corner to corner, one side at a time, until a side ends on the first corner. Returns
// false when no corner is left or the sides do not close.
bool HairFromMeshStripsGenerator::GetQuadBoundaryVertices(const RenderDynamicPolygonMesh& mesh,
                                                          std::vector<std::vector<int>>& boundaries,
                                                          const std::vector<bool>& visited, int* searchStart) {
    const int start = GetFirstCornerVertexIndex(mesh, visited, SearchStart(searchStart));
    MoveSearchStart(searchStart, start, mesh);
    if (start == -1) return false;

    const size_t firstSide = boundaries.size();
    int vertex = start, edge = mesh.GetVertexEdges(start)[0];
    for (int side = 0; side < MaxPatchSideCount && edge != -1; ++side) {
        std::vector<int> walked;
        std::unordered_set<int> walkedEdges;
        GetBoundaryVertices(mesh, vertex, edge, walked, true, walkedEdges);
        // The walk goes on from the end it reached, which is the first one of a side that is turned round below.
        const int end = walked.back(), beforeEnd = walked.size() > 1 ? walked[walked.size() - 2] : -1;
        edge = -1;
        // A corner has two edges, so the one that does not lead back starts the next side.
        for (const int candidate : mesh.GetVertexEdges(end)) {
            const auto [a, b] = mesh.GetEdgeVertices(candidate);
            if (a != beforeEnd && b != beforeEnd) {
                edge = candidate;
                break;
            }
        }
        // Makes opposite sides run the same way: a single quad walked as 0 1 2 3 gives 0 1, 1 2, 3
        // 2 and 0 3.
        if (side >= 2) std::ranges::reverse(walked);
        boundaries.push_back(std::move(walked));
        if (end == start) return true;
        vertex = end;
    }
    // Not a patch: leave the list as it was given.
    boundaries.resize(firstSide);
    return false;
}

bool HairFromMeshStripsGenerator::GetCylinderVerticalEdgeLoop(const RenderDynamicPolygonMesh& mesh, int startVertex,
                                                              const std::unordered_set<int>& loopEdges,
                                                              std::vector<int>& vertices) {
    vertices.push_back(startVertex);
    int edge = -1;
    for (const int candidate : mesh.GetVertexEdges(startVertex)) {
        // The loop must have been walked in full, so that both rim edges of the start are excluded
        // and the one left leads along the tube.
        if (!loopEdges.contains(candidate)) {
            edge = candidate;
            break;
        }
    }
    if (edge == -1) return false;

    std::unordered_set<int> reached;
    int vertex = startVertex;
    for (;;) {
        vertex = mesh.GetOtherEdgeVertex(edge, vertex);
        if (!reached.insert(vertex).second) return false;
        vertices.push_back(vertex);
        if (IsBoundaryVertex(mesh, vertex)) return true;
        int next = -1;
        for (const int candidate : mesh.GetVertexEdges(vertex)) {
            // Straight on is the edge without a common face. With faces 0 to 3 around a vertex and
            // the last edge between 0 and 1, the sideways edges touch 0 or 1, which leaves the
            // edge between 2 and 3.
            if (!ShareFace(mesh, candidate, edge)) {
                next = candidate;
                break;
            }
        }
        if (next == -1) return false;
        edge = next;
    }
}

bool HairFromMeshStripsGenerator::GetCylinderBoundaryVertices(const RenderDynamicPolygonMesh& mesh,
                                                              std::vector<std::vector<int>>& boundaries,
                                                              const std::vector<bool>& visited, int* searchStart) {
    const int start = GetFirstBoundaryVertexIndex(mesh, visited, SearchStart(searchStart));
    MoveSearchStart(searchStart, start, mesh);
    // No start left counts as success here, unlike in GetQuadBoundaryVertices, so true does not
    // mean that boundaries were added.
    if (start == -1) return true;
    const int firstEdge = FirstBoundaryEdge(mesh, start, -1);
    if (firstEdge == -1) return false;

    std::vector<int> firstLoop, firstSeam, secondSeam, secondLoop;
    std::unordered_set<int> loopEdges;
    GetBoundaryVertices(mesh, start, firstEdge, firstLoop, false, loopEdges);
    if (firstLoop.size() < 2 || !GetCylinderVerticalEdgeLoop(mesh, start, loopEdges, firstSeam) ||
        !GetCylinderVerticalEdgeLoop(mesh, firstLoop[1], loopEdges, secondSeam))
        return false;
    // The second seam began one step along the first loop, so the edge between the far ends makes
    // both loops run the same way round.
    const int secondEdge = mesh.GetVertexEdge(firstSeam.back(), secondSeam.back());
    if (secondEdge == -1) return false;
    std::unordered_set<int> secondLoopEdges;
    GetBoundaryVertices(mesh, firstSeam.back(), secondEdge, secondLoop, false, secondLoopEdges);

    // Nothing is added until all walks have succeeded. The order is that of four patch sides, with
    // the seam as second and fourth; it is copied first and moved last, since a move may empty it.
    boundaries.push_back(std::move(firstLoop));
    boundaries.push_back(firstSeam);
    boundaries.push_back(std::move(secondLoop));
    boundaries.push_back(std::move(firstSeam));
    return true;
}

// Takes for each ring vertex its first unvisited neighbour, if there is one. The ring's own
// vertices must be marked beforehand, or a neighbour along the ring could be picked instead of one
// across.
void HairFromMeshStripsGenerator::GetNextEdgeRing(const RenderDynamicPolygonMesh& mesh, const std::vector<int>& ring,
                                                  std::vector<int>& nextRing, std::vector<bool>& visited) {
    for (const int vertex : ring) {
        for (const int edge : mesh.GetVertexEdges(vertex)) {
            const int other = mesh.GetOtherEdgeVertex(edge, vertex);
            if (other < 0 || other >= int(visited.size()) || visited[other]) continue;
            visited[other] = true;
            nextRing.push_back(other);
            break;
        }
    }
    // A closed ring repeats its first vertex, and so must the next: 0 1 2 0 may find 3 4 5, which
    // becomes 3 4 5 3.
    const bool isClosed = ring.size() > 1 && ring.front() == ring.back();
    if (!nextRing.empty() && isClosed) nextRing.push_back(nextRing.front());
}

Vector3f HairFromMeshStripsGenerator::GetPositionOnEdgeRing(const Vector3f* vertices, const std::vector<int>& ring,
                                                            float t, int* first, int* second, float* fraction) {
    // A shorter ring has no segment, so the outputs stay untouched. `first` and `second` receive
    // mesh vertices, not places in the ring.
    if (ring.size() >= 2) {
        const RingBlend::Place place = RingBlend::Locate(int(ring.size()), t);
        if (first) *first = ring[place.first];
        if (second) *second = ring[place.first + 1];
        if (fraction) *fraction = place.fraction;
    }
    return RingBlend::At(ring, t, [&](int vertex) { return vertices[vertex]; });
}

Vector3f HairFromMeshStripsGenerator::GetNormalOnEdgeRing(const Vector3f* normals, const std::vector<int>& ring,
                                                          float t) {
    // The same ring and `t` as for a position give the normal that belongs to it.
    return RingBlend::At(ring, t, [&](int vertex) { return normals[vertex]; });
}

}  // namespace Quorvel::Plumara
