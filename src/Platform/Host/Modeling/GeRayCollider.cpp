/*
 * Casts rays at a copied mesh in two stages: Embree picks the nearest triangle in single
 * precision, then `Intersect` works out distance, position and weights from the mesh's own points.
 * `Init` has to accept a polygon object before a ray can hit, and it builds the copy again only
 * when the object's identity or dirty count differs, or when forced. Both `Init` and `Intersect`
 * clear the stored hit first, so `GetNearestIntersection` never returns one from an earlier ray.
 */
#include "Platform/Host/Modeling/GeRayCollider.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <array>

#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Modeling/TriangleHit.h"

namespace {

using Triangle = std::array<unsigned, 3>;

/// Embree takes no coordinates much beyond this.
constexpr double LargestCoordinate = 1e17;

// Created on the first call and shared by all colliders until the program ends.
RTCDevice GetDevice() {
    static const std::unique_ptr<RTCDeviceTy, void (*)(RTCDevice)> device(rtcNewDevice(nullptr), rtcReleaseDevice);
    return device.get();
}

// A NaN coordinate makes the comparison false, so such a point counts as out of range too.
bool IsInRange(const Vector& point) {
    return point.GetLength() < LargestCoordinate;
}

}  // namespace

struct GeRayCollider::Mesh {
    explicit Mesh(const PolygonObject& object);

    /// The nearest triangle along a unit direction, found in single precision.
    std::optional<unsigned> FindTriangle(const Vector& origin, const Vector& direction, double length) const;

    std::uint64_t guid;
    unsigned dirty;
    std::vector<Vector> points;
    std::vector<Triangle> triangles;
    /// The `tri_id` of each triangle.
    std::vector<int> ids;
    /// A sphere around the points. The search works relative to its centre, where single precision is at its best.
    Vector center;
    double radius = 0;
    std::unique_ptr<RTCSceneTy, void (*)(RTCScene)> scene{rtcNewScene(GetDevice()), rtcReleaseScene};
};

GeRayCollider::Mesh::Mesh(const PolygonObject& object)
    : guid(object.GetGUID()),
      dirty(object.GetDirty(DIRTYFLAGS::DATA)),
      points(object.GetPointR().begin(), object.GetPointR().end()) {
    for (int i = 0; i < object.GetPolygonCount(); ++i) {
        const CPolygon& p = object.GetPolygonR()[i];
        // A skipped polygon still uses up its number, so the ids keep matching the object's
        // polygon indices.
        if (!Host::HasValidCorners(p, object.GetPointCount())) continue;
        triangles.push_back({unsigned(p.a), unsigned(p.b), unsigned(p.c)});
        ids.push_back(i + 1);
        if (p.IsTriangle()) continue;
        triangles.push_back({unsigned(p.a), unsigned(p.c), unsigned(p.d)});
        // The sign tells the halves apart, and adding one gives polygon 0 a sign as well: a
        // quadrangle at index 4 yields ids 5 and -5.
        ids.push_back(-(i + 1));
    }
    for (const Vector& point : points)
        if (IsInRange(point)) center += point / double(points.size());
    // Needs the finished centre, hence a second loop over the points.
    for (const Vector& point : points)
        if (IsInRange(point)) radius = std::max(radius, (point - center).GetLength());

    if (!triangles.empty()) {
        RTCGeometry geometry = rtcNewGeometry(GetDevice(), RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<Vector32*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, sizeof(Vector32), points.size()));
        std::ranges::transform(points, vertices, [&](const Vector& point) { return Vector32(point - center); });
        auto* indices = static_cast<Triangle*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, sizeof(Triangle), triangles.size()));
        std::ranges::copy(triangles, indices);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene.get(), geometry);
        // The scene holds its own reference to the geometry since the attach, so this gives up
        // only the local one.
        rtcReleaseGeometry(geometry);
    }
    rtcSetSceneFlags(scene.get(), RTC_SCENE_FLAG_ROBUST);
    rtcCommitScene(scene.get());
}

std::optional<unsigned> GeRayCollider::Mesh::FindTriangle(const Vector& origin, const Vector& direction,
                                                          double length) const {
    // Moves the start close to the mesh to keep the single-precision numbers small. With the
    // centre 1000 ahead and a radius of 10, 980 is skipped; the sphere begins at 990 at the
    // earliest, so no triangle is jumped over.
    const double skipped = std::max(0.0, Dot(center - origin, direction) - 2 * radius);
    if (skipped > length) return std::nullopt;
    const Vector32 start(origin + direction * skipped - center), along(direction);

    RTCRayHit query{};
    query.ray.org_x = start.x, query.ray.org_y = start.y, query.ray.org_z = start.z;
    query.ray.dir_x = along.x, query.ray.dir_y = along.y, query.ray.dir_z = along.z;
    query.ray.tfar = float(std::min(length - skipped, LargestCoordinate));
    query.ray.mask = ~0u;
    // Embree writes the hit only when there is one, so this value surviving the call means a miss.
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect1(scene.get(), &context, &query);
    if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;
    // The scene has a single geometry, so this number indexes `triangles` and `ids` alike.
    return query.hit.primID;
}

GeRayCollider::GeRayCollider() = default;
GeRayCollider::~GeRayCollider() = default;

bool GeRayCollider::Init(const BaseObject* object, bool force) {
    const PolygonObject* polygons = object ? object->As<PolygonObject>() : nullptr;
    nearest_.reset();
    if (!polygons)
        mesh_.reset();
    else if (force || !mesh_ || mesh_->guid != object->GetGUID() || mesh_->dirty != object->GetDirty(DIRTYFLAGS::DATA))
        mesh_ = std::make_unique<Mesh>(*polygons);
    return polygons != nullptr;
}

bool GeRayCollider::Intersect(const Vector& origin, const Vector& direction, double length) {
    nearest_.reset();
    const Vector unit = direction.GetNormalized();
    // The negated comparisons also turn away NaN in the direction or length.
    if (!mesh_ || !IsInRange(origin) || !(unit.GetSquaredLength() > 0) || !(length >= 0)) return false;
    const std::optional<unsigned> index = mesh_->FindTriangle(origin, unit, length);
    if (!index) return false;

    const auto& [a, b, c] = mesh_->triangles[*index];
    const auto hit = Host::IntersectPlane(origin, unit, mesh_->points[a], mesh_->points[b], mesh_->points[c]);
    if (!hit) return false;
    const int id = mesh_->ids[*index];
    const Vector& w = hit->weights;
    // The second triangle is a, c, d, so its weights are rotated to the order c, d, a: (0.2, 0.3,
    // 0.5) is stored as (0.3, 0.5, 0.2).
    nearest_ = {std::abs(id) - 1, id, origin + unit * hit->t, hit->t, id > 0 ? w : Vector(w.y, w.z, w.x)};
    return true;
}

// Without a hit `result` stays untouched; it may be null when only the answer matters.
bool GeRayCollider::GetNearestIntersection(GeRayColResult* result) const {
    if (nearest_ && result) *result = *nearest_;
    return nearest_.has_value();
}
