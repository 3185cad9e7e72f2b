/*
 * Turns the roots that a hair stores, on polygons or already on triangles, into one triangle root
 * per strand. Polygon roots are first evaluated to points in one batch; each point is then
 * projected onto the triangles of its own polygon.
 */
#include "Plumara/Private/Generators/Roots/TriangleRoots.h"

#include "Geometry/Native/PolygonMeshBase.h"
#include "Geometry/Native/TriangleDistance.h"
#include "Plumara/Private/Generators/ListArray.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {

MeshSurfacePosition GetNearestPosition(const IPolygonMeshSA& mesh, int polygon, const Vector3f& point) {
    // A polygon without triangles returns this unchanged.
    MeshSurfacePosition nearest{NoRootFace, {1, 0, 0}};
    float nearestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < mesh.GetPolygonTriangleCount(polygon); ++i) {
        int triangle = 0;
        mesh.GetPolygonTriangleIndices(polygon, i, 1, &triangle);
        // If no distance compares as less, as with a NaN point, the result is still the first
        // triangle, at its first corner.
        if (i == 0) nearest.faceIndex = triangle;

        const auto [a, b, c] = mesh.GetTriangleVertices(triangle);
        Vector2f st;
        const float distance = Geometry::GetDistanceToTriangleSquared(point, a, b, c, &st);
        if (!(distance < nearestDistance)) continue;
        // The first corner gets what s and t leave: s = 0.25 and t = 0.5 give (0.25, 0.25, 0.5).
        nearest = {triangle, {1 - st.x() - st.y(), st.x(), st.y()}};
        nearestDistance = distance;
    }
    return nearest;
}

Core::Array<MeshSurfacePosition> GetRootsOnTriangles(const IHair& hair, const IPolygonMeshSA& mesh) {
    const Span<const SurfacePosition> onPolygons = hair.ReadSurfaceDependencies2();
    if (onPolygons.empty()) {
        const Span<const MeshSurfacePosition> stored = hair.ReadSurfaceDependencies();
        Core::Array<MeshSurfacePosition> roots(stored.begin(), stored.end());
        // Pads a short list with rootless entries and cuts a long one to the strand count.
        roots.resize(hair.GetStrandCount(), {NoRootFace, {}});
        return roots;
    }

    Core::Array<Vector3f> points(onPolygons.size());
    Geometry::PolygonMeshBase::From(mesh).GetVertices(onPolygons, points.data());
    return Tabulate(hair.GetStrandCount(), [&](int strand) {
        const SurfacePosition root = strand < onPolygons.size() ? onPolygons[strand] : SurfacePosition{NoRootFace, {}};
        // Tested before the range check, which reads the face index as a polygon's.
        if (IsRootedOnStrand(root)) return MakeRootOnStrand(root.faceIndex, GetPositionOnBaseStrand(root));
        if (root.faceIndex < 0 || root.faceIndex >= mesh.GetPolygonCount()) return MeshSurfacePosition{NoRootFace, {}};
        return GetNearestPosition(mesh, root.faceIndex, points[strand]);
    });
}

}  // namespace Quorvel::Plumara
