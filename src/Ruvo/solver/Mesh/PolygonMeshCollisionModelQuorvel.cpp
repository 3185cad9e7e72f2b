#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelQuorvel.h"

#include <cmath>
#include <stdexcept>

namespace Quorvel::Ruvo {

auto PolygonMeshCollisionModelQuorvel::Distance(const Vector3r& point, Real /*radius*/) const -> MeshCollisionData {
    if (!distanceData_) return {};
    MeshCollisionData result;
    std::size_t face = 0;
    // The nearest face, not one within a fixed tolerance of it: that would be another face at another size.
    constexpr Geometry::SphereTree::DistancePrecision Exact{.maxRelativeError = 0, .maxAbsoluteError = 0};
    result.distance = distanceData_->GetMeshDistance(point, Exact, result.point, face);
    result.faceIndex = static_cast<int>(face);

    // For a NaN point, or when no face has an area, the tree names face 0 at an infinite distance.
    return std::isfinite(result.distance) ? result : MeshCollisionData();
}

auto PolygonMeshCollisionModelQuorvel::Intersect(const Vector3r&, const Vector3r&, Real) const -> MeshCollisionData {
    throw std::runtime_error("Not implemented");
}

bool PolygonMeshCollisionModelQuorvel::Build(Span<const Vector3r> vertices, Span<const unsigned> indices) {
    const unsigned faceCount = indices.size() / 3;
    QV_REQUIRE(faceCount > 0u);

    auto mesh = std::make_unique<Geometry::SphereTree::Mesh>();
    mesh->vertices.assign(vertices.begin(), vertices.end());
    mesh->faces.reserve(faceCount);
    for (int i = 0; i + 2 < indices.size(); i += 3) mesh->faces.push_back({indices[i], indices[i + 1], indices[i + 2]});
    distanceData_ = DistanceData::CreateDistanceData(*mesh);
    mesh_ = std::move(mesh);
    return true;
}

}  // namespace Quorvel::Ruvo
