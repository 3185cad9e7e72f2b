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

float GetSegmentNear(int segment) {
    return segment == 0 ? RootClearance : 0.0f;
}

/// The largest coordinate of a point and of a triangle's corners.
float GetFarthestWithCorners(const Vector3f& point, Span<const Vector3f> vertices,
                             Span<const Geometry::Vector3i> triangles, unsigned triangle) {
    float farthest = GetFarthestCoordinate(point);
    if (triangle < static_cast<unsigned>(triangles.size()))
        for (int corner = 0; corner < 3; ++corner)
            farthest = std::max(farthest, GetFarthestCoordinate(vertices[triangles[triangle][corner]]));
    return farthest;
}

/// Whether a triangle met from its front lies across the way from `origin`: beyond the rounding of its plane, where
/// the surface that the origin lies on is not.
bool IsFrontAcross(const Vector3f& origin, const Vector3f& direction, const Vector3f& corner,
                   const Vector3f& outwardNormal, float rounding) {
    return Dot(outwardNormal, direction) < 0 &&
           std::abs(Dot(origin - corner, outwardNormal)) > rounding * outwardNormal.length();
}

}  // namespace

/// The triangles that a ray meets along a stretch so short that their order along it is rounding's: a sheet and its
/// copy wound the other way, the top and bottom of a box thinner than rounding, two triangles that share the edge or
/// corner that the ray passes through. A filter turns down every hit, so that one cast visits them all, and what is
/// kept of them does not depend on the order of the visits, which is another one when the scene is scaled.
struct CollisionRays::CoincidentHits {
    /// First, as the filter reaches the rest through it.
    RTCIntersectContext context;
    Vector3f origin, direction;
    Span<const Vector3f> vertices;
    Span<const Geometry::Vector3i> triangles;
    /// Hits this near the origin, or within their own triangle's rounding of it, are passed over: the surface that
    /// the origin lies on.
    float originRounding = 0;

    /// Whether some triangle is met from its front, and some from behind; and whether one met from its front lies
    /// across the way, beyond the rounding of its plane from the origin.
    bool entered = false, left = false, isFrontAcross = false;
    /// The triangle that a segment turns away from: one met from its front where there is one, which the segment goes
    /// into; of those, the lowest index.
    unsigned chosen = RTC_INVALID_GEOMETRY_ID;
    bool isChosenFront = false;
    Vector3f chosenNormal;

    void Add(unsigned triangle, float t, const Vector3f& outwardNormal) {
        const float distance = t * direction.length(),
                    rounding = GetRoundingReach(GetFarthestWithCorners(origin, vertices, triangles, triangle));
        if (!(distance > originRounding) && !(distance > rounding)) return;
        const bool isFront = Dot(outwardNormal, direction) < 0;
        (isFront ? entered : left) = true;
        if (triangle < static_cast<unsigned>(triangles.size()) &&
            IsFrontAcross(origin, direction, vertices[triangles[triangle][0]], outwardNormal, rounding))
            isFrontAcross = true;
        if (chosen == RTC_INVALID_GEOMETRY_ID || (isFront && !isChosenFront) ||
            (isFront == isChosenFront && triangle < chosen)) {
            chosen = triangle;
            isChosenFront = isFront;
            chosenNormal = outwardNormal;
        }
    }

    /// Takes in the hits of a cast and turns them down, so that the cast goes on.
    static void Gather(const RTCFilterFunctionNArguments* arguments) {
        auto* hits = reinterpret_cast<CoincidentHits*>(arguments->context);
        for (unsigned i = 0; i < arguments->N; ++i) {
            if (!arguments->valid[i]) continue;
            const Vector3f normal(RTCHitN_Ng_x(arguments->hit, arguments->N, i),
                                  RTCHitN_Ng_y(arguments->hit, arguments->N, i),
                                  RTCHitN_Ng_z(arguments->hit, arguments->N, i));
            hits->Add(RTCHitN_primID(arguments->hit, arguments->N, i), RTCRayN_tfar(arguments->ray, arguments->N, i),
                      normal);
            arguments->valid[i] = 0;
        }
    }
};

