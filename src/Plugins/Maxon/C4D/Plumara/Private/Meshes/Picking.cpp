/*
 * Casts pixels of a viewport onto meshes and planes, and converts strands from the world into the
 * frame of a mesh's face. The mesh queries work in the space of the mesh's object: the view's
 * points go through the inverse of its matrix, and positions come back through the matrix itself.
 * The two shorter overloads of `GetMeshIntersection` build on the one that fills a
 * `GeRayColResult`, so the setup of the ray exists once. The plane query stays in world space.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"

#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/GeometricUtilities.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/HostMath.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// A parallel view shows what lies behind its camera too, so its rays start this far in front of the screen.
constexpr double ParallelViewDepth = 200000;
// Reaches from the start of a parallel view's ray to the same distance on the other side of the
// screen, 400000 units in all. Perspective rays, which start at depth 0, get the same length.
constexpr double RayLength = 2 * ParallelViewDepth;
constexpr double PlaneSearchDepth = 10000;

}  // namespace

// Only `hitpos` is brought into world space; the other fields of the result stay as the collider
// gave them, in the space of the mesh's object.
bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         GeRayColResult& result) {
    if (!view || !mesh) return false;
    if (!mesh->GetPolygon()) {
        PlPrintf("GetMeshIntersection() Distribution mesh has no object");
        return false;
    }
    GeRayCollider* collider = mesh->GetRayCollider();
    if (!collider) {
        PlPrintf("GetMeshIntersection() Could not initialize ray collider");
        return false;
    }

    const Matrix meshToWorld = mesh->GetMatrix(doc), worldToMesh = meshToWorld.GetInverse();
    const auto atDepth = [&](double depth) { return worldToMesh * view->SW({x, y, depth}); };
    const bool isPerspective = view->GetParameterData(BASEDRAW_DATA_PROJECTION).GetInt32() == Pperspective;
    const Vector start = atDepth(isPerspective ? 0 : ParallelViewDepth);
    const Vector ahead = atDepth(isPerspective ? 1 : -ParallelViewDepth);
    // The length holds in the world, so that the scale of the mesh's object does not shorten the ray.
    const Vector direction = (ahead - start).GetNormalized();
    // `direction` has length 1 in the mesh's space, so its transformed length is the scale along
    // the ray. An object scaled by 2 gets 400000 / 2 = 200000 of its own units.
    const double length = RayLength / meshToWorld.TransformVector(direction).GetLength();
    if (!collider->Intersect(start, direction, length) || !collider->GetNearestIntersection(&result)) return false;
    result.hitpos = meshToWorld * result.hitpos;
    return true;
}

bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         Vector& position) {
    GeRayColResult hit;
    if (!GetMeshIntersection(doc, view, mesh, x, y, hit)) return false;
    position = hit.hitpos;
    return true;
}

bool GetMeshIntersection(const BaseDocument* doc, const BaseDraw* view, TriangleMeshAccess* mesh, double x, double y,
                         int& triangle, Vector& weights, bool fallback) {
    GeRayColResult hit;
    if (!GetMeshIntersection(doc, view, mesh, x, y, hit)) {
        // Taken after any failure of the cast, not just a miss, so the view and the mesh are
        // tested again before use.
        return fallback && view && mesh &&
               mesh->GetClosestPoint(mesh->GetMatrix(doc).GetInverse() * view->SW({x, y, 0}), weights, triangle);
    }
    // The host counts the corners of a quad's second triangle from c; ours start at a.
    const bool isSecond = hit.tri_id <= 0;
    const Vector& hostWeights = hit.barrycoords;
    // The flag serves as the index of the triangle within the polygon, 0 or 1.
    triangle = mesh->GetPolygonTriangleIndex(hit.face_id, isSecond);
    // Host weights that begin with 0.2 and 0.3 become (0.5, 0.2, 0.3) in a second triangle: corner
    // a comes first and gets what the other two leave of 1.
    weights = isSecond ? Vector(1 - hostWeights.x - hostWeights.y, hostWeights.x, hostWeights.y) : hostWeights;
    return true;
}

bool GetPlaneIntersection(const BaseDraw* view, double x, double y, const Matrix& planeMatrix, const Vector& planePoint,
                          const Vector& planeNormal, Vector& point) {
    if (!view) return false;
    const auto atDepth = [&](double depth) { return GetCommonValue(view->SW({x, y, depth})); };
    // Just the rotation is applied, since a normal must not be moved by the matrix's offset.
    // `planePoint` is already in the world and is used as it is.
    const Geometry::Vector3f normal = GetCommonValue(GetRotationMatrix(planeMatrix) * planeNormal);
    Geometry::Vector3f hit;
    // The search is a segment from depth 0 to depth 10000, so a plane farther away counts as no
    // hit.
    if (GetSegmentPlaneIntersection(atDepth(0), atDepth(PlaneSearchDepth), GetCommonValue(planePoint), normal, &hit) !=
        SegmentCrossesPlane)
        return false;
    point = GetHostValue(hit);
    return true;
}

bool GetFaceAndDirectionFromWorldCoordinates(const BaseDocument* doc, TriangleMeshAccess* mesh, const Vector& root,
                                             const Vector& tip, int& triangle, Vector& weights,
                                             Geometry::Vector3f& direction) {
    if (!mesh) return false;
    const Matrix worldToMesh = mesh->GetMatrix(doc).GetInverse();
    // Both ends are transformed before they are subtracted, which cancels the offset of the matrix
    // and leaves a pure direction with its length in the mesh's space.
    const Vector origin = worldToMesh * root, strand = worldToMesh * tip - origin;
    if (!mesh->GetClosestPoint(origin, weights, triangle)) return false;

    const Vector normal = mesh->GetTriangleNormal(triangle);
    // The double cross product removes the part along the normal, and the scaling restores the
    // length lost with it. With normal (0, 0, 1) and strand (3, 0, 4) it yields (3, 0, 0), which
    // becomes (5, 0, 0).
    const Vector tangent = Cross(Cross(normal, strand), normal).GetNormalized() * strand.GetLength();
    const Geometry::Xform3f faceToMesh =
        Quorvel::Plumara::GetFaceToObjectTransform(PolygonMeshC4D(mesh), triangle, GetCommonValue(weights));
    // Transformed as a vector, so that the position of the face's frame does not enter the
    // direction.
    direction = TransformVector(Inverse(faceToMesh), GetCommonValue(tangent));
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
