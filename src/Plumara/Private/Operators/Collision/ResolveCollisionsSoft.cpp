// The soft mode: segments bend a little at a time up to where a strand meets a mesh, and slide along it when bending
// is not enough.

#include "Geometry/Native/PointBlend.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Operators/Collision/CollisionRays.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// Points closer than this share of their strand's length in every coordinate are one point: a share, so that a strand
/// and its copy at another size keep the same points.
constexpr float SamePointShare = 1e-5f;
/// How far above the surface a slid segment leans, as a share of its length.
constexpr float SlideLiftShare = 1e-4f;
/// How far a recovery advances between tests.
constexpr float RecoveryProgressStep = 0.003f;

Vector3f NormalizedOrX(const Vector3f& vector) {
    const float length = vector.length();
    return length > 0 ? vector / length : Vector3f(1, 0, 0);
}

bool IsSamePoint(const Vector3f& a, const Vector3f& b, float tolerance) {
    for (int axis = 0; axis < 3; ++axis)
        if (std::abs(a[axis] - b[axis]) > tolerance) return false;
    return true;
}

/// The input without its repeated points, spread again over as many points as it had, so that no segment is empty.
void TakeDistinctPoints(Span<const Vector3f> input, std::vector<Vector3f>& shape) {
    // A strand that reaches infinity tells its points apart only where they differ.
    const float tolerance = GetShareOfLength(input, SamePointShare);
    shape.assign(1, input[0]);
    for (const Vector3f& point : input.subspan(1))
        if (!IsSamePoint(point, shape.back(), tolerance)) shape.push_back(point);
    if (std::ssize(shape) == input.size()) return;

    const std::vector<Vector3f> kept = std::move(shape);
    const int count = static_cast<int>(input.size()), keptCount = static_cast<int>(kept.size());
    const Geometry::PointBlend blend =
        Geometry::MustKeepSharedAlong(kept) ? Geometry::BlendKeepingShared : Geometry::Blend;
    shape.resize(count);
    for (int point = 0; point < count; ++point) {
        const float position = count > 1 ? point * static_cast<float>(keptCount - 1) / (count - 1) : 0;
        const int segment = std::min(static_cast<int>(position), std::max(keptCount - 2, 0));
        const float t = position - segment;
        shape[point] = keptCount > 1 ? blend(kept[segment], kept[segment + 1], t) : kept[0];
    }
}

/// Rebuilds a shape from `base` with each segment turned by its own turn and by those of the segments before it.
template <class Turn>
void RebuildTurned(Span<const Vector3f> base, Span<const Turn> turns, Span<Vector3f> shape) {
    Geometry::Matrix3f rotation = Geometry::Matrix3f::Identity();
    bool isTurned = false;
    shape[0] = base[0];
    for (int segment = 0; segment + 1 < base.size(); ++segment) {
        if (turns[segment].angle != 0) {
            rotation = rotation * Geometry::GetRotationAroundAxis(turns[segment].axis, turns[segment].angle);
            isTurned = true;
        }
        const Vector3f vector = base[segment + 1] - base[segment];
        shape[segment + 1] = shape[segment] + (isTurned ? rotation * vector : vector);
    }
}

/// Scales the segments of a shape about its first point so that it has the length given.
void SetLength(Span<Vector3f> shape, float length) {
    const float current = GetPolylineLength(shape);
    if (!(current > 0)) return;
    const float scale = length / current;
    Vector3f previous = shape[0];
    for (int point = 1; point < shape.size(); ++point) {
        const Vector3f segment = shape[point] - previous;
        previous = shape[point];
        shape[point] = shape[point - 1] + segment * scale;
    }
}

}  // namespace

void ResolveCollisions::ApplyToStrandSoft(const CollisionRays& rays, const Vector3f& normal, const Xform3f& frame,
                                          Span<const Vector3f> input, Span<Vector3f> output, StrandState& state,
                                          Scratch& scratch) const {
    // The stored shapes move with the root's frame.
    if (std::ssize(state.currentShape) == input.size()) {
        if (frame != state.transform) {
            const Xform3f motion = frame * Inverse(state.transform);
            for (std::vector<Vector3f>* shape : {&state.collisionShape, &state.currentShape})
                for (Vector3f& point : *shape) point = motion * point;
            state.transform = frame;
        }
    } else {
        TakeDistinctPoints(input, state.currentShape);
        state.collisionShape = state.currentShape;
        state.transform = frame;
    }

    std::ranges::copy(state.currentShape, output.begin());
    bool wasHit = false;
    if (!BendSoftSegments(rays, output, wasHit, state, scratch))
        SlideSoftSegments(rays, normal, output, state, scratch);

    if (wasHit) {
        state.collisionShape.assign(output.begin(), output.end());
        state.recoveryProgress = 0;
        state.isRelaxed = false;
    } else if (state.isRelaxed) {
        state.collisionShape.assign(output.begin(), output.end());
        state.recoveryProgress = 0;
        std::ranges::copy(input, output.begin());
    } else if (Get<float>(Plasticity) != 1 && !std::ranges::equal(output, input)) {
        RecoverSoftShape(rays, input, output, state, scratch);
    }
    state.currentShape.assign(output.begin(), output.end());
}

