#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// The way that a segment from `start` leans across a unit normal; failing that the way of X, or of Y.
Vector3f GetSlideDirection(const Vector3f& start, const Vector3f& segment, const Vector3f& normal) {
    const Vector3f across = Cross(normal, Cross(segment, normal));
    if (across.length() > 1e-6f * segment.length() &&
        !IsLeanWithinRounding(across.length(), start, start + segment, HeadOnLeanSteps))
        return across.normalized();
    return GetWayAcrossHeadOn(normal);
}

/// Where a segment from `start` ends on a plane when it keeps its length and its lean; as near as it gets otherwise.
Vector3f LayOnPlane(const Vector3f& start, const Vector3f& segment, const Vector3f& planePoint,
                    const Vector3f& normal) {
    const float height = Dot(start - planePoint, normal);
    const float reachSquared = segment.lengthSquared() - height * height;
    if (reachSquared > 0)
        return start - height * normal + std::sqrt(reachSquared) * GetSlideDirection(start, segment, normal);
    return start - std::copysign(segment.length(), height) * normal;
}

/// How far out of the surface at `exit` a point goes along the unit `normal` to stand `wanted` from it: so far, unless
/// another surface faces it within twice that along the way, when it goes halfway to that one. Farther, it would stand
/// nearer to that surface than to the one that it leaves, or beyond it: in a gap or a thin part narrower than the
/// distance, each pass would throw the point through to the other side, and rounding would choose the side.
float GetReachOut(const CollisionRays& rays, const Vector3f& exit, const Vector3f& normal, float wanted) {
    const std::optional<float> gap = wanted > 0 ? rays.FindClearDistance(exit, normal, 2 * wanted) : std::nullopt;
    return gap ? std::min(wanted, *gap / 2) : wanted;
}

float EaseInOut(float t) {
    return t <= 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

}  // namespace

const Core::OperatorDefinition& PushAwayFromSurface::GetOperatorDefinition() {
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::PushAwayFromSurface,
        {{Constants::StrandGroupParameterName, Core::ParameterType::Int, 0},
         {DistanceParameterName, Core::ParameterType::Float, DistanceDefaultValue, Core::ParameterUnits::Distance},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {ToleranceParameterName, Core::ParameterType::Float, ToleranceDefaultValue, Core::ParameterUnits::Distance}});
    return definition;
}

void PushAwayFromSurface::SetEditGuidesDefaults() {
    preserveState_ = false;
    preserveSegmentsLength_ = true;
    iterationCount_ = 1;
    smoothing_ = lengthCorrection_ = recoveryRate_ = plasticity_ = 0;
}

void PushAwayFromSurface::SetTargetCollisionObjects(Span<const PolygonMeshWithTransform> meshes,
                                                    int distributionMeshIndex) {
    data_.reset();
    distributionMeshFaces_ = {};
    for (const PolygonMeshWithTransform& targetCollisionObject : meshes)
        if (!QV_VERIFY(targetCollisionObject.mesh != nullptr)) return;

    const CollisionScene& scene = data_.emplace(meshes).GetScene();
    if (distributionMeshIndex >= 0 && distributionMeshIndex < meshes.size())
        distributionMeshFaces_ = scene.GetTriangleRange(distributionMeshIndex);
    if (scene.GetTriangles().empty()) data_.reset();
}

