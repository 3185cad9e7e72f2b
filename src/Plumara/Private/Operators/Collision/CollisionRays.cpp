#include "Plumara/Private/Operators/Collision/CollisionRays.h"

#include <embree3/rtcore.h>

#include <cmath>
#include <limits>

#include "Geometry/Native/RayReach.h"
#include "Plumara/Private/Operators/Collision/CollisionScene.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// Contact of a strand's root with the surface that it stands on is no collision: a share of the root segment.
constexpr float RootClearance = 1e-4f;

RTCRay MakeRay(const Vector3f& origin, const Vector3f& direction, float tNear, float tFar) {
    RTCRay ray{};
    ray.org_x = origin.x();
    ray.org_y = origin.y();
    ray.org_z = origin.z();
    ray.dir_x = direction.x();
    ray.dir_y = direction.y();
    ray.dir_z = direction.z();
    ray.tnear = tNear;
    ray.tfar = tFar;
    ray.mask = std::numeric_limits<unsigned>::max();
    return ray;
}

std::optional<RTCRayHit> Intersect(RTCScene scene, const RTCRay& ray) {
    if (!Geometry::IsWithinRayReach(ray)) return std::nullopt;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rayHit{};
    rayHit.ray = ray;
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rayHit);
    if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID) return std::nullopt;
    return rayHit;
}

/// Embree reports (v1 - v0) x (v2 - v0), which faces out of a mesh wound the usual way.
Vector3f GetInwardNormal(const RTCRayHit& rayHit) {
    return -Vector3f(rayHit.hit.Ng_x, rayHit.hit.Ng_y, rayHit.hit.Ng_z);
}

/// How far along a ray the surface that its origin lies on may still be met: a few float steps of the largest
/// coordinate of the origin and of the triangle met. A clearance any smaller would let the surface under a root count
/// as a collision, or as the way out of a mesh.
float GetRoundingReach(float farthestCoordinate) {
    constexpr float RoundingSteps = 8;
    return GetRoundingAt(farthestCoordinate, RoundingSteps);
}
float GetRoundingReach(const Vector3f& point) {
    return GetRoundingReach(GetFarthestCoordinate(point));
}

/// Where along a segment its test starts when it starts clear of its first point: `tNear` of its length, or past the
/// rounding of that point where this is farther.
float GetClearedNear(const Vector3f& start, const Vector3f& end, float tNear) {
    if (!(tNear > 0)) return tNear;
    // Mostly the share is the farther, and the length is not needed.
    const float reach = GetRoundingReach(start), lengthSquared = (end - start).lengthSquared();
    if (!(reach * reach > tNear * tNear * lengthSquared)) return tNear;
    const float length = std::sqrt(lengthSquared);
    return length > 0 ? std::max(tNear, reach / length) : tNear;
}

/// Far from the origin a fixed step is lost in rounding, and the same triangle would be met again; without a step the
/// ray still moves on.
float GetDistancePast(float distance, float step) {
    const float past = std::max(distance + step, distance * (1 + 8 * std::numeric_limits<float>::epsilon()));
    return past > distance ? past : std::nextafter(distance, std::numeric_limits<float>::infinity());
}

float GetSegmentNear(int segment, CollisionRays::Clearance clearance) {
    return segment == 0 || clearance == CollisionRays::Clearance::EverySegment ? RootClearance : 0.0f;
}

}  // namespace

CollisionRays::CollisionRays(const CollisionScene& scene)
    : scene_(scene.GetScene()), vertices_(scene.GetVertices()), triangles_(scene.GetTriangles()) {
    float farthest = 0;
    for (const Vector3f& vertex : vertices_) farthest = std::max(farthest, GetFarthestCoordinate(vertex));
    sceneRounding_ = GetRoundingReach(farthest);
}

float CollisionRays::GetHitRounding(const RTCRayHit& rayHit, const Vector3f& origin) const {
    float farthest = GetFarthestCoordinate(origin);
    const unsigned triangle = rayHit.hit.primID;
    if (triangle < static_cast<unsigned>(triangles_.size()))
        for (int corner = 0; corner < 3; ++corner)
            farthest = std::max(farthest, GetFarthestCoordinate(vertices_[triangles_[triangle][corner]]));
    return GetRoundingReach(farthest);
}

float CollisionRays::GetRoundingBound(const Vector3f& origin) const {
    return std::max(sceneRounding_, GetRoundingReach(origin));
}

