#include "Plumara/Private/Operators/Motion/Oscillator.h"

#include <cmath>

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/CarriedStrandStates.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// A swing, an angle or a turn of a swing across a strand below this leaves the strand as it is.
constexpr float Negligible = 1e-4f;

/// How many float steps of the coordinates of its ends a strand's chord must be long to give it a direction.
constexpr float ChordRoundingSteps = 8;

/// Whether a chord from `root` to `tip` is long enough to have a way of its own: longer than the rounding where it
/// lies, not than a fixed length, so that short strands, and strands at another size, swing as at their own size.
bool HasDirection(const Vector3f& root, const Vector3f& tip) {
    return IsBeyondRoundingBetween(Distance(root, tip), root, tip, ChordRoundingSteps);
}

Vector3f ProjectAcross(const Vector3f& vector, const Vector3f& direction) {
    return vector - Dot(direction, vector) * direction;
}

/// The projection at the vector's full length, so that a turning strand carries its swing along undiminished.
Vector3f TurnAcross(const Vector3f& vector, const Vector3f& direction) {
    const Vector3f across = ProjectAcross(vector, direction);
    return across.length() > Negligible ? across * (vector.length() / across.length()) : across;
}

/// Curves a strand by the same angle at every joint, counter-clockwise about the axis.
void BendStrand(Span<Vector3f> points, const Vector3f& axis, float angle, float amount) {
    const Geometry::Matrix3f joint = Geometry::GetRotationAroundAxis(axis, -angle);
    Geometry::Matrix3f turn = Geometry::Matrix3f::Identity();
    Vector3f segmentStart = points[0], bent = points[0];
    for (int point = 1; point < points.size(); ++point) {
        turn = joint * turn;
        bent += turn * (points[point] - std::exchange(segmentStart, points[point]));
        points[point] = Lerp(points[point], bent, amount);
    }
}

}  // namespace

const Core::OperatorDefinition& Oscillator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Oscillator,
        {{Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {AmountParameterName, Type::Float, AmountDefaultValue},
         {DampingParameterName, Type::Float, DampingDefaultValue},
         {TimeScaleParameterName, Type::Float, TimeScaleDefaultValue},
         {StiffnessParameterName, Type::Float, StiffnessDefaultValue},
         // The bend for each unit of length that the tip moves by.
         {InertiaParameterName, Type::Float, InertiaDefaultValue, Core::ParameterUnits::InverseDistance},
         {GravityParameterName, Type::Vector3, GravityDefaultValue},
         {IterationCountParameterName, Type::Int, IterationCountDefaultValue}});
    return definition;
}

namespace {

/// How long a unit of the hair's space is in the world. The tips move in the world's directions, but by the hair's own
/// lengths, so that a hair object scaled by its matrix swings as the same hair at its own size; a matrix that scales
/// by nothing (to its rounding) is taken as it is.
float GetLengthIn(const Xform3f& objectToWorld) {
    constexpr float ScaleRounding = 1e-5f;
    const float length = std::cbrt(std::abs(objectToWorld.column(0).length() * objectToWorld.column(1).length() *
                                            objectToWorld.column(2).length()));
    return length > 0 && std::isfinite(length) && std::abs(length - 1) > ScaleRounding ? length : 1;
}

}  // namespace

bool Oscillator::Apply(IHair& hair, const Xform3f& objectToWorld, float deltaTime, float time,
                       const IPolygonMeshSA* mesh, bool parallel) {
    QV_PROFILE_FUNCTION();
    hair.SetCoordinateSpace(IHair::Object);
    hair.ValidateStrandToObjectTransforms(mesh, true);
    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    FollowStrands(hair, objectToWorld, groups);
    if (deltaTime < 0) return false;

    const StrandFactor amount(hair, mesh, amountMap, amountChannel);
    const StrandFactor damping(hair, mesh, dampingMap, dampingChannel);
    const StrandFactor stiffness(hair, mesh, stiffnessMap, stiffnessChannel);
    const StrandFactor inertia(hair, mesh, inertiaMap, inertiaChannel);
    const HairSelectionStatus status(hair, false, true, true);
    const Xform3f worldToObject = Inverse(objectToWorld);
    const float length = GetLengthIn(objectToWorld);

    const auto swing = [&](int strand, Span<Vector3f> points) {
        if (points.size() < 2 || status.IsHidden(strand) || status.IsFrozen(strand)) return;
        const Vector3f tip = objectToWorld * points.back() / length, root = objectToWorld * points.front() / length;
        if (!HasDirection(root, tip)) return;
        const Vector3f chord = tip - root;

        StrandState& state = states_[strand];
        const Spring spring{Get<float>(Damping) * damping(strand), Get<float>(Stiffness) * stiffness(strand),
                            Get<float>(Inertia) * inertia(strand)};
        Advance(state, spring, tip, chord / chord.length(), deltaTime, time, length);

        const float angle = state.offset.length() / static_cast<float>(points.size() - 1);
        if (angle < Negligible) return;
        const Vector3f axis = GetDirectionOrXAxis(TransformVector(worldToObject, Cross(chord, state.offset)));
        BendStrand(points, axis, angle, Get<float>(Amount) * amount(strand));
    };
    EditStrands(hair, groups, IHair::Object, swing, parallel);
    return true;
}

