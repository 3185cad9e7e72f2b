#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A borrowed mesh that hair collides with.
struct PolygonMeshWithTransform {
    const IPolygonMeshSA* mesh = nullptr;
    /// From the mesh's space to the hair's object space.
    Xform3f transform = Xform3f::Identity();
};

}  // namespace Quorvel::Plumara
