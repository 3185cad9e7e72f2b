#pragma once

// The directions that frames along a strand look in. Header-only: the renderer's translator, which does not link the
// engine, turns its ribbons by them too.

#include <algorithm>
#include <cmath>
#include <limits>

#include "NativeTools/Assert.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The directions along a strand, each towards the next point; the last point continues the last segment. A segment
/// too short for a direction, as at a repeated point, takes that of the next segment that has one, or past the last
/// such the direction before it: the strand is framed as it is without the point. With no direction at all it looks
/// along Z. Short segments are rare, so `findsPast` unset only notes that there was one and gives Z.
template <bool findsPast>
class SegmentDirections {
public:
    /// A segment no longer than this share of the strand's reach from its root so far has no direction: a share, so
    /// that a strand and its copy at another size get the same frames.
    static constexpr float ShortestSegmentShare = 1e-6f;

    SegmentDirections(const Vector3f* points, int count) : points_(points), count_(count) {}

    /// For each point in turn, from the first.
    [[gnu::always_inline]] Vector3f Next() {
        if (count_ < 2) return ZAxis;
        const int segment = std::min(index_++, count_ - 2);
        const Vector3f& end = points_[segment + 1];
        // A point at infinity would leave every later segment too short for a direction.
        if (const float reach = DistanceSquared(end, points_[0]); reach < std::numeric_limits<float>::infinity())
            reachSquared_ = std::max(reachSquared_, reach);
        const Vector3f direction = end - points_[segment];
        const float lengthSquared = direction.lengthSquared();
        if (!(lengthSquared > ShortestSegmentShare * ShortestSegmentShare * reachSquared_)) {
            if constexpr (findsPast) return last_ = FindPast(segment);
            hadShort_ = true;
            return ZAxis;
        }
        // As `normalized` does, without measuring the length again.
        const Vector3f unit =
            std::isfinite(lengthSquared) ? direction * (1 / std::sqrt(lengthSquared)) : direction.normalized();
        if constexpr (findsPast) last_ = unit;
        return unit;
    }

    /// Whether a segment was too short for a direction, and given Z.
    bool HadShort() const { return hadShort_; }

private:
    static constexpr Vector3f ZAxis{0, 0, 1};

    /// The direction of the first segment past a short one that has a direction, measured as `Next` does, or else
    /// the direction given before.
    Vector3f FindPast(int segment) const {
        float reachSquared = reachSquared_;
        for (int next = segment + 1; next < count_ - 1; ++next) {
            const Vector3f& end = points_[next + 1];
            if (const float reach = DistanceSquared(end, points_[0]); reach < std::numeric_limits<float>::infinity())
                reachSquared = std::max(reachSquared, reach);
            const Vector3f direction = end - points_[next];
            const float lengthSquared = direction.lengthSquared();
            if (!(lengthSquared > ShortestSegmentShare * ShortestSegmentShare * reachSquared)) continue;
            return std::isfinite(lengthSquared) ? direction * (1 / std::sqrt(lengthSquared)) : direction.normalized();
        }
        return last_;
    }

    const Vector3f* points_;
    int count_;
    int index_ = 0;
    float reachSquared_ = 0;
    bool hadShort_ = false;
    Vector3f last_ = ZAxis;
};

/// The directions of `SegmentDirections`, one for each point, into `directions`; false, unless `findsPast`, where a
/// segment too short for a direction left them along Z.
template <bool findsPast>
bool FindSegmentDirections(Span<const Vector3f> points, Span<Vector3f> directions) {
    SegmentDirections<findsPast> segments(points.data(), points.size());
    for (Vector3f& direction : directions.first(points.size())) direction = segments.Next();
    return findsPast || !segments.HadShort();
}

/// The direction that the hair's frame at each point looks along, as `GetVertexToStrandTransforms` takes it: towards
/// the next point, or past a repeat of it. `directions` needs an entry for each point.
inline void GetFrameDirections(Span<const Vector3f> points, Span<Vector3f> directions) {
    QV_REQUIRE_ARGUMENT(directions.size() >= points.size());
    if (!FindSegmentDirections<false>(points, directions)) FindSegmentDirections<true>(points, directions);
}

}  // namespace Quorvel::Plumara
