#pragma once

#include "Geometry/Native/ProximityModel.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModel.h"

namespace Quorvel::Ruvo {

/// Answers by proximity queries between the mesh and one triangle, which stands for the point or for its motion.
class PolygonMeshCollisionModelPQP final : public PolygonMeshCollisionModel {
public:
    /// Within 1 % and a tenth of the radius.
    MeshCollisionData Distance(const Vector3r& point, Real radius) const override;

    /// Gives only `isHit` and a face that is hit, not necessarily the first.
    MeshCollisionData Intersect(const Vector3r& start, const Vector3r& end, Real radius) const override;

    /// False, and empty, when there is no triangle.
    bool Build(Span<const Vector3r> vertices, Span<const unsigned> indices) override;

private:
    Geometry::ProximityModel model_;
};

}  // namespace Quorvel::Ruvo
