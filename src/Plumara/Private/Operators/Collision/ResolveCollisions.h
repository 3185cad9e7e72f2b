#pragma once

#include <vector>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Operators/Collision/PolygonMeshWithTransform.h"
#include "Plumara/Private/Strands/CarriedStrandStates.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

class CollisionRays;

/// Moves strands out of collision meshes: turns them about their roots ("Stiff"), bends them more towards the tip
/// ("Bend"), or bends them segment by segment near the hit ("Soft"). What a strand was turned or bent by is kept from
/// one `Apply` to the next, so that a pushed strand stays pushed and then recovers, keeping a share of the largest
/// push for good. Hidden and frozen strands are left alone.
class ResolveCollisions : public Core::ParameterContainer {
public:
    enum Parameter {
        StrandGroup,
        ResolveMode,
        /// The angle by which searches turn a strand or a segment at a time.
        AngleStep,
        /// The farthest that a strand is turned.
        AngleMax,
        /// The farthest that a strand is tried the other way.
        AngleMaxBackward,
        /// The farthest that one segment of a soft strand turns.
        AngleSegmentMax,
        /// The share of the largest push that stays.
        Plasticity,
        /// The share of the way back made in one `Apply`.
        RecoveryRate,
        /// How many segments up to a hit a soft strand bends over.
        AffectedSegmentCount,
        /// How much less each segment farther from the hit bends.
        AffectedFalloff,
        /// The length factor of a strand turned by `ScaleAngle` or more.
        ScaleMinimum,
        ScaleAngle,
        /// Keeps what strands were turned by; off, every `Apply` starts from the input.
        PreserveRotations,
        StrandGroupPattern,
    };

    enum Mode { Stiff, Bend, Soft };

    static constexpr const char* OperatorName = "ResolveCollisions";
    static constexpr const char* ResolveModeParameterName = "resolveMode";
    static constexpr const char* AngleStepParameterName = "angleStep";
    static constexpr const char* AngleMaxParameterName = "angleMax";
    static constexpr const char* AngleMaxBackwardParameterName = "angleMaxBackward";
    static constexpr const char* AngleSegmentMaxParameterName = "angleSegmentMax";
    static constexpr const char* PlasticityParameterName = "plasticity";
    static constexpr const char* RecoveryRateParameterName = "recoveryRate";
    static constexpr const char* AffectedSegmentCountParameterName = "affectedSegmentCount";
    static constexpr const char* AffectedFalloffParameterName = "affectedFalloff";
    static constexpr const char* ScaleMinimumParameterName = "scaleMinimum";
    static constexpr const char* ScaleAngleParameterName = "scaleAngle";
    static constexpr const char* PreserveRotationsParameterName = "preserveRotations";
    /// Not a parameter: the curve comes through `SetRecoveryCurve`.
    static constexpr const char* RecoveryCurveParameterName = "recoveryCurve";

    static constexpr int ResolveModeDefaultValue = Stiff;
    static constexpr float AngleStepDefaultValue = 0.0043633231f;
    static constexpr float AngleMaxDefaultValue = 3.14159265f;
    static constexpr float AngleMaxBackwardDefaultValue = 0.2617994f;
    static constexpr float AngleSegmentMaxDefaultValue = 0.3490658f;
    static constexpr float PlasticityDefaultValue = 0;
    static constexpr float RecoveryRateDefaultValue = 0.02f;
    static constexpr int AffectedSegmentCountDefaultValue = 4;
    static constexpr float AffectedFalloffDefaultValue = 0.75f;
    static constexpr float ScaleMinimumDefaultValue = 1;
    static constexpr float ScaleAngleDefaultValue = 1.57079633f;
    static constexpr bool PreserveRotationsDefaultValue = true;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    ResolveCollisions() : ParameterContainer(GetOperatorDefinition()) {}

    /// Shapes the way back from 0 to 1 over the recovery's progress; null for a straight way. Borrowed: it must
    /// outlive the calls of `Apply`.
    void SetRecoveryCurve(const RampFunction* curve) { recoveryCurve_ = curve; }

    /// Resolves in place and leaves the hair in object space. The hair needs surface dependencies and strand
    /// frames, and its roots' normals come from the distribution mesh. False, with the hair unchanged, when any of
    /// them is missing or a collision mesh has no triangles.
    bool Apply(IHair& hair, Span<const PolygonMeshWithTransform> meshes, const IPolygonMeshSA* distributionMesh);