std::optional<RTCRayHit> CollisionRays::FindFirstTriangle(const Vector3f& start, const Vector3f& direction,
                                                          bool isClear, float tNear, float tFar) const {
    while (const std::optional<RTCRayHit> rayHit = Intersect(scene_, MakeRay(start, direction, tNear, tFar))) {
        if (!isClear) return rayHit;
        // Compared squared, as the length is mostly not needed.
        const float t = rayHit->ray.tfar, distanceSquared = t * t * direction.lengthSquared();
        const float bound = GetRoundingBound(start);
        if (!(distanceSquared <= bound * bound)) return rayHit;
        const float reach = GetHitRounding(*rayHit, start);
        if (!(distanceSquared <= reach * reach)) return rayHit;
        tNear = GetDistancePast(t, reach / direction.length());
    }
    return std::nullopt;
}

bool CollisionRays::IsBlocked(const Vector3f& start, const Vector3f& end, float tNear) const {
    const Vector3f direction = end - start;
    const float near = GetClearedNear(start, end, tNear);
    const auto isOccluded = [&](float from, float to) {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray = MakeRay(start, direction, from, to);
        if (!Geometry::IsWithinRayReach(ray)) return false;
        rtcOccluded1(scene_, &context, &ray);
        return ray.tfar < 0;
    };
    if (!(tNear > 0)) return isOccluded(near, 1);
    // Past the rounding of every triangle any triangle blocks the segment; before it only one met beyond its own.
    // Compared squared, as the length is mostly not needed.
    const float bound = GetRoundingBound(start), lengthSquared = direction.lengthSquared();
    if (!(bound * bound > near * near * lengthSquared)) return isOccluded(near, 1);
    const float past = bound / std::sqrt(lengthSquared);
    if (past < 1 && isOccluded(past, 1)) return true;
    return FindFirstTriangle(start, direction, true, near, std::min(past, 1.0f)).has_value();
}

std::optional<Vector3f> CollisionRays::FindInwardNormal(const Vector3f& start, const Vector3f& end, float tNear) const {
    const std::optional<RTCRayHit> rayHit =
        FindFirstTriangle(start, end - start, tNear > 0, GetClearedNear(start, end, tNear), 1);
    if (!rayHit) return std::nullopt;
    return GetInwardNormal(*rayHit);
}

std::optional<float> CollisionRays::FindClearDistance(const Vector3f& start, const Vector3f& direction,
                                                      float reach) const {
    float tNear = 0;
    while (const std::optional<RTCRayHit> rayHit = FindFirstTriangle(start, direction, true, tNear, reach)) {
        // A ray that skims the surface that it starts from meets the triangles in its plane only as rounding lets it.
        // A triangle that the ray leaves through, met from behind, has the ray inside it until then: no surface across.
        const float t = rayHit->ray.tfar, rounding = GetHitRounding(*rayHit, start);
        const Vector3f normal(rayHit->hit.Ng_x, rayHit->hit.Ng_y, rayHit->hit.Ng_z);
        const Vector3f& corner = vertices_[triangles_[rayHit->hit.primID][0]];
        if (Dot(normal, direction) < 0 && std::abs(Dot(start - corner, normal)) > rounding * normal.length()) return t;
        tNear = GetDistancePast(t, rounding);
    }
    return std::nullopt;
}

int CollisionRays::CountCrossings(const Vector3f& point, const Vector3f& direction, float clearance) const {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const float share = std::isfinite(clearance) && clearance > 0 ? clearance : 0.0f;
    // Triangles closer together than the rounding of their coordinates are one surface.
    const float rounding = GetRoundingBound(point), step = std::max(share, rounding);
    int count = 0;
    float tNear = std::max(share, GetRoundingReach(point));
    while (const std::optional<RTCRayHit> rayHit = Intersect(scene_, MakeRay(point, direction, tNear, Infinity))) {
        // A triangle met within its own rounding of the point is the surface that the point lies on.
        const float distance = rayHit->ray.tfar;
        if (distance > rounding || distance > GetHitRounding(*rayHit, point))
            count += Dot(GetInwardNormal(*rayHit), direction) > 0 ? 1 : -1;
        tNear = GetDistancePast(distance, step);
    }
    return count;
}

std::optional<CollisionRays::SegmentHit> CollisionRays::FindFirstHit(Span<const Vector3f> points,
                                                                     Clearance clearance) const {
    for (int segment = 0; segment + 1 < points.size(); ++segment)
        if (const auto normal =
                FindInwardNormal(points[segment], points[segment + 1], GetSegmentNear(segment, clearance)))
            return SegmentHit{segment, *normal};
    return std::nullopt;
}

bool CollisionRays::IsAnyBlocked(Span<const Vector3f> points, int first, int last, Clearance clearance) const {
    for (int segment = first; segment <= last && segment + 1 < points.size(); ++segment)
        if (IsBlocked(points[segment], points[segment + 1], GetSegmentNear(segment, clearance))) return true;
    return false;
}

}  // namespace Quorvel::Plumara