bool PushAwayFromSurface::Apply(IHair& hair, const IPolygonMeshSA* distributionMesh) {
    QV_PROFILE_FUNCTION();
    hair.ValidateStrandToObjectTransforms(distributionMesh, true);
    if (!data_) return false;
    hair.SetCoordinateSpace(IHair::Object);
    const StrandGroupApplicationTester groups(hair, strandGroupPattern_.c_str());
    if (const std::vector<CarriedStrandState> origins =
            stateIds_.Follow(hair, preserveState_, strandStates_.size(), groups);
        !origins.empty())
        CarryStates(hair, origins);
    strandStates_.resize(preserveState_ ? hair.GetStrandCount() : 0);

    const HairSelectionStatus status(hair, true, true, true);
    const Span<const Xform3f> transforms = hair.ReadStrandToObjectTransforms();
    const SampledRamp ramp(distanceRamp_);
    const CollisionRays rays(data_->GetScene());
    // Strands that follow one another are mostly neighbours: each starts its search where the one before did.
    const auto push = [&, scratch = StrandState(), strip = Geometry::LineStrip3(), nearbyTriangle = -1](
                          int strand, Span<Vector3f> points) mutable {
        if ((affectSelectedOnly_ && !status.IsSelected(strand)) || status.IsHidden(strand) || status.IsFrozen(strand))
            return;
        scratch.points.clear();
        StrandState& state = preserveState_ ? strandStates_[strand] : scratch;
        state.Synchronize(points, transforms.empty() ? Xform3f::Identity() : transforms[strand]);

        for (int pass = 0; pass < iterationCount_ && points.size() > 1; ++pass) {
            if (!state.isPushed) state.Recover(recoveryRate_ / static_cast<float>(iterationCount_));
            const float pushedPast = Push(state.points, ramp, rays, nearbyTriangle);
            state.isPushed = pushedPast > 0;
            SmoothAndLimitLength(state, pushedPast, strip);
            if (state.isPushed) state.PlanRecovery(points, plasticity_);
            // Further passes would find the strand just as this one did.
            if (!state.isPushed && state.recoveryProgress >= 1) break;
        }
        std::ranges::copy(state.points, points.begin());
    };
    EditStrands(hair, groups, IHair::Object, push);
    return true;
}

float PushAwayFromSurface::Push(Span<Vector3f> points, const SampledRamp& ramp, const CollisionRays& rays,
                                int& firstTriangle) const {
    float pushedPast = 0;
    Vector3f oldStart = points[0];
    // The triangle closest to a point is seldom far from the one closest to the point before.
    int nearbyTriangle = firstTriangle;
    for (int point = 1; point < points.size(); ++point) {
        const Vector3f segment = points[point] - std::exchange(oldStart, points[point]);
        if (pushedPast > 0) points[point] = points[point - 1] + segment;
        const auto sample = data_->GetSample(points[point], nearbyTriangle);
        if (!sample) continue;
        if (point == 1) firstTriangle = sample->triangle;
        nearbyTriangle = sample->triangle;

        const bool isOwnSurface =
            sample->triangle >= distributionMeshFaces_.first && sample->triangle < distributionMeshFaces_.second;
        const float wanted = forceZeroDistanceToDistMesh_ && isOwnSurface ? 0 : distance_ * ramp(point, points.size());
        if (!(wanted > sample->distance + tolerance_)) continue;

        // Where the way out meets another surface, a point goes no farther than halfway to it.
        const float reach =
            GetReachOut(rays, points[point] - sample->normal * sample->distance, sample->normal, wanted);
        if (!(reach > sample->distance + tolerance_)) continue;

        pushedPast = std::max(pushedPast, reach - sample->distance - tolerance_);
        points[point] += sample->normal * (reach - sample->distance);
        if (preserveSegmentsLength_)
            points[point] = LayOnPlane(points[point - 1], segment, points[point], sample->normal);
    }
    return pushedPast;
}

void PushAwayFromSurface::SmoothAndLimitLength(StrandState& state, float pushedPast,
                                               Geometry::LineStrip3& strip) const {
    if (!(state.initialLength > 0)) return;
    if (state.isPushed && smoothing_ > 0) {
        // Whether a point is pushed at all turns on the tolerance, which rounding settles otherwise at another scale
        // for a point just at it. So the smoothing comes in over one tolerance past it, from none to whole, and a
        // strand pushed past it by a share of a tolerance moves by that share of its smoothing.
        const float smoothedShare = tolerance_ > 0 ? std::min(pushedPast / tolerance_, 1.0f) : 1.0f;
        const std::vector<Vector3f>& smoothed = strip.Assign(state.points).smooth(smoothing_).GetPoints();
        if (smoothedShare < 1)
            for (std::size_t i = 0; i < smoothed.size(); ++i)
                state.points[i] = Lerp(state.points[i], smoothed[i], smoothedShare);
        else
            state.points = smoothed;
    }

    const float share = GetPolylineLength(state.points) / state.initialLength;
    if (!(share > 0) || (share <= 1 && share >= lengthCorrection_)) return;
    const float scale = (share > 1 ? 1 : lengthCorrection_) / share;
    for (Vector3f& point : Span(state.points).subspan(1)) point = state.points[0] + (point - state.points[0]) * scale;
}

