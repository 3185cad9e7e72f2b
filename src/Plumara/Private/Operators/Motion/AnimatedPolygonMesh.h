#pragma once

#include "Geometry/Native/PolygonMesh.h"

namespace Quorvel::Plumara {

/// A mesh of the scene that a simulation follows.
struct AnimatedPolygonMesh final : Geometry::PolygonMesh {
    /// What can change from frame to frame. Scripts see the numbers.
    enum Animation : int { Static = 0, TransformAnimated = 1, GeometryAnimated = 2 };

    /// From the mesh's space to the world's.
    Geometry::Xform3f transform = Geometry::Xform3f::Identity();
    Animation animation = Static;
};

}  // namespace Quorvel::Plumara