bool ResolveCollisions::BendSoftSegments(const CollisionRays& rays, Span<Vector3f> shape, bool& wasHit,
                                         StrandState& state, Scratch& scratch) const {
    const int segmentCount = static_cast<int>(shape.size()) - 1;
    const int affected = std::max(Get<int>(AffectedSegmentCount), 1);
    const float falloff = Get<float>(AffectedFalloff), step = Get<float>(AngleStep);
    const float angleSegmentMax = Get<float>(AngleSegmentMax);
    std::vector<SegmentTurn>& turns = scratch.turns;
    turns.assign(segmentCount, {});

    for (int hit = 0; hit < segmentCount; ++hit) {
        const auto inwardNormal = rays.FindInwardNormal(shape[hit], shape[hit + 1], hit == 0 ? 1e-4f : 0.0f);
        if (!inwardNormal) continue;
        wasHit = true;
        turns[hit].axis = GetTurnAxis(shape[hit], shape[hit + 1], *inwardNormal);
        const int first = std::max(hit + 1 - affected, 0);
        std::vector<float>& weights = scratch.weights;
        weights.assign(hit + 1 - first, 0);
        float weightSum = 0;
        for (int segment = first; segment <= hit; ++segment)
            weightSum += weights[segment - first] = std::pow(falloff, static_cast<float>(hit - segment));
        if (!(weightSum > 0)) weightSum = 1;
        // The hit segment turns by its share of the step at each try, and reaches its limit in no more tries than
        // a search may take.
        const float segmentStep = GetSearchStep(step, angleSegmentMax * weightSum);

        // Each try turns the hit segment a step further, and those before it a falloff's share of the step more
        // than the hit segment's new angle.
        while (true) {
            if (turns[hit].angle >= angleSegmentMax) return false;
            const float previous = turns[hit].angle;
            for (int segment = hit; segment >= first; --segment) {
                SegmentTurn& turn = turns[segment];
                if (turn.angle == 0) turn.axis = turns[hit].axis;
                turn.angle =
                    std::min(turns[hit].angle + weights[segment - first] * segmentStep / weightSum, angleSegmentMax);
            }
            if (!(turns[hit].angle > previous)) return true;  // The step is too small to turn anything.
            RebuildTurned<SegmentTurn>(state.currentShape, turns, shape);
            if (!rays.IsAnyBlocked(shape, first, hit)) break;
        }
    }
    return true;
}

void ResolveCollisions::SlideSoftSegments(const CollisionRays& rays, const Vector3f& normal, Span<Vector3f> shape,
                                          const StrandState& state, Scratch& scratch) const {
    std::ranges::copy(state.currentShape, shape.begin());
    const int last = static_cast<int>(shape.size()) - 2;
    const int affected = std::max(Get<int>(AffectedSegmentCount), 1);
    const Vector3f fallback = Cross(
        normal, std::abs(normal.y()) > 1e-4f || std::abs(normal.z()) > 1e-4f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0));
    // Sliding keeps every segment's length, and so the strand's.
    const float clearance = GetShareOfLength(shape, CrossingClearanceShare);
    std::vector<Vector3f>& vectors = scratch.shape;
    for (int start = 0; start <= last; ++start) {
        const bool needsSliding = rays.IsBlocked(shape[start], shape[start + 1], start == 0 ? 1e-4f : 0.0f) ||
                                  rays.CountCrossings(shape[start], normal, clearance) < 0;
        if (!needsSliding) continue;

        // Lay the segment along the surface, a little above it, and blend the next ones back to the way that the strand
        // ran. The lift, and the least that may be left of the segment across the normal, are shares of its length.
        const Vector3f segment = shape[start + 1] - shape[start];
        const float lift = SlideLiftShare * segment.length();
        Vector3f along = segment - (Dot(segment, normal) / Dot(normal, normal)) * normal + lift * normal;
        if (std::abs(along.x()) <= lift && std::abs(along.y()) <= lift && std::abs(along.z()) <= lift) along = fallback;
        const Vector3f tangent = along * (segment.length() / along.length());
        const int end = std::min(start + affected, last);
        const Vector3f resumed = shape[end + 1] - shape[end];

        vectors.clear();
        for (int k = start; k <= last; ++k) vectors.push_back(shape[k + 1] - shape[k]);
        for (int k = start; k <= last; ++k) {
            const Vector3f& vector = vectors[k - start];
            const float share = static_cast<float>(k - start) / affected;
            shape[k + 1] =
                shape[k] +
                (k <= end ? NormalizedOrX((1 - share) * tangent + share * resumed) * vector.length() : vector);
        }
    }
}

void ResolveCollisions::RecoverSoftShape(const CollisionRays& rays, Span<const Vector3f> input, Span<Vector3f> shape,
                                         StrandState& state, Scratch& scratch) const {
    const float length = GetPolylineLength(input), plasticity = Get<float>(Plasticity);
    const float target = std::min(state.recoveryProgress + Get<float>(RecoveryRate), 1.0f);
    std::vector<Vector3f>& candidate = scratch.shape;
    candidate.resize(input.size());
    // The shapes lie about a segment apart where they part.
    const Geometry::PointBlend blend =
        Geometry::MustKeepSharedAlong(input) ? Geometry::BlendKeepingShared : Geometry::Blend;
    for (float progress = state.recoveryProgress; progress < target;) {
        const float next = std::min(progress + RecoveryProgressStep, target);
        const float share = GetRecoveryShare(next) * (1 - plasticity);
        candidate[0] = input[0];
        for (int point = 1; point < input.size(); ++point)
            candidate[point] = blend(state.collisionShape[point], input[point], share);
        SetLength(candidate, length);
        if (!rays.IsAnyBlocked(candidate, 0, static_cast<int>(input.size()) - 2)) {
            std::ranges::copy(candidate, shape.begin());
            state.recoveryProgress = next;
        }
        progress = next;
    }
    if (state.recoveryProgress == 1) {
        state.isRelaxed = true;
        state.recoveryProgress = 0;
    }
}

}  // namespace Quorvel::Plumara
