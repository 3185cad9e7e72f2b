#pragma once

// What lies under a pixel (x, y) of a viewport. On failure the results stay as they were.

#include "Platform/Host/Forward.h"
#include "Platform/Host/Modeling/GeRayCollider.h"
#include "Platform/Host/Values/Matrix.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The nearest hit on a mesh, with its position in world space.
bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         GeRayColResult& result);
bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         Vector& position);

/// The same as a triangle and the weights of its corners. With `fallback`, a miss gives the point of the mesh that is
/// closest to the pixel at depth 0.
bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         int& triangle, Vector& weights, bool fallback);

/// The hit on the plane through a world point whose normal is turned by `planeMatrix`.
bool GetPlaneIntersection(const BaseDraw* view, double x, double y, const Matrix& planeMatrix, const Vector& planePoint,
                          const Vector& planeNormal, Vector& point);

/// Where on a mesh a strand with this root and tip in the world stands, and its direction in the frame of that place:
/// laid into the surface, at its full length.
bool GetFaceAndDirectionFromWorldCoordinates(const BaseDocument* doc, TriangleMeshAccess* mesh, const Vector& root,
                                             const Vector& tip, int& triangle, Vector& weights,
                                             Geometry::Vector3f& direction);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
