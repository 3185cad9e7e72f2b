#include "Plumara/Private/Hair/StrandFrames.h"

#include <algorithm>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Plumara/Private/Hair/SegmentDirections.h"

namespace Quorvel::Plumara {
namespace {

constexpr Vector3f YAxis(0, 1, 0);

/// Unit vectors whose cross product is no longer than this are taken for parallel.
constexpr float ParallelSine = 1e-5f;

/// The frame carried past a turn that goes right back or nearly: right back, the X axis nearest to the previous one;
/// from there on, by `GetReversedShare`, less and less of that and more of the axis that the least rotation gives,
/// handed over by `HandOverNearlyBack`.
[[gnu::noinline]] Xform3f CarryFrameNearlyBack(const Vector3f& previousX, const Vector3f& previousZ,
                                               const Vector3f& position, const Vector3f& direction, const Vector3f& sum,
                                               float sumSquared) {
    Vector3f x = previousX;
    if (sumSquared > ReversedSumSquared) {
        const Vector3f turned = previousX - (Dot(previousX, sum) * (2 / sumSquared)) * sum;
        x = HandOverNearlyBack(previousX, turned, Cross(previousZ, sum).normalized(), GetReversedShare(sumSquared));
    }
    const Vector3f side = Cross(direction, x);
    if (!(side.length() > ParallelSine)) return Xform3f::LookAt(position, direction, side);
    return SquareFrame(position, direction, side);
}

/// Parallel transport: the frame that looks along `direction`, turned from `previous` as its strand turns.
[[gnu::always_inline]] inline Xform3f CarryFrame(const Xform3f& previous, const Vector3f& position,
                                                 const Vector3f& direction) {
    const Vector3f previousX = previous.column(0), sum = previous.column(2) + direction;
    const float sumSquared = sum.lengthSquared();
    if (!(sumSquared > TurnedSumSquared))
        return CarryFrameNearlyBack(previousX, previous.column(2), position, direction, sum, sumSquared);
    // As `TurnByLeastRotation`, whose first reflection leaves an X axis square to the previous direction as it is. A
    // reflection keeps the axis at unit length and square to the new direction, so that it needs no measuring again:
    // each frame waits only on the one before it, not on a root and a division as well.
    const float share = 2 / sumSquared;
    const Vector3f x = previousX - (Dot(previousX, sum) * share) * sum;
    if (sumSquared >= 1) return Xform3f::FromColumns(x, Cross(direction, x), direction, position);
    // Past a third of a turn the sum is shorter than the directions, and its rounding tilts the axis off the new
    // direction by more than a float's step. Such a bend squares the axis again, lest a strand that folds back at many
    // points drift from square.
    return SquareFrame(position, direction, Cross(direction, x));
}

/// The frames of `GetVertexToStrandTransforms`; false, unless `findsPast`, where a segment too short for a direction
/// left them looking along Z.
template <bool findsPast>
[[gnu::always_inline]] inline bool CarryFrames(const Vector3f* points, int count, Xform3f* frames, const Vector3f& up,
                                               bool useFixedUpAxis, const float* twists) {
    SegmentDirections<findsPast> directions(points, count);
    frames[0] = Xform3f::LookAt(points[0], directions.Next(), up);
    for (int i = 1; i < count; ++i) {
        const Vector3f direction = directions.Next();
        frames[i] = useFixedUpAxis ? Xform3f::LookAt(points[i], direction, YAxis)
                                   : CarryFrame(frames[i - 1], points[i], direction);
        if (twists) frames[i] = GetTransformWithZRotation(frames[i], twists[i]);
    }
    return findsPast || !directions.HadShort();
}

/// The frames again, for a strand with a segment too short for a direction.
[[gnu::noinline]] void CarryFramesPastShortSegments(const Vector3f* points, int count, Xform3f* frames,
                                                    const Vector3f& up, bool useFixedUpAxis, const float* twists) {
    CarryFrames<true>(points, count, frames, up, useFixedUpAxis, twists);
}

}  // namespace

void GetVertexToStrandTransforms(const Vector3f* points, int count, Xform3f* frames, const Vector3f& up,
                                 bool useFixedUpAxis, const float* twists) {
    if (count < 1) return;
    if (!CarryFrames<false>(points, count, frames, up, useFixedUpAxis, twists))
        CarryFramesPastShortSegments(points, count, frames, up, useFixedUpAxis, twists);
}

Xform3f GetFaceToObjectTransform(const IPolygonMeshSA& mesh, int face, const Vector3f& barycentric, Vector3f* tangent,
                                 const void* normalContext) {
    QV_REQUIRE_RANGE(face >= 0 && face < mesh.GetTriangleCount());
    const std::shared_ptr<void> ownContext = normalContext ? nullptr : mesh.CreateVertexNormalContext();

    const auto corners = mesh.GetTriangleVertices(face);
    const Vector3f firstEdge = GetDirectionOrXAxis(corners[1] - corners[0]);
    const Vector3f normal = GetDirectionOrXAxis(mesh.GetVertexNormal(face, barycentric, false));
    if (tangent) *tangent = firstEdge;
    return Xform3f::LookAt(MeshSurfacePosition{face, barycentric}.Interpolate(corners.data()), normal, firstEdge);
}

namespace {

/// The frames of `SegmentToStrandTransforms`, at each segment's end; false, unless `findsPast`, where a segment too
/// short for a direction left them looking along Z. Such a segment looks along the next one that has a direction, as
/// the vertex frames do, so that the frames go on past a repeated point as if it were not there.
template <bool findsPast>
bool BuildSegmentFrames(Span<const Vector3f> points, std::vector<Xform3f>& frames) {
    frames.clear();
    SegmentDirections<findsPast> directions(points.data(), points.size());
    for (int i = 1; i < points.size(); ++i) {
        const Vector3f direction = directions.Next();
        const Vector3f up = frames.empty()
                                ? GetUpDirectionFor(direction)
                                : TurnWithStrand(frames.back().column(1), frames.back().column(2), direction);
        frames.push_back(Xform3f::LookAt(points[i], direction, up));
    }
    return findsPast || !directions.HadShort();
}

}  // namespace

void SegmentToStrandTransforms::Initialize(Span<const Vector3f> points) {
    points_ = points;
    if (!BuildSegmentFrames<false>(points, frames_)) BuildSegmentFrames<true>(points, frames_);
}

Xform3f SegmentToStrandTransforms::GetInterpolatedValue(float t) const {
    Xform3f frame = Xform3f::Identity();
    if (frames_.empty()) {
        if (!points_.empty()) frame.setTranslation(points_[0]);
        return frame;
    }

    const int segmentCount = static_cast<int>(frames_.size());
    const float s = static_cast<float>(segmentCount) * (t > 0 ? std::min(t, 1.0f) : 0);

    // A segment's frame holds at its middle.
    const int next = static_cast<int>(s + 0.5f);
    if (next < 1 || next >= segmentCount) {
        frame = next < 1 ? frames_.front() : frames_.back();
    } else {
        frame = Lerp(frames_[next - 1], frames_[next], s + 0.5f - static_cast<float>(next));
    }

    const int point = static_cast<int>(s);
    frame.setTranslation(point < segmentCount ? Lerp(points_[point], points_[point + 1], s - static_cast<float>(point))
                                              : points_.back());
    return frame;
}

}  // namespace Quorvel::Plumara
