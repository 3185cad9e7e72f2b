/*
 * Turns both queries into tests of one triangle against a proximity model: a point becomes a
 * triangle with three equal corners, and a motion becomes one laid along its path. Build fills the
 * model that both read. A query that finds nothing leaves the face index at -1, which tells it
 * from a true distance of 0.
 */
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelPQP.h"

#include <vector>

#include "NativeTools/Log.h"

namespace Quorvel::Ruvo {
namespace {

constexpr auto InPlace = Geometry::Xform3f::Identity();

Geometry::ProximityModel MakeTriangle(const Vector3r& a, const Vector3r& b, const Vector3r& c) {
    Geometry::ProximityModel triangle;
    triangle.Build({a, b, c}, {0, 1, 2});
    return triangle;
}

}  // namespace

auto PolygonMeshCollisionModelPQP::Distance(const Vector3r& point, Real radius) const -> MeshCollisionData {
    constexpr Real RelativeError = 0.01f;
    MeshCollisionData result;
    const auto nearest =
        model_.GetSeparation(InPlace, MakeTriangle(point, point, point), InPlace, RelativeError, radius / 10);
    if (!nearest) {
        QV_LOG_WARNING("Could not calculate particle-mesh distance");
        return result;
    }
    result.point = nearest->points[0];
    result.faceIndex = nearest->triangles[0];
    result.distance = nearest->distance;
    return result;
}

auto PolygonMeshCollisionModelPQP::Intersect(const Vector3r& start, const Vector3r& end, Real radius) const
    -> MeshCollisionData {
    MeshCollisionData result;
    if (model_.IsEmpty()) {
        QV_LOG_WARNING("Could not compute continuous mesh collision test");
        return result;
    }
    // Without motion there is no direction to normalize, so Z stands in.
    const Vector3r ahead =
        radius * (Geometry::Distance(end, start) == 0 ? Vector3r(0, 0, 1) : (end - start).normalized());
    // Perpendicular to `ahead`, as x - z * x / z is 0: with a radius of 5, (3, 0, 4) gives (4, 0,
    // -3).
    const Vector3r aside =
        radius * (ahead.z() != 0 ? Vector3r(1, 0, -ahead.x() / ahead.z()) : Vector3r(0, 0, 1)).normalized();
    // The edge from `start` to `end + ahead` holds the whole path.
    if (const auto contact = model_.FindContact(InPlace, MakeTriangle(end + ahead, start, end + aside), InPlace)) {
        result.faceIndex = (*contact)[0];
        result.isHit = true;
    }
    return result;
}

bool PolygonMeshCollisionModelPQP::Build(Span<const Vector3r> vertices, Span<const unsigned> indices) {
    return model_.Build(vertices, std::vector<int>(indices.begin(), indices.end()));
}

}  // namespace Quorvel::Ruvo
