#pragma once

#include <memory>
#include <vector>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/GuideLists.h"

namespace Quorvel::Geometry {
class OwningMeshFromPointCloud;
}

namespace Quorvel::Plumara {

/// Tells which of a set of points, such as guide roots, influence any other point, and by how much.
/// Once it is valid, any number of threads may ask. Copies share what was built.
class SpatialPointInterpolator {
public:
    enum class Method {
        /// The nearest point alone.
        NearestPoint,
        /// The corners of the nearest triangle of a surface through the points, where they span one.
        Barycentric,
    };

    explicit SpatialPointInterpolator(Method method = Method::NearestPoint) : method_(method) {}

    /// Also invalidates.
    void SetMethod(Method method) { *this = SpatialPointInterpolator(method); }
    void Invalidate() { SetMethod(method_); }
    bool IsValid() const { return pointCloudMesh_ || nearestNeighbourFinder_; }

    /// Builds the search unless it is valid, and then takes both vectors over. False when they are empty or unequal.
    bool Validate(std::vector<Vector3f>& points, Span<const Vector3f> normals, std::vector<bool>& isPointEmpty);

    /// The same for points on a mesh, by their positions or by their coordinates in its first texture channel.
    bool Validate(Span<const MeshSurfacePosition> surfacePositions, const IPolygonMeshSA* mesh,
                  std::vector<bool>& isPointEmpty, bool useTextureSpace);

    /// Any of the three slots may be `NoGuide`. False when one of the points found was flagged as empty.
    bool GetClosest(const Vector3f& point, GuideDependency& dependency) const;

private:
    Method method_;
    std::shared_ptr<const Geometry::OwningMeshFromPointCloud> pointCloudMesh_;
    std::shared_ptr<const Geometry::OwningNearestNeighborFinderCommon<3>> nearestNeighbourFinder_;
    std::vector<bool> isPointEmpty_;
};

}  // namespace Quorvel::Plumara
