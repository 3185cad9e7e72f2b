#pragma once

#include "Core/Array.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

class IHair;

/// The point of a polygon's triangles that is nearest to `point`; of equally near ones, that of the first triangle.
MeshSurfacePosition GetNearestPosition(const IPolygonMeshSA& mesh, int polygon, const Vector3f& point);

/// Every strand's root in terms of triangles, whichever form the hair stores. A strand without one has `NoRootFace`.
Core::Array<MeshSurfacePosition> GetRootsOnTriangles(const IHair& hair, const IPolygonMeshSA& mesh);

}  // namespace Quorvel::Plumara
