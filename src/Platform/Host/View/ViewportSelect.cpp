#include "Platform/Host/View/ViewportSelect.h"

#include <algorithm>
#include <limits>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Modeling/Results.h"
#include "Platform/Host/Modeling/TriangleHit.h"

namespace {

constexpr double Nothing = std::numeric_limits<double>::infinity();

/// The camera-space z of the nearest polygon of a mesh that shows at a pixel.
double FindNearestZ(const BaseDraw& view, const PolygonObject& mesh, double x, double y) {
    const Vector from = view.SC({x, y, 0}), along = view.SC({x, y, 1}) - from;
    const Matrix cameraToMesh = mesh.GetMg().GetInverse() * view.GetMg();
    const Vector origin = cameraToMesh * from, direction = cameraToMesh.TransformVector(along);
    const double near = view.GetNearDistance();
    const std::span<const Vector> points = mesh.GetPointR();

    double nearest = Nothing;
    for (const CPolygon& p : mesh.GetPolygonR()) {
        if (!Host::HasValidCorners(p, mesh.GetPointCount())) continue;
        for (int corner = 2; corner < p.GetCornerCount(); ++corner) {
            const auto hit =
                Host::IntersectPlane(origin, direction, points[p.a], points[p[corner - 1]], points[p[corner]]);
            if (!hit || !hit->IsInside()) continue;
            if (const double z = from.z + along.z * hit->t; z >= near) nearest = std::min(nearest, z);
        }
    }
    return nearest;
}

double FindNearestZ(const BaseDraw& view, BaseObject& object, int x, int y, int reach) {
    double nearest = Nothing;
    Host::ForEachResult(object, [&](PointObject& result) {
        const auto* mesh = result.As<PolygonObject>();
        for (int dy = -reach; mesh && dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                nearest = std::min(nearest, FindNearestZ(view, *mesh, double(x) + dx, double(y) + dy));
    });
    return nearest;
}

}  // namespace

bool ViewportSelect::PickObject(const BaseDraw* view, BaseDocument* doc, int x, int y, int radius, C4DObjectList* list,
                                Matrix4d* projection) {
    if (!view || !doc || !list) return false;
    const Matrix4d m = view->GetViewMatrix(DRAW_GET_VIEWMATRIX_PROJECTION);
    if (projection) *projection = m;

    list->entries.clear();
    for (BaseObject* object : doc->GetAllObjects()) {
        if (!object->IsVisible(false)) continue;
        double z = FindNearestZ(*view, *object, x, y, 0);
        if (z == Nothing && radius > 1) z = FindNearestZ(*view, *object, x, y, radius - 1);
        if (z != Nothing)
            list->entries.push_back({object, std::min((m.v2.z * z + m.v3.z) / (m.v2.w * z + m.v3.w), 1.0)});
    }
    std::ranges::stable_sort(list->entries, {}, &C4DObjectList::Entry::z);
    return !list->entries.empty();
}
