#pragma once

#include <memory>

#include "Geometry/Native/SphereTree/IDistanceData.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModel.h"

namespace Quorvel::Ruvo {

/// The model that solver meshes use: distances by the sphere tree, whatever the radius.
class PolygonMeshCollisionModelQuorvel final : public PolygonMeshCollisionModel {
public:
    MeshCollisionData Distance(const Vector3r& point, Real radius) const override;

    /// The tree cannot follow a motion: throws `std::runtime_error`.
    MeshCollisionData Intersect(const Vector3r& start, const Vector3r& end, Real radius) const override;

    /// Throws `std::logic_error`, and stays as it was, when there is no triangle.
    bool Build(Span<const Vector3r> vertices, Span<const unsigned> indices) override;

private:
    using DistanceData = Geometry::SphereTree::IDistanceData<Geometry::SphereTree::Mesh>;

    std::unique_ptr<Geometry::SphereTree::Mesh> mesh_;
    std::shared_ptr<DistanceData> distanceData_;
};

}  // namespace Quorvel::Ruvo
