#pragma once

#include <array>
#include <limits>
#include <vector>

namespace Quorvel::Ruvo {

/// The triangles of a mesh, with the edges that they share. Copies of a point, as welded, are one vertex for the edges
/// and the winding: faces that meet at a seam share their edge there.
class IndexedFaceMesh {
public:
    static constexpr unsigned NoFace = std::numeric_limits<unsigned>::max();

    struct Edge {
        std::array<unsigned, 2> faces;     ///< The first two that have it; the second is `NoFace` on a border.
        std::array<unsigned, 2> vertices;  ///< Welded.

        /// The face across the edge, or `NoFace`.
        unsigned GetOtherFace(unsigned face) const { return faces[0] == face ? faces[1] : faces[0]; }
    };

    IndexedFaceMesh() = default;

    /// From three vertex indices a face. `welded` gives each vertex the one that stands for its copies, or is empty
    /// where every point is written once.
    explicit IndexedFaceMesh(std::vector<unsigned> indices, std::vector<unsigned> welded = {});

    int GetFaceCount() const { return static_cast<int>(indices_.size() / 3); }
    const std::vector<unsigned>& GetIndices() const { return indices_; }
    const std::vector<unsigned>& GetWeldedVertices() const { return welded_; }

    /// In the order in which the faces first name them, those of collapsed faces last.
    const std::vector<Edge>& GetEdges() const { return edges_; }

    /// The vertex at a corner, from 0 to 2.
    unsigned GetVertex(int face, int corner) const { return indices_[3 * std::size_t(face) + corner]; }

    /// The edge from a corner to the next.
    const Edge& GetEdge(int face, int corner) const { return edges_[faceEdges_[3 * std::size_t(face) + corner]]; }

    /// True when no edge is a border.
    bool isClosed() const { return isClosed_; }

    /// The vertex that stands for the copies of the one at a corner.
    unsigned GetWeldedVertex(int face, int corner) const {
        const unsigned vertex = GetVertex(face, corner);
        return welded_.empty() ? vertex : welded_[vertex];
    }

    /// True when the face's corners are copies of fewer than three points, though it names three: it has no edges of
    /// its own, and lies along those of the faces about it.
    bool IsCollapsed(int face) const;

    /// 1 when the face runs from welded vertex `a` straight to `b`, -1 when it has both otherwise, and 0 when it lacks
    /// one.
    int GetFaceEdgeSign(int face, unsigned a, unsigned b) const;

    /// True when every inner edge runs in opposite directions in its two faces.
    bool AreNormalsOneSided() const;

    /// The faces to flip so that each agrees with its neighbours of lower index, ascending.
    /// A face whose neighbours contradict each other may log an error and stay as it is.
    std::vector<int> GetFacesWithInvertedNormals() const;

private:
    /// -1 when two faces run along an edge in opposite directions, as they should.
    int CompareWinding(const Edge& edge, unsigned face, unsigned other) const;

    bool ShouldFlip(int face, const std::vector<bool>& flipped) const;

    std::vector<unsigned> indices_;
    std::vector<unsigned> welded_;
    std::vector<unsigned> faceEdges_;
    std::vector<Edge> edges_;
    bool isClosed_ = true;
};

}  // namespace Quorvel::Ruvo
