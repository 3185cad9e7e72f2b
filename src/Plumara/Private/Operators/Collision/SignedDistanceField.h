#pragma once

#include <array>
#include <memory>
#include <optional>

#include "Geometry/Native/TriangleDistance.h"
#include "Plumara/Private/Operators/Collision/CollisionScene.h"

namespace Quorvel::Plumara {

/// How far a point is outside some meshes, which need not be closed. The side is told by the pseudonormal of the
/// closest face, edge or vertex (Baerentzen and Aanaes, 2005), which is right at sharp edges and corners too. A point
/// that lies in the plane across that pseudonormal, within rounding, is outside: beside an open border it is behind no
/// face, and rounding alone would pick its side.
class SignedDistanceField {
public:
    struct Sample {
        /// Negative inside.
        float distance;
        int triangle;
        /// The way out, of unit length.
        Vector3f normal;
    };

    explicit SignedDistanceField(Span<const PolygonMeshWithTransform> meshes);

    /// The triangles, with Embree's tree of them for rays along the way out.
    const CollisionScene& GetScene() const { return scene_; }

    /// Nothing when there is no triangle with an area, or the point is not finite. Any number of threads may ask.
    /// `nearbyTriangle`, when it is one, only speeds the search: the nearer it is, the fewer triangles are tried.
    std::optional<Sample> GetSample(const Vector3f& point, int nearbyTriangle = -1) const;

    /// The same as `GetSample`, bit for bit, by trying every triangle in turn: slow, and the measure of the search.
    std::optional<Sample> GetSampleByTryingEveryTriangle(const Vector3f& point) const;

private:
    using Vector3d = Geometry::Vector3d;

    struct Closest;

    std::optional<Sample> GetSample(Closest closest) const;
    void ComputeEdgeNormals();
    void BuildClusters();
    Vector3d GetPseudonormal(int triangle, const Vector3d& weights) const;
    /// The same for a triangle without area, whose weights tell only which end of it is the closest, if any.
    Vector3d GetFlatPseudonormal(int triangle, const Vector3d& weights, double tolerance) const;

    /// A disc in the plane of a triangle that holds it. The normal is zero for a triangle without an area.
    struct Bound {
        Vector3d centre;
        Vector3d normal;
        double radius;
    };

    /// Some neighbouring triangles in a cylinder that holds them. Far from a curved surface a sphere around the point
    /// touches a great many boxes of triangles, but the flat cylinders of few.
    struct Cluster {
        Vector3d centre;
        /// Of unit length: the cylinder's axis.
        Vector3d normal;
        double radius, halfHeight;
        /// Into `clusteredTriangles_`; for a group, into `clusters_`.
        int first, end;
    };

    /// The cylinder of some triangles, without its range.
    Cluster GetCylinder(Span<const int> triangles) const;

    CollisionScene scene_;
    /// For each vertex, the lowest one of its mesh at the same place, which stands for it in pseudonormals.
    std::vector<int> weldedVertices_;
    std::vector<std::array<Vector3d, 3>> corners_;
    /// For each triangle, the largest coordinate of its corners as floats, without its sign; and the largest of all.
    std::vector<float> cornerFarthest_;
    float farthestCorner_ = 0;
    std::vector<Geometry::TriangleDistanceTerms<double>> distanceTerms_;
    std::vector<Bound> bounds_;
    std::vector<Vector3d> faceNormals_;
    /// For each face normal, how far rounding of its triangle's corners may turn it: a float step of its corners along
    /// its two sides from the first corner, over its area; 0 for one without.
    std::vector<double> normalRounding_;
    std::vector<Vector3d> vertexNormals_;
    /// For each triangle, at the edge opposite each corner.
    std::vector<std::array<Vector3d, 3>> edgeNormals_;
    /// The most triangles in a cluster and in a group of clusters: groups keep the tree small, and clusters keep few
    /// triangles tried.
    static constexpr int ClusterSize = 16, GroupSize = 128;
    std::vector<Cluster> clusters_, groups_;
    std::vector<int> clusteredTriangles_;
    /// The bounds of `clusteredTriangles_`, in that order, so that a cluster's are read in one go.
    std::vector<Bound> clusteredBounds_;
    /// One user geometry whose primitives are the groups, in their boxes.
    std::shared_ptr<RTCSceneTy> clusterScene_;
};

}  // namespace Quorvel::Plumara
