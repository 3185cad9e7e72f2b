#pragma once

#include <optional>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

struct RTCSceneTy;

namespace Quorvel::Plumara {

/// Single rays through a committed scene of collision triangles. Any number of threads may cast them.
class CollisionRays {
public:
    explicit CollisionRays(RTCSceneTy* scene) : scene_(scene) {}

    /// Whether the segment from `start` to `end` meets a triangle, from `tNear` of its length on. A test that starts
    /// clear of `start` (`tNear` above 0) starts past its rounding too, so that a root is not blocked by its surface.
    bool IsBlocked(const Vector3f& start, const Vector3f& end, float tNear) const;

    /// The normal, of a triangle's length, of the nearest triangle that the segment meets. It faces the side that a
    /// triangle's corners turn clockwise about: into a closed mesh that is wound the usual way. It starts as a test of
    /// `IsBlocked` does.
    std::optional<Vector3f> FindInwardNormal(const Vector3f& start, const Vector3f& end, float tNear) const;

    /// Triangles entered less those left along the ray from `point` in `direction`, of unit length, from `clearance`
    /// past `point` and as far past each triangle met: a length, so that a strand and its copy at another size count
    /// alike, but never less than the rounding of the point's coordinates. Negative when the point is inside a closed
    /// mesh.
    int CountCrossings(const Vector3f& point, const Vector3f& direction, float clearance) const;

    /// Where the tests of a polyline's segments start. A root may stand on a surface, so the root segment's test
    /// always starts a little way from it; the others start there too, or at their first point.
    enum class Clearance { EverySegment, RootSegment };

    /// The first segment of a polyline that meets a triangle, with that triangle's inward normal.
    struct SegmentHit {
        int segment;
        Vector3f inwardNormal;
    };
    std::optional<SegmentHit> FindFirstHit(Span<const Vector3f> points, Clearance clearance) const;

    /// Whether any segment of `points` from `first` to `last` (inclusive) meets a triangle.
    bool IsAnyBlocked(Span<const Vector3f> points, int first, int last, Clearance clearance) const;

private:
    RTCSceneTy* scene_;
};

}  // namespace Quorvel::Plumara