CollisionRays::CoincidentHits CollisionRays::GatherHits(const Vector3f& origin, const Vector3f& direction,
                                                        float originRounding, float tNear, float tFar) const {
    CoincidentHits hits;
    rtcInitIntersectContext(&hits.context);
    hits.context.filter = CoincidentHits::Gather;
    hits.origin = origin;
    hits.direction = direction;
    hits.vertices = vertices_;
    hits.triangles = triangles_;
    hits.originRounding = originRounding;
    const RTCRay ray = MakeRay(origin, direction, tNear, tFar);
    if (!Geometry::IsWithinRayReach(ray)) return hits;
    RTCRayHit rayHit{};
    rayHit.ray = ray;
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &hits.context, &rayHit);
    return hits;
}

CollisionRays::CollisionRays(const CollisionScene& scene)
    : scene_(scene.GetScene()), vertices_(scene.GetVertices()), triangles_(scene.GetTriangles()) {
    float farthest = 0;
    for (const Vector3f& vertex : vertices_) farthest = std::max(farthest, GetFarthestCoordinate(vertex));
    sceneRounding_ = GetRoundingReach(farthest);
}

float CollisionRays::GetHitRounding(const RTCRayHit& rayHit, const Vector3f& origin) const {
    return GetRoundingReach(GetFarthestWithCorners(origin, vertices_, triangles_, rayHit.hit.primID));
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
    const Vector3f direction = end - start;
    const std::optional<RTCRayHit> rayHit =
        FindFirstTriangle(start, direction, tNear > 0, GetClearedNear(start, end, tNear), 1);
    if (!rayHit) return std::nullopt;
    // Of the triangles met within rounding of the first, the way to turn is told by the same one at any size.
    const float t = rayHit->ray.tfar, past = GetDistancePast(t, GetHitRounding(*rayHit, start) / direction.length());
    const CoincidentHits hits =
        GatherHits(start, direction, -std::numeric_limits<float>::infinity(), t, std::min(past, 1.0f));
    if (hits.chosen == RTC_INVALID_GEOMETRY_ID) return GetInwardNormal(*rayHit);
    return -hits.chosenNormal;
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
        if (IsFrontAcross(start, direction, corner, normal, rounding)) return t;
        // The triangles met within rounding of this one come in rounding's order, another one at another size: a sheet
        // and its copy wound the other way face the ray whichever of them it meets first.
        tNear = GetDistancePast(t, rounding);
        if (GatherHits(start, direction, -std::numeric_limits<float>::infinity(), t, std::min(tNear, reach))
                .isFrontAcross)
            return t;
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
        // The triangles met before the ray moves on are one surface, crossed once, and not at all where one of them
        // is met from the front and another from behind, as a sheet and its copy wound the other way are. A triangle
        // met within its own rounding of the point is the surface that the point lies on.
        const float distance = rayHit->ray.tfar, past = GetDistancePast(distance, step);
        const CoincidentHits hits = GatherHits(point, direction, rounding, distance, std::nextafter(past, -Infinity));
        count += int(hits.entered) - int(hits.left);
        tNear = past;
    }
    return count;
}

std::optional<CollisionRays::SegmentHit> CollisionRays::FindFirstHit(Span<const Vector3f> points) const {
    for (int segment = 0; segment + 1 < points.size(); ++segment)
        if (const auto normal = FindInwardNormal(points[segment], points[segment + 1], GetSegmentNear(segment)))
            return SegmentHit{segment, *normal};
    return std::nullopt;
}

bool CollisionRays::IsAnyBlocked(Span<const Vector3f> points, int first, int last) const {
    for (int segment = first; segment <= last && segment + 1 < points.size(); ++segment)
        if (IsBlocked(points[segment], points[segment + 1], GetSegmentNear(segment))) return true;
    return false;
}

}  // namespace Quorvel::Plumara
