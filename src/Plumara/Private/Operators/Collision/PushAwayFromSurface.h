#pragma once

#include <string>

#include "Core/OperatorDefinition.h"
#include "Geometry/Native/LineStrip.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Operators/Collision/CollisionRays.h"
#include "Plumara/Private/Operators/Collision/SignedDistanceField.h"
#include "Plumara/Private/Strands/CarriedStrandStates.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

namespace Quorvel::Plumara {

/// Moves every point but the roots out to a distance from some meshes. Hidden and frozen strands are left alone.
class PushAwayFromSurface {
public:
    static constexpr const char* OperatorName = "PushAwayFromSurface";
    static constexpr const char* DistanceParameterName = "distance";
    static constexpr const char* PreserveStateParameterName = "preserveState";
    static constexpr const char* IterationCountParameterName = "iterationCount";
    static constexpr const char* SmoothingParameterName = "smoothing";
    static constexpr const char* LengthCorrectionParameterName = "lengthCorrection";
    static constexpr const char* PreserveSegmentsLengthParameterName = "preserveSegmentsLength";
    static constexpr const char* RecoveryRateParameterName = "recoveryRate";
    static constexpr const char* PlasticityParameterName = "plasticity";
    static constexpr const char* ForceZeroDistanceToDistMeshParameterName = "forceZeroDistanceToDistMesh";
    static constexpr const char* ToleranceParameterName = "tolerance";

    static constexpr float DistanceDefaultValue = 0.1f;
    static constexpr bool AffectSelectedOnlyDefaultValue = false;
    static constexpr bool PreserveStateDefaultValue = false;
    static constexpr int IterationCountDefaultValue = 3;
    static constexpr float SmoothingDefaultValue = 0.4f;
    static constexpr float LengthCorrectionDefaultValue = 0.00001f;
    static constexpr bool PreserveSegmentsLengthDefaultValue = true;
    static constexpr float RecoveryRateDefaultValue = 0.02f;
    static constexpr float PlasticityDefaultValue = 0;
    static constexpr bool ForceZeroDistanceToDistMeshDefaultValue = false;
    static constexpr float ToleranceDefaultValue = 1e-4f;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// One plain pass, without smoothing or memory.
    void SetEditGuidesDefaults();

    /// Copies the meshes. `distributionMeshIndex` tells which of them the hair grows on, or is -1.
    void SetTargetCollisionObjects(Span<const PolygonMeshWithTransform> meshes, int distributionMeshIndex);

    /// Pushes the hair in place and leaves it in object space. False when there is nothing to push it from.
    bool Apply(IHair& hair, const IPolygonMeshSA* distributionMesh);

    float distance_ = DistanceDefaultValue;
    /// How much nearer than the distance a point may be and be left where it is: a length, so that a groom grown at
    /// a scale leaves the same points alone.
    float tolerance_ = ToleranceDefaultValue;
    /// Scales the distance along each strand. Borrowed, and may be null.
    const RampFunction* distanceRamp_ = nullptr;
    /// Only pushes points back onto the distribution mesh, not away from it.
    bool forceZeroDistanceToDistMesh_ = ForceZeroDistanceToDistMeshDefaultValue;
    bool affectSelectedOnly_ = AffectSelectedOnlyDefaultValue;
    std::string strandGroupPattern_;

    int iterationCount_ = IterationCountDefaultValue;
    float smoothing_ = SmoothingDefaultValue;
    /// The least share of its length that a strand may shrink to. It may never grow.
    float lengthCorrection_ = LengthCorrectionDefaultValue;
    bool preserveSegmentsLength_ = PreserveSegmentsLengthDefaultValue;

    /// Starts each `Apply` from the last one's shapes, which follow their roots but no other change of the input.
    bool preserveState_ = PreserveStateDefaultValue;
    /// The share of the way back that a strand which is no longer pushed makes in one `Apply`.
    float recoveryRate_ = RecoveryRateDefaultValue;
    /// The share of its largest displacement that it keeps for good.
    float plasticity_ = PlasticityDefaultValue;

private:
    /// In object space.
    struct StrandState {
        /// Starts from the input when that has another number of points, and otherwise follows the root's frame.
        void Synchronize(Span<const Vector3f> input, const Xform3f& strandToObject);
        void Recover(float step);
        void PlanRecovery(Span<const Vector3f> input, float plasticity);

        std::vector<Vector3f> points, recoveryStartPoints, recoveryTargetPoints;
        Xform3f transform;
        float initialLength = 0;
        /// 1 when no recovery is under way.
        float recoveryProgress = 1;
        float maximumDisplacement = 0;
        bool isPushed = false;
    };

    /// Tells how far past the tolerance the deepest pushed point was, 0 when none was pushed. The search for the first
    /// point starts from `firstTriangle`, which becomes the triangle that it found. That only speeds the search.
    float Push(Span<Vector3f> points, const SampledRamp& ramp, const CollisionRays& rays, int& firstTriangle) const;
    /// Smooths a pushed strand by the share of the smoothing that its push past the tolerance, `pushedPast`, earns.
    void SmoothAndLimitLength(StrandState& state, float pushedPast, Geometry::LineStrip3& strip) const;
    /// The kept shapes of strands known by id, and for the others their input moved as their neighbours' are.
    void CarryStates(const IHair& hair, Span<const CarriedStrandState> origins);

    std::optional<SignedDistanceField> data_;
    std::pair<int, int> distributionMeshFaces_;
    std::vector<StrandState> strandStates_;
    KeptStrandIds stateIds_;
};

}  // namespace Quorvel::Plumara
