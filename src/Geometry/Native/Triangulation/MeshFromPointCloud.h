#pragma once

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Geometry/Native/PointDistanceMesh.h"
#include "Geometry/Native/Triangulation/SimplexFace.h"

namespace Quorvel::Geometry {

/// A triangle of a surface, and the weights of its corners at a point of it.
struct NearestFaceInfo {
    std::array<int, 3> pointIndices{};
    std::array<float, 3> weights{};
};

/// A triangle surface through unordered points, chosen among the faces of their Delaunay tetrahedra.
/// It views the points and never changes, so any number of threads may query it.
class MeshFromPointCloud {
public:
    using Face = std::array<unsigned, 3>;
    /// For each point, the indices of its neighbours, ascending.
    using AdjacencyLists = std::vector<std::vector<int>>;
    using TriangleSet = std::unordered_set<TriangleKey, HashArrayInt3>;
    class SurfaceBuilder;

    /// How the faces are chosen from which a surface grows.
    enum CreationMethod : int {
        /// The smallest face at each point's shortest edge.
        NearestNeighbourFaces = 0,
        /// The faces whose points are also neighbours in one another's tangent planes. Needs normals.
        FilteredNeighbourhoodFaces = 1
    };

    /// Null when the points carry no surface. Points in a plane give its triangles and points in convex position their
    /// hull; otherwise a surface is grown, with at most two faces on an edge and no consistent winding.
    ///
    /// As `MeshFromPointCloud` the result views `points`, which must outlive it unchanged.
    /// As `OwningMeshFromPointCloud` a result that is not null takes them over.
    template <class T = MeshFromPointCloud>
    static std::shared_ptr<T> TryCreate(std::vector<Vector3f>& points, Span<const Vector3f> normals,
                                        CreationMethod method);

    /// Throws when there are no faces.
    MeshFromPointCloud(Span<const Vector3f> points, std::vector<Face> faces);
    MeshFromPointCloud(const MeshFromPointCloud&) = delete;
    MeshFromPointCloud& operator=(const MeshFromPointCloud&) = delete;

    Span<const Vector3f> GetPoints() const { return points_; }
    const std::vector<Face>& GetFaces() const { return faces_; }

    /// The face nearest to `point`, and the weights of its nearest point, which are the same for the cloud at any size.
    /// A face without area gives its nearest corner.
    NearestFaceInfo GetNearestFaceInfo(const Vector3f& point, float* distance = nullptr) const;

    /// Gives the faces of the convex hull, if every distinct point lies on it.
    static bool TryGetConvexHullFaces(int pointCount, int duplicateCount, Span<const Simplex> simplices,
                                      std::vector<Face>& faces);

    /// The other finite faces around an edge in turning order, after the edge's own face if `includeEdge` is set.
    static std::vector<SimplexFaceEdge> GetAdjacentFaceEdges(const SimplexFaceEdge& edge, bool includeEdge);

    /// Any face can: what a surface refuses depends on the faces that it has already.
    static bool CanBeSurfaceFace(const SimplexFace&) { return true; }

    /// For each point the smallest face at its shortest edge; no face for a point that is in no tetrahedron.
    static std::vector<SimplexFace> FindNearestNeighbourMinSizeFaces(Span<const Simplex> simplices,
                                                                     Span<const Vector3f> points,
                                                                     Span<const int> duplicates);

    // The steps of `FilteredNeighbourhoodFaces`, in their order.

    /// The edges of the tetrahedra.
    static AdjacencyLists GetAllPointsAdjacentPointIndices(Span<const Simplex> simplices, int pointCount);
    /// Applies `GetFilteredAdjacentPointIndices` to every point.
    static void FilterAdjacentPointIndices(AdjacencyLists& lists, Span<const Vector3f> points,
                                           Span<const Vector3f> normals);
    /// Keeps the neighbours that name the point in turn.
    static void FilterNonBidirectedAdjacentPointIndices(AdjacencyLists& lists);
    /// Every three points that are neighbours of one another.
    static TriangleSet GetAllTrianglesPointIndicesSet(const AdjacencyLists& lists);
    /// Those of the triangles that are faces of the tetrahedra, by the length of their longest edge.
    static std::vector<SimplexFace> GetSizeSortedFacesFromTriangles(Span<const Simplex> simplices,
                                                                    Span<const Vector3f> points,
                                                                    const TriangleSet& triangles);

private:
    Span<const Vector3f> points_;
    std::vector<Face> faces_;
    PointDistanceMesh distanceMesh_;
};

/// A surface that keeps its points alive.
class OwningMeshFromPointCloud : public MeshFromPointCloud {
public:
    OwningMeshFromPointCloud(std::vector<Vector3f>&& points, std::vector<Face> faces)
        : MeshFromPointCloud(points, std::move(faces)), ownedPoints_(std::move(points)) {}

private:
    std::vector<Vector3f> ownedPoints_;
};

/// Those of a point's neighbours that stay so in the Delaunay triangulation of them all laid flat on its tangent plane.
/// One that lies straight along the normal has no place there and is dropped.
std::vector<int> GetFilteredAdjacentPointIndices(int pointIndex, Span<const int> neighbors, Span<const Vector3f> points,
                                                 Span<const Vector3f> normals);

}  // namespace Quorvel::Geometry
