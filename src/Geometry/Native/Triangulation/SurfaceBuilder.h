#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"

namespace Quorvel::Geometry {

/// Grows a surface over the faces of Delaunay tetrahedra. No edge gets a third face or a fold sharper than a right
/// angle.
class MeshFromPointCloud::SurfaceBuilder {
public:
    static constexpr int Unlimited = -1;

    explicit SurfaceBuilder(Span<const Vector3f> points) : points_(points), tie_(points) {}

    /// False if the face does not fit, or has been offered before.
    bool TryAddFace(const SimplexFace& face);

    /// Offers the best face across every open edge, then across the edges which that has opened, and so on.
    void Expand(int maxIterations);

    /// In the order in which they were accepted.
    const std::vector<SimplexFace>& GetFaces() const { return faces_; }

private:
    bool Fits(const SimplexFaceEdge& edge) const;
    /// The smallest face that may follow across the edge, and the flattest of equals; no edge if there is none.
    SimplexFaceEdge ChooseAdjacentFace(const SimplexFaceEdge& edge) const;

    Span<const Vector3f> points_;
    SizeTie tie_;
    std::vector<SimplexFace> faces_;
    TriangleSet triedFaces_;
    /// Each edge as seen from its first face and, if it has one, from its second.
    std::unordered_map<EdgeKey, std::pair<SimplexFaceEdge, SimplexFaceEdge>, HashArrayInt2> edgeFaces_;
};

}  // namespace Quorvel::Geometry
