#pragma once

// The geometry library's types that the engine uses without qualification.

#include "Geometry/Native/Box.h"
#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/SurfacePosition.h"

namespace Quorvel::Geometry {
class IPolygonMeshSA;
}

namespace Quorvel::Plumara {

using Geometry::Box3f;
using Geometry::IPolygonMeshSA;
using Geometry::Matrix3f;
using Geometry::MeshSurfacePosition;
using Geometry::SurfacePosition;
using Geometry::Vector2f;
using Geometry::Vector3f;
using Geometry::Xform3f;

}  // namespace Quorvel::Plumara
