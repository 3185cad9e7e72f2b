#pragma once

#include <optional>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

struct RTCSceneTy;
struct RTCRayHit;

namespace Quorvel::Plumara {

class CollisionScene;

/// Single rays through a committed scene of collision triangles. Any number of threads may cast them.
class CollisionRays {
public:
    /// Casts through the scene's tree, which must have been built; the scene outlives the rays.
    explicit CollisionRays(const CollisionScene& scene);

    /// Whether the segment from `start` to `end` meets a triangle, from `tNear` of its length on. A test that starts
    /// clear of `start` (`tNear` above 0) passes over a triangle met within the rounding of `start` and of the
    /// triangle's corners, so that a root is not blocked by the surface that it stands on.
    bool IsBlocked(const Vector3f& start, const Vector3f& end, float tNear) const;

    /// The normal, of a triangle's length, of the nearest triangle that the segment meets. It faces the side that a
    /// triangle's corners turn clockwise about: into a closed mesh that is wound the usual way. Of triangles met
    /// within rounding of the nearest, whose order is rounding's, it is that of one met from the front where there is
    /// one, then of the lowest index, at any size alike. It starts as a test of `IsBlocked` does.
    std::optional<Vector3f> FindInwardNormal(const Vector3f& start, const Vector3f& end, float tNear) const;

    /// How far from `start` the ray in `direction`, of unit length, first meets the front of a triangle within `reach`,
    /// passing over one met within the rounding of `start` and of its corners, the surface that the start lies on, one
    /// in whose plane `start` lies within that rounding, which the ray only skims, and one met from behind, which the
    /// ray leaves through; but not where the front of another lies within rounding of such a one along the ray, as a
    /// sheet and its copy wound the other way do, whichever of them the ray meets first.
    std::optional<float> FindClearDistance(const Vector3f& start, const Vector3f& direction, float reach) const;

    /// Triangles entered less those left along the ray from `point` in `direction`, of unit length, from `clearance`
    /// past `point` and as far past each triangle met: a length, so that a strand and its copy at another size count
    /// alike, but never less than the rounding of the coordinates. A triangle met within the rounding of the point and
    /// of its corners is the surface that the point lies on, and is not counted. The triangles met before the ray
    /// moves on count once, and not at all where some are entered and some left, as faces that coincide facing
    /// opposite ways are. Negative when the point is inside a closed mesh.
    int CountCrossings(const Vector3f& point, const Vector3f& direction, float clearance) const;

    /// The first segment of a polyline that meets a triangle, with that triangle's inward normal. A root may stand on a
    /// surface, so the root segment's test starts a little way from it; every other segment's test starts at its first
    /// point, where the last one's ends, so that a surface that the polyline passes through next to one of its points
    /// meets one test or the other.
    struct SegmentHit {
        int segment;
        Vector3f inwardNormal;
    };
    std::optional<SegmentHit> FindFirstHit(Span<const Vector3f> points) const;

    /// Whether any segment of `points` from `first` to `last` (inclusive) meets a triangle, tested as `FindFirstHit`
    /// tests them.
    bool IsAnyBlocked(Span<const Vector3f> points, int first, int last) const;

private:
    struct CoincidentHits;

    /// What the triangles that the ray meets from `tNear` to `tFar` tell together, passing over those within
    /// `originRounding` of `origin` and within their own rounding of it.
    CoincidentHits GatherHits(const Vector3f& origin, const Vector3f& direction, float originRounding, float tNear,
                              float tFar) const;

    /// How far a hit may lie from `origin` and be only rounding: a few float steps of the largest coordinate of the
    /// origin and of the triangle met.
    float GetHitRounding(const RTCRayHit& rayHit, const Vector3f& origin) const;
    /// The largest that `GetHitRounding` can be for any triangle.
    float GetRoundingBound(const Vector3f& origin) const;

    /// The first triangle that the ray meets from `tNear` to `tFar`. A ray that starts clear of `start` passes over a
    /// triangle met within their rounding: the surface that the start lies on.
    std::optional<RTCRayHit> FindFirstTriangle(const Vector3f& start, const Vector3f& direction, bool isClear,
                                               float tNear, float tFar) const;

    RTCSceneTy* scene_;
    Span<const Vector3f> vertices_;
    Span<const Geometry::Vector3i> triangles_;
    /// The rounding of the scene's farthest coordinate: no triangle's is larger.
    float sceneRounding_ = 0;
};

}  // namespace Quorvel::Plumara
