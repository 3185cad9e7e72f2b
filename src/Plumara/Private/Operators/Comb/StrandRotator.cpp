/*
 * Adds a turn about the root axis to the rotations that strands already have. Apply reads the old
 * rotations, scales them together with the global angle, adds the orientation and a random part,
 * and writes all of them back. The orientation is measured against the strand frames, so these are
 * validated before the loop, and again once the new rotations are stored. With a twist the
 * rotations are held per vertex, otherwise one per strand.
 */
#include "Plumara/Private/Operators/Comb/StrandRotator.h"

#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Pi;

/// A smaller chaos turns no strand visibly, and draws no random number.
constexpr float NegligibleChaos = 1e-5f;

// Inverting twice cancels out: a map that is already inverted comes back plain when `invert` is
// set.
TextureMapWithPerStrandValues InvertedIf(bool invert, const TextureMapWithPerStrandValues& map) {
    return TextureMapWithPerStrandValues(map.GetMap(), map.IsInverted() != invert);
}

}  // namespace

const Core::OperatorDefinition& StrandRotator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // The rows stand in the order of the Parameter enumerators, which are what Get is called with,
    // so a new parameter needs its place in both.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::RotateStrands,
        {{GlobalAngleParameterName, Type::Float, DefaultGlobalAngleValue, Units::Angle},
         {GlobalChaosParameterName, Type::Float, DefaultGlobalChaosValue, Units::Fraction},
         {FaceCoordinateParameterName, Type::Bool, false},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {Constants::StrandGroupParameterName, Type::Int, 0},
         {OrientBasedOnStrandShapeParameterName, Type::Bool, false},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {UseLastPointIndexForStrandDirectionVectorParameterName, Type::Bool, true},
         {PointIndexForStrandDirectionVectorParameterName, Type::Int, 3},
         {TwistParameterName, Type::Float, TwistDefaultValue, Units::Angle}});
    return definition;
}

float StrandRotator::GetRotationAngleFromVector(const IHair& hair, int strand, const Vector3f& direction) {
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    // A strand without a frame is measured against the identity, so the hair may have fewer frames
    // than strands.
    const Xform3f frame = strand >= 0 && strand < frames.size() ? frames[strand] : Xform3f::Identity();
    const Vector3f y = frame.column(1), z = frame.column(2);
    // Taking away the part along z leaves only what a turn about the root axis can reach.
    const Vector3f across = (direction - Dot(z, direction) * z).normalized();
    // Rounding can push the dot product just past 1, where acos would give NaN. The result has no
    // sign yet: the side of y on which the direction lies gives it.
    const float angle = std::acos(std::clamp(Dot(y.normalized(), across), -1.0f, 1.0f));
    return Dot(z, Cross(y, across)) <= 0 ? angle : -angle;
}

float StrandRotator::GetOrientation(const IHair& hair, int strand, Span<const Vector3f> points) const {
    if (!Get<bool>(FaceCoordinate) && !Get<bool>(OrientBasedOnStrandShape)) return 0;
    const int index = Get<int>(PointIndexForStrandVector);
    // An index outside the strand falls back to its tip: index 3 on a strand of three points does
    // so.
    const bool usesTip = Get<bool>(UseLastPointForStrandVector) || index < 0 || index >= points.size();
    const Vector3f& target = Get<bool>(FaceCoordinate) ? targetPoint : usesTip ? points.back() : points[index];
    return GetRotationAngleFromVector(hair, strand, target - points[0]) + Pi / 2;
}

void StrandRotator::Apply(IHair& hair, const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    hair.ValidateStrandToObjectTransforms(mesh, true);
    hair.SetCoordinateSpace(IHair::Object);
    if (mesh && (angleMap.HasMap() || chaosMap.HasMap()) && !mesh->HasTextureChannel(0))
        QV_LOG_WARNING("Mesh doesn't have mapping channel {}", 0);

    // Per vertex, a strand's first value is its angle and the others add to it.
    const float twist = Get<float>(Twist);
    const IHair::StrandDataType type = twist != 0 ? IHair::PerVertex : IHair::PerStrand;
    Core::Array<float> rotations(hair.GetElementCount(type));
    if (hair.HasStrandRotations()) hair.GetStrandRotationsImpl(0, hair.GetElementCount(type), rotations.data(), type);

    const StrandFactor angleScale(hair, mesh, InvertedIf(invertAngleMap, angleMap), angleChannel);
    const StrandFactor chaosScale(hair, mesh, InvertedIf(invertChaosMap, chaosMap), chaosChannel);
    const StrandLayout layout = hair.GetStrandLayout();
    const StrandKeys keys(hair);
    UniformRandomGenerator random(MakeRandomContext(OperatorType::RotateStrands, 0, Get<int>(RandomSeed)));
    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    ReadStrands(hair, groups, IHair::Object, [&, random](int strand, Span<const Vector3f> points) mutable {
        if (points.empty()) return;
        const Span<float> own = twist != 0 ? layout.Slice(Span(rotations), strand) : Span(rotations).subspan(strand, 1);
        // The map scales the old rotation and the global angle but not the orientation: 0.1
        // before, an angle of 0.5 and a scale of 0.5 give 0.3 plus the orientation.
        own[0] = (Get<float>(GlobalAngle) + own[0]) * angleScale(strand) + GetOrientation(hair, strand, points);
        if (const float chaos = Get<float>(GlobalChaos) * chaosScale(strand); chaos >= NegligibleChaos) {
            // Restarting at the strand's key makes its random number independent of which strands
            // came before it, or on which thread.
            random.RestartWithIndex(keys[strand]);
            own[0] += chaos * Pi * random.GetNextSignedFloatValue();
        }
        // The increments add up to the twist at the tip: 1.2 over five vertices is four steps of
        // 0.3. They replace any earlier ones. A strand with one value has no increments, so
        // nothing is divided by zero.
        for (float& increment : own.subspan(1)) increment = twist / static_cast<float>(own.size() - 1);
    });

    hair.SetStrandRotationsImpl(0, hair.GetElementCount(type), rotations.data(), type);
    dynamic_cast<HairBaseSA&>(hair).InvalidateSurfaceTransforms();
    hair.ValidateStrandToObjectTransforms(mesh, false);
}

}  // namespace Quorvel::Plumara