void PushAwayFromSurface::CarryStates(const IHair& hair, Span<const CarriedStrandState> origins) {
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    const Span<const Xform3f> transforms = hair.ReadStrandToObjectTransforms();
    const auto frameOf = [&](int strand) { return transforms.empty() ? Xform3f::Identity() : transforms[strand]; };
    strandStates_ =
        CarryKeptStates(origins, strandStates_, [&](int strand, const CarriedStrandState& origin, StrandState& state) {
            const Span<const Vector3f> input = layout.Slice(vertices, strand);
            const StrandState& nearest = strandStates_[origins[origin.neighbours[0]].own];
            const auto blend = [&](std::vector<Vector3f> StrandState::*shape) {
                return BlendDisplacements(
                    origin, input,
                    [&](int k) {
                        const int neighbour = origin.neighbours[k];
                        const StrandState& kept = strandStates_[origins[neighbour].own];
                        const std::vector<Vector3f>& points = (kept.*shape).empty() ? kept.points : kept.*shape;
                        // A strand that was never pushed has no shape, nor a frame that one would follow.
                        if (points.empty()) return std::vector<Vector3f>();
                        return MovedWithRoot(points, kept.transform, frameOf(neighbour));
                    },
                    [&](int k) { return layout.Slice(vertices, origin.neighbours[k]); });
            };
            state.points = blend(&StrandState::points);
            if (state.points.empty()) return;
            state.recoveryStartPoints = blend(&StrandState::recoveryStartPoints);
            state.recoveryTargetPoints = blend(&StrandState::recoveryTargetPoints);
            state.transform = frameOf(strand);
            state.initialLength = GetPolylineLength(input);
            state.recoveryProgress = nearest.recoveryProgress;
            state.isPushed = nearest.isPushed;
            for (int k = 0; k < origin.neighbourCount; ++k)
                state.maximumDisplacement +=
                    origin.weights[k] * strandStates_[origins[origin.neighbours[k]].own].maximumDisplacement;
        });
}

void PushAwayFromSurface::StrandState::Synchronize(Span<const Vector3f> input, const Xform3f& strandToObject) {
    if (std::ssize(points) != input.size()) {
        points.assign(input.begin(), input.end());
        initialLength = GetPolylineLength(input);
        recoveryProgress = 1;
        maximumDisplacement = 0;
        isPushed = false;
    } else if (transform != strandToObject) {
        const Xform3f motion = strandToObject * Inverse(transform);
        for (std::vector<Vector3f>* shape : {&points, &recoveryStartPoints, &recoveryTargetPoints})
            for (Vector3f& point : *shape) point = motion * point;
    }
    transform = strandToObject;
}

void PushAwayFromSurface::StrandState::Recover(float step) {
    if (recoveryProgress >= 1) return;
    recoveryProgress = std::min(recoveryProgress + step, 1.0f);
    for (size_t i = 1; i < points.size(); ++i)
        points[i] = Lerp(recoveryStartPoints[i], recoveryTargetPoints[i], EaseInOut(recoveryProgress));
}

void PushAwayFromSurface::StrandState::PlanRecovery(Span<const Vector3f> input, float plasticity) {
    float displacement = 0;
    for (int i = 0; i < input.size(); ++i) displacement += Distance(points[i], input[i]);
    maximumDisplacement = std::max(maximumDisplacement, displacement);

    const float keptShare = maximumDisplacement * plasticity / displacement;
    recoveryProgress = keptShare < 1 ? 0 : 1;
    if (recoveryProgress > 0) return;
    recoveryStartPoints = recoveryTargetPoints = points;
    for (int i = 0; i < input.size(); ++i) recoveryTargetPoints[i] = Lerp(input[i], points[i], keptShare);
}

}  // namespace Quorvel::Plumara
