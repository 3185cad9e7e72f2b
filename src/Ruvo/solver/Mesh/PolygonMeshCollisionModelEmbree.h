#pragma once

#include <memory>

#include "Ruvo/solver/Mesh/PolygonMeshCollisionModel.h"

struct RTCSceneTy;

namespace Quorvel::Ruvo {

/// Follows a motion by casting rays with Embree.
class PolygonMeshCollisionModelEmbree final : public PolygonMeshCollisionModel {
public:
    /// Rays give no closest point: throws `std::runtime_error`.
    MeshCollisionData Distance(const Vector3r& point, Real radius) const override;

    /// The distance is counted from `end`. A point that moves inside the mesh, out of reach of the face ahead, hits the
    /// face behind it instead.
    MeshCollisionData Intersect(const Vector3r& start, const Vector3r& end, Real radius) const override;

    /// False, and empty, when Embree fails.
    bool Build(Span<const Vector3r> vertices, Span<const unsigned> indices) override;

private:
    /// The first face along a ray, with the distance counted from `origin`.
    MeshCollisionData CastRay(const Vector3r& origin, const Vector3r& direction) const;

    std::shared_ptr<RTCSceneTy> scene_;
};

}  // namespace Quorvel::Ruvo
