/*
 * Builds one of two searches over a set of points and answers which of them influence a query
 * point. The mesh overload of Validate turns surface positions into points and normals and passes
 * them to the other overload, which builds a surface or a nearest-point finder. GetClosest uses
 * whichever exists, so a Validate must have succeeded first.
 */
#include "Plumara/Private/Strands/Searches/SpatialPointInterpolator.h"

#include "Geometry/Native/PolygonMeshBase.h"
#include "Geometry/Native/Triangulation/MeshFromPointCloud.h"

namespace Quorvel::Plumara {
namespace {

constexpr float NegligibleWeight = 1e-5f;
constexpr float FullWeight = 0.99999f;

}  // namespace

bool SpatialPointInterpolator::Validate(std::vector<Vector3f>& points, Span<const Vector3f> normals,
                                        std::vector<bool>& isPointEmpty) {
    if (IsValid()) return true;
    if (!QV_VERIFY(points.size() == isPointEmpty.size()) || points.empty()) return false;

    using Surface = Geometry::OwningMeshFromPointCloud;
    // Fewer than three points span no triangle, so they go to the nearest-point finder even under
    // Barycentric.
    if (method_ != Method::NearestPoint && points.size() > 2) {
        // The surface gets a copy, because the points themselves are still needed below when
        // TryCreate yields nothing.
        std::vector<Vector3f> surfacePoints = points;
        // Normals take part in this choice only when there is one for each point.
        const auto creation = normals.size() == std::ssize(points) ? Surface::CreationMethod::FilteredNeighbourhoodFaces
                                                                   : Surface::CreationMethod::NearestNeighbourFaces;
        pointCloudMesh_ = Surface::TryCreate<Surface>(surfacePoints, normals, creation);
    }
    if (!pointCloudMesh_)
        nearestNeighbourFinder_ = std::make_shared<Geometry::OwningNearestNeighborFinderCommon<3>>(std::move(points));
    points.clear();
    isPointEmpty_ = std::exchange(isPointEmpty, {});
    return true;
}

bool SpatialPointInterpolator::Validate(Span<const MeshSurfacePosition> surfacePositions, const IPolygonMeshSA* mesh,
                                        std::vector<bool>& isPointEmpty, bool useTextureSpace) {
    if (IsValid()) return true;
    if (!QV_VERIFY_AS(surfacePositions.size() == std::ssize(isPointEmpty),
                      "size_t( surfacePositions.size() ) == size_t( isPointEmpty.size() )"))
        return false;
    if (!mesh || (useTextureSpace && !mesh->HasTextureChannel(0))) return false;

    const auto& surface = Geometry::PolygonMeshBase::From(*mesh);
    std::vector<Vector3f> points = useTextureSpace ? surface.GetTextureCoordinates(surfacePositions, 0, false)
                                                   : surface.GetVertices(surfacePositions, false);
    // Empty lists pass the size check above and are turned down in this call.
    return Validate(points, surface.GetVertexNormals(surfacePositions, false), isPointEmpty);
}

bool SpatialPointInterpolator::GetClosest(const Vector3f& point, GuideDependency& dependency) const {
    if (!QV_VERIFY_AS(IsValid(), "nearestNeighbourFinder_")) return false;

    dependency = GuideDependency::FromList({});
    if (pointCloudMesh_) {
        const auto face = pointCloudMesh_->GetNearestFaceInfo(point, nullptr);
        for (int slot = 0; slot < GuideDependency::SlotCount; ++slot) {
            // Slots keep their corner's place, so gaps can come first: weights 0, 0.3 and 0.7
            // leave slot 0 at NoGuide and fill slots 1 and 2. The kept weights are not rescaled.
            if (face.weights[slot] <= NegligibleWeight) continue;
            dependency.guideIndices[slot] = face.pointIndices[slot];
            dependency.guideWeights[slot] = face.weights[slot];
            if (face.weights[slot] >= FullWeight) break;
        }
    } else {
        dependency.guideIndices[0] = static_cast<int>(nearestNeighbourFinder_->FindClosestSettlingTies(point));
        dependency.guideWeights[0] = 1;
    }
    // A corner skipped for its tiny weight is not tested, so its flag cannot fail the query. The
    // dependency stays filled in even when the result is false.
    return std::ranges::none_of(dependency.guideIndices,
                                [&](int index) { return index != GuideDependency::NoGuide && isPointEmpty_[index]; });
}

}  // namespace Quorvel::Plumara