void Oscillator::ResetStates(const IHair& hair, const Xform3f& objectToWorld) {
    const float length = GetLengthIn(objectToWorld);
    states_.assign(hair.GetStrandCount(), {});
    ReadStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<const Vector3f> points) {
        if (!points.empty()) states_[strand].restTip = objectToWorld * points.back() / length;
    });
}

void Oscillator::FollowStrands(const IHair& hair, const Xform3f& objectToWorld,
                               const StrandGroupApplicationTester& groups) {
    if (const std::vector<CarriedStrandState> origins = stateIds_.Follow(hair, true, states_.size(), groups);
        !origins.empty())
        CarryStates(hair, objectToWorld, origins);
    else if (std::ssize(states_) != hair.GetStrandCount())
        ResetStates(hair, objectToWorld);
}

void Oscillator::CarryStates(const IHair& hair, const Xform3f& objectToWorld, Span<const CarriedStrandState> origins) {
    const float length = GetLengthIn(objectToWorld);
    std::vector<Vector3f> tips(hair.GetStrandCount());
    ReadStrands(hair, StrandGroupApplicationTester(hair), IHair::Object, [&](int strand, Span<const Vector3f> points) {
        if (!points.empty()) tips[strand] = objectToWorld * points.back() / length;
    });
    std::vector<StrandState> states =
        CarryKeptStates(origins, states_, [&](int strand, const CarriedStrandState& origin, StrandState& state) {
            state.restTip = tips[strand];
            for (int k = 0; k < origin.neighbourCount; ++k) {
                const int neighbour = origin.neighbours[k];
                const StrandState& source = states_[origins[neighbour].own];
                const float weight = origin.weights[k];
                state.restTip -= weight * (tips[neighbour] - source.restTip);
                state.velocity += weight * source.velocity;
                state.offset += weight * source.offset;
            }
        });
    // A strand with no known neighbour starts at rest, as every strand does when the springs start afresh.
    for (int strand = 0; strand < std::ssize(states); ++strand)
        if (origins[strand].own < 0 && origins[strand].neighbourCount == 0) states[strand].restTip = tips[strand];
    states_ = std::move(states);
}

void Oscillator::Advance(StrandState& state, const Spring& spring, const Vector3f& tip, const Vector3f& direction,
                         float deltaTime, float time, float length) const {
    const Vector3f gravity = ProjectAcross(Get<Vector3f>(Gravity), direction);
    Vector3f velocity = TurnAcross(state.velocity, direction);
    Vector3f offset =
        TurnAcross(state.offset, direction) - spring.inertia * ProjectAcross(tip - state.restTip, direction);

    const int stepCount = Get<int>(IterationCount);
    for (int step = 0; step < stepCount; ++step) {
        const float dt = deltaTime * Get<float>(TimeScale) / static_cast<float>(stepCount);
        velocity += gravity * dt - spring.stiffness * dt * offset;
        for (const std::shared_ptr<IForceField>& field : forceFields)
            velocity += field->ComputeForce(time, tip * length, velocity * length) * (dt / length);
        velocity *= 1 - spring.damping * dt;
        offset += velocity * dt;
    }
    // A spring too stiff for its step blows up; it starts again from rest rather than spoil the strand for good.
    const bool isSound = std::isfinite(offset.lengthSquared()) && std::isfinite(velocity.lengthSquared());
    state = isSound ? StrandState{tip, velocity, offset} : StrandState{tip, {}, {}};
}

}  // namespace Quorvel::Plumara
