/*
 * Copies triangles into an Embree scene and follows a point's motion through them with one or two
 * ray casts. Build must succeed first, as without a scene CastRay finds nothing. Intersect looks
 * ahead and, only when it starts behind a face that stays out of reach, looks back. CastRay counts
 * distances from the ray's origin; Intersect turns them into distances from the end of the motion.
 */
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelEmbree.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "Geometry/Native/RayReach.h"

namespace Quorvel::Ruvo {
namespace {

/// One for the process, made on first use; null when that fails.
RTCDevice GetDevice() {
    static const std::unique_ptr<RTCDeviceTy, decltype(&rtcReleaseDevice)> device(rtcNewDevice(nullptr),
                                                                                  rtcReleaseDevice);
    return device.get();
}

/// Gives a geometry a buffer of triples, `width` elements each.
template <class T>
void FillBuffer(RTCGeometry geometry, RTCBufferType type, RTCFormat format, Span<const T> elements, int width) {
    // An incomplete last entry is left out: 7 indices at a width of 3 give 2 triangles, and 6 are
    // copied.
    const int count = elements.size() / width;
    void* buffer = rtcSetNewGeometryBuffer(geometry, type, 0, format, width * sizeof(T), count);
    if (buffer) std::copy_n(elements.data(), count * width, static_cast<T*>(buffer));
}

}  // namespace

auto PolygonMeshCollisionModelEmbree::Distance(const Vector3r&, Real) const -> MeshCollisionData {
    throw std::runtime_error("Not implemented");
}

auto PolygonMeshCollisionModelEmbree::Intersect(const Vector3r& start, const Vector3r& end, Real radius) const
    -> MeshCollisionData {
    const Real length = Geometry::Distance(end, start);
    const Vector3r direction = NormalizedOrZero(end - start);
    MeshCollisionData ahead = CastRay(start, direction);
    if (ahead.faceIndex < 0) return {};
    // With a length of 2, a radius of 1 and a face 5 ahead, 3 >= 5 fails, and the distance from
    // `end` becomes 3. It is negative when the face lies before `end`.
    ahead.isHit = length + radius >= ahead.distance;
    ahead.isBehindFace = Dot(direction, ahead.normal) >= 0;
    ahead.distance -= length;
    if (ahead.isHit || !ahead.isBehindFace) return ahead;

    MeshCollisionData behind = CastRay(start, -direction);
    if (behind.faceIndex < 0) return {};
    behind.isHit = behind.isBehindFace = true;
    // The face lies on the far side of `start`, so `end` is farther from it by the whole motion.
    behind.distance += length;
    return behind;
}

auto PolygonMeshCollisionModelEmbree::CastRay(const Vector3r& origin, const Vector3r& direction) const
    -> MeshCollisionData {
    if (!scene_ || !origin.IsFinite() || !direction.IsFinite()) return {};
    RTCRayHit query{};
    query.ray.org_x = origin.x(), query.ray.org_y = origin.y(), query.ray.org_z = origin.z();
    query.ray.dir_x = direction.x(), query.ray.dir_y = direction.y(), query.ray.dir_z = direction.z();
    query.ray.tfar = std::numeric_limits<float>::infinity();
    query.ray.mask = ~0u;
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    if (!Geometry::IsWithinRayReach(query.ray)) return {};
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    rtcIntersect1(scene_.get(), &context, &query);
    if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) return {};

    const RTCHit& hit = query.hit;
    // A direction of unit length makes `tfar`, which Embree shortens to the hit, a distance.
    return {.point = origin + direction * query.ray.tfar,
            .barycentric = {hit.u, hit.v, 1 - hit.u - hit.v},
            .normal = {hit.Ng_x, hit.Ng_y, hit.Ng_z},
            .distance = query.ray.tfar,
            .faceIndex = static_cast<int>(hit.primID)};
}

bool PolygonMeshCollisionModelEmbree::Build(Span<const Vector3r> vertices, Span<const unsigned> indices) {
    // Dropped first, so that a failure below leaves no old mesh to query.
    scene_.reset();
    const RTCDevice device = GetDevice();
    if (!device) return false;

    std::shared_ptr<RTCSceneTy> scene(rtcNewScene(device), rtcReleaseScene);
    const RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    FillBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, RTC_FORMAT_FLOAT3, vertices, 1);
    FillBuffer(geometry, RTC_BUFFER_TYPE_INDEX, RTC_FORMAT_UINT3, indices, 3);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene.get(), geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene.get());
    // Embree keeps the first error until it is read, so one check covers the calls above.
    if (rtcGetDeviceError(device) != RTC_ERROR_NONE) return false;
    scene_ = std::move(scene);
    return true;
}

}  // namespace Quorvel::Ruvo