    /// The length factor of a strand turned by `angle`: 1 at 0, falling linearly to "scaleMinimum" at "scaleAngle".
    float GetStrandScale(float angle) const;

    /// The most steps that one search for a clear angle takes, whatever "angleStep" says.
    static constexpr int MaxSearchSteps = 1 << 15;

    /// The step of a search over `range`: `step`, but no smaller than `MaxSearchSteps` steps over the range need, so
    /// that no step, however small, keeps a strand searching for hours. A step that is not positive stays: such a
    /// search does not advance at all.
    static float GetSearchStep(float step, float range);

private:
    /// How far from a point, and past each triangle met, a ray starts that tells whether the point is inside a mesh:
    /// this share of its strand's length, so that a strand and its copy at another size meet the same thin parts.
    static constexpr float CrossingClearanceShare = 1e-5f;

    /// What one strand was turned or bent by, in object space.
    struct StrandState {
        Vector3f axis;
        float angle = 0;
        float maxAngle = 0;
        float recoveryProgress = 0;
        float recoveryStartAngle = 0;
        Xform3f transform = Xform3f::Identity();
        /// The shape at the last collision, and the one carried to the next `Apply`.
        std::vector<Vector3f> collisionShape, currentShape;
        bool isRelaxed = true;
    };

    /// One segment's turn in a soft strand.
    struct SegmentTurn {
        Vector3f axis;
        float angle = 0;
    };

    /// Scratch that one range of strands reuses.
    struct Scratch {
        std::vector<Vector3f> shape;
        std::vector<SegmentTurn> turns;
        std::vector<float> weights;
    };

    /// The axis that turns the segment from `start` to `end` away from a surface it meets, whose normal into it is
    /// `inwardNormal`, of any length. A segment that meets it head on, within rounding of its ends, has no way of its
    /// own to turn, and turns about X across the normal, or else Y, at any size alike.
    static Vector3f GetTurnAxis(const Vector3f& start, const Vector3f& end, const Vector3f& inwardNormal);

    /// Turns `input` about the state's axis by `angle` into `output`, as the mode says.
    void Turn(Span<const Vector3f> input, const Vector3f& axis, float angle, Span<Vector3f> output) const;

    void ApplyToStrandStiffOrBend(const CollisionRays& rays, const Vector3f& normal, Span<const Vector3f> input,
                                  Span<Vector3f> output, StrandState& state) const;
    void LayDownFromInside(const Vector3f& normal, Span<const Vector3f> input, Span<Vector3f> output,
                           StrandState& state) const;
    void SearchFreeAngle(const CollisionRays& rays, const Vector3f& normal, Span<const Vector3f> input,
                         Span<Vector3f> output, StrandState& state) const;
    void RecoverAngle(const CollisionRays& rays, Span<const Vector3f> input, Span<Vector3f> output,
                      StrandState& state) const;

    void ApplyToStrandSoft(const CollisionRays& rays, const Vector3f& normal, const Xform3f& frame,
                           Span<const Vector3f> input, Span<Vector3f> output, StrandState& state,
                           Scratch& scratch) const;
    /// Bends the segments up to each hit until they clear it; false when some segment must slide instead.
    bool BendSoftSegments(const CollisionRays& rays, Span<Vector3f> shape, bool& wasHit, StrandState& state,
                          Scratch& scratch) const;
    void SlideSoftSegments(const CollisionRays& rays, const Vector3f& normal, Span<Vector3f> shape,
                           const StrandState& state, Scratch& scratch) const;
    void RecoverSoftShape(const CollisionRays& rays, Span<const Vector3f> input, Span<Vector3f> shape,
                          StrandState& state, Scratch& scratch) const;

    float GetRecoveryShare(float progress) const;
    /// The turns of strands known by id, and for the others a blend of their neighbours' turns and their input moved
    /// as their neighbours' soft shapes are.
    void CarryStates(const IHair& hair, Span<const CarriedStrandState> origins);

    int resolveMode_ = ResolveModeDefaultValue;
    std::vector<StrandState> strandStates_;
    KeptStrandIds stateIds_;
    const RampFunction* recoveryCurve_ = nullptr;
};

}  // namespace Quorvel::Plumara
