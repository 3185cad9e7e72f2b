#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

class PolygonMesh;

/// Which vertices, edges and faces of a mesh touch each other. Edges are numbered as the faces meet them, each face
/// starting with the edge that closes it.
///
/// The mesh must outlive the view and keep its faces. Indices are trusted unless stated, and -1 stands for none.
/// Any number of threads may query at once.
class RenderDynamicPolygonMesh {
public:
    /// Indices in ascending order, each once.
    using IndexSet = std::vector<int>;
    using IndexPair = std::pair<int, int>;

    RenderDynamicPolygonMesh() = default;
    RenderDynamicPolygonMesh(RenderDynamicPolygonMesh&&) = default;
    RenderDynamicPolygonMesh& operator=(RenderDynamicPolygonMesh&&) = default;

    /// Builds the view. False when an edge has more than two faces or a corner names no vertex; do not use it then.
    bool SetBaseMesh(const PolygonMesh& mesh);

    void Clear() { *this = {}; }

    const PolygonMesh* GetBaseMesh() const { return baseMesh_; }
    int GetVertexCount() const { return int(vertexEdges_.size()); }
    int GetEdgeCount() const { return int(edgeVertices_.size()); }
    int GetPolygonCount() const { return int(faceVertices_.size()); }

    const IndexSet& GetFaceVertices(int face) const { return faceVertices_[face]; }
    const IndexSet& GetFaceEdges(int face) const { return faceEdges_[face]; }
    const IndexSet& GetVertexFaces(int vertex) const { return vertexFaces_[vertex]; }

    /// Empty, with an assertion, for a vertex that does not exist.
    const IndexSet& GetVertexEdges(int vertexIndex) const;

    /// The smaller index comes first.
    const IndexPair& GetEdgeVertices(int edge) const { return edgeVertices_[edge]; }

    /// The second is -1 on a boundary.
    const IndexPair& GetEdgeFaces(int edge) const { return edgeFaces_[edge]; }

    int GetOtherEdgeVertex(int edge, int vertex) const { return Other(edgeVertices_[edge], vertex); }
    int GetOtherEdgeFace(int edge, int face) const { return Other(edgeFaces_[edge], face); }
    bool IsBoundaryEdge(int edge) const { return Holds(edgeFaces_[edge], -1); }

    /// The edge between two vertices.
    int GetVertexEdge(int vertexA, int vertexB) const;

    bool AreEdgesSharingVertex(int edgeA, int edgeB) const { return Meet(edgeVertices_[edgeA], edgeVertices_[edgeB]); }

    /// The outside of the mesh counts as a face, so this is true for any two boundary edges.
    bool AreEdgesOnSameFace(int edgeA, int edgeB) const { return Meet(edgeFaces_[edgeA], edgeFaces_[edgeB]); }

    /// The first edge of the face that does not touch `edge`.
    int GetOppositeQuadEdge(int edge, int face) const;

    /// The first edge at the vertex that shares no face with `edge`: among quads, the one that goes straight on.
    int GetAdjacentEdge(int edge, int vertex) const;

    /// The edge from each corner to the next; -1 where the two are the same vertex.
    const std::vector<int>& GetFaceClockwiseEdges(int face) const { return faceClockwiseEdges_[face]; }

    /// Writes the first `count` vertices around a face, or nothing when `count` is below 3.
    void GetFaceClockwiseVertices(int face, int count, int* out) const;

    /// Writes the first `count` vertices along a chain of edges, or nothing when `count` is below 3.
    void GetFaceClockwiseVertices(Span<const int> edges, int count, int* out) const;

    /// Appends the fan of triangles of every face of 3 to 99 corners, and to `triangleFaces`, when given, the face of
    /// each triangle and its place in the fan.
    void GetFaceClockwiseTriangles(std::vector<Vector3i>& triangles, std::vector<IndexPair>* triangleFaces) const;

    /// The ends of an edge in the order in which the face passes them. `reverseSecondHalf` turns round the edges of
    /// the second half of the face, so that opposite edges of a quad point the same way.
    IndexPair GetOrderedEdgeVertices(int edge, int face, bool reverseSecondHalf) const;

    /// Adds to `faces` those that have any, or with `allVerticesRequired` all, of their vertices in `vertices`.
    void ConvertVertexToFaceIndices(const std::set<int>& vertices, bool allVerticesRequired,
                                    std::set<int>& faces) const;

private:
    static int Other(const IndexPair& pair, int index) { return pair.first == index ? pair.second : pair.first; }
    static bool Holds(const IndexPair& pair, int index) { return pair.first == index || pair.second == index; }
    static bool Meet(const IndexPair& a, const IndexPair& b) { return Holds(a, b.first) || Holds(a, b.second); }

    bool AddFace(int face, Span<const int> corners);
    int AddEdgeVertices(int vertexA, int vertexB);
    bool AssociateFaceWithEdge(int edge, int face);

    const PolygonMesh* baseMesh_ = nullptr;
    std::vector<IndexSet> faceVertices_;
    std::vector<IndexSet> faceEdges_;
    std::vector<std::vector<int>> faceClockwiseEdges_;
    std::vector<IndexPair> edgeVertices_;
    std::vector<IndexPair> edgeFaces_;
    std::vector<IndexSet> vertexFaces_;
    std::vector<IndexSet> vertexEdges_;
};

}  // namespace Quorvel::Geometry
