/*
 * Pushes hair strands off the distribution mesh and any listed obstacle objects by handing both to
 * the `PushAwayFromSurface` engine operator. Each compute fetches the operator kept in `pusher_`
 * for the document's time, gives it the current parameters and obstacles, then lets it change the
 * hair in place. That kept operator is the state that links one frame to the next, and node copies
 * receive it too. The dirty check decides when a new time or a moved hair object makes the last
 * output stale.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::PushAwayFromSurface;

// The table is a function-local static, so it is built at the first call and every instance of the
// modifier refers to the same one.
const ModifierTable& PushAwayFromSurfaceModifier::Table() {
    using Pusher = PushAwayFromSurface;
    static const ModifierTable table({
        .name = "PushAwayFromSurfaceModifier",
        .definition = &Pusher::GetOperatorDefinition(),
        // Only the distance and the pattern are the operator's parameters; the rest are its fields.
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Of(Distance, Pusher::DistanceParameterName),
                Row::Of(Tolerance, Pusher::ToleranceParameterName),
                Row::Custom(CollisionObjects, InExcludeData::TypeId),
                Row::Value(CollideWithDistributionMesh, true),
                // Editing the ramp is a change like any other.
                Row::Ramp(DistanceRamp, Row::RampShape::Falling),
                Row::Value(PreserveState, Pusher::PreserveStateDefaultValue),
                Row::Value(IterationCount, Pusher::IterationCountDefaultValue),
                Row::Value(Smoothing, double(Pusher::SmoothingDefaultValue)),
                Row::Value(LengthCorrection, double(Pusher::LengthCorrectionDefaultValue)),
                Row::Value(PreserveSegmentLengths, Pusher::PreserveSegmentsLengthDefaultValue),
                Row::Value(RecoveryRate, double(Pusher::RecoveryRateDefaultValue)),
                Row::Value(Plasticity, double(Pusher::PlasticityDefaultValue)),
                Row::Value(ForceZeroDistanceToDistributionMesh, Pusher::ForceZeroDistanceToDistMeshDefaultValue),
            },
    });
    return table;
}

PushAwayFromSurfaceModifier::PushAwayFromSurfaceModifier() : ShapingModifier(Table()) {}
// Defined here, where `PushAwayFromSurface` is a complete type; the header only declares it
// forward.
PushAwayFromSurfaceModifier::~PushAwayFromSurfaceModifier() = default;

bool PushAwayFromSurfaceModifier::Apply(const Evaluation& evaluation) {
    // Without a document the time falls back to a default `BaseTime`, the same fallback that
    // `CheckDirty` uses.
    PushAwayFromSurface& pusher = pusher_.StartFrame(evaluation.doc ? evaluation.doc->GetTime() : BaseTime());
    // The operator outlives a compute, so settings and obstacles are both given again each time,
    // before the push; otherwise it would run with those of an earlier compute.
    SetSettings(pusher);
    SetObstacles(pusher, evaluation);
    pusher.Apply(evaluation.hair, evaluation.mesh);
    // Success is reported whatever the push did to the hair.
    return true;
}

bool PushAwayFromSurfaceModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                         COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // With no copy flags the base class's copy is all that is wanted, and the destination keeps
    // its own operator state.
    if (flags == COPYFLAGS::NONE) return true;
    // Shared, not copied: the state is copied only when a compute of the source or of the copy writes it.
    auto& copy = *static_cast<PushAwayFromSurfaceModifier*>(destination);
    copy.pusher_ = pusher_;
    return true;
}

void PushAwayFromSurfaceModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // The obstacles are placed in the hair's space: a hair that moves alone meets them elsewhere.
    if (IsHairObjectMoved() && HasDependencies()) InvalidateOutput();
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    // The hair object's movement is tested before this return, so a move at an unchanged time
    // still invalidates the output.
    if (time == lastCheckedTime_) return;
    // Noted even while `PreserveState` is off, so that switching it on later at the same frame
    // does not count as a change of time.
    lastCheckedTime_ = time;
    if (GetBool(PreserveState)) InvalidateOutput();
}

void PushAwayFromSurfaceModifier::SetSettings(PushAwayFromSurface& pusher) {
    // No parameter controls this one: the push is not limited to selected strands.
    pusher.affectSelectedOnly_ = false;
    pusher.distanceRamp_ = GetRamp(DistanceRamp);
    pusher.strandGroupPattern_ = GetText(StrandGroupPattern);
    pusher.distance_ = GetFloat(Distance);
    pusher.tolerance_ = GetFloat(Tolerance);
    pusher.preserveState_ = GetBool(PreserveState);
    pusher.iterationCount_ = GetInt(IterationCount);
    pusher.smoothing_ = GetFloat(Smoothing);
    pusher.lengthCorrection_ = GetFloat(LengthCorrection);
    pusher.preserveSegmentsLength_ = GetBool(PreserveSegmentLengths);
    pusher.recoveryRate_ = GetFloat(RecoveryRate);
    pusher.plasticity_ = GetFloat(Plasticity);
    pusher.forceZeroDistanceToDistMesh_ = GetBool(ForceZeroDistanceToDistributionMesh);
}

// Everything is brought into the hair object's space, where the strands are. The distribution mesh
// must be added first, because the operator is told its place in the list by index.
void PushAwayFromSurfaceModifier::SetObstacles(PushAwayFromSurface& pusher, const Evaluation& evaluation) const {
    std::vector<PolygonMeshWithTransform> obstacles;
    const bool hasDistributionMesh = GetBool(CollideWithDistributionMesh) && evaluation.mesh;
    if (hasDistributionMesh) {
        // The strands stand in the hair object's space, and the mesh in its own: so they do while the hair object
        // follows it.
        const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
        AddMeshWithTransform(obstacles, evaluation.mesh,
                             meshToHair == Matrix() ? Geometry::Xform3f::Identity() : GetCommonValue(meshToHair));
    }

    // The others are placed in the hair object's space too.
    LinkedMeshes linked;
    // The inverse matrix takes world positions into the hair's space: with an unrotated, unscaled
    // hair object at x = 100, an obstacle at world x = 130 lands at x = 30.
    GetLinkedMeshesWithTransform(Get(), CollisionObjects, linked, GetHairObjectMatrix().GetInverse(), evaluation.doc);
    // Appended behind the distribution mesh, which keeps index 0. With that mesh and two linked
    // ones the list runs 0, 1, 2 and the operator gets 0; without it the linked meshes start at 0
    // and the operator gets -1, for none.
    obstacles.insert(obstacles.end(), linked.meshesWithTransform.begin(), linked.meshesWithTransform.end());
    // The operator copies the meshes, so the linked ones may go.
    pusher.SetTargetCollisionObjects(obstacles, hasDistributionMesh ? 0 : -1);
}

void PushAwayFromSurfaceModifier::GetDependencies(AtomArray& objects, bool& hide) {
    // Reads the same list as `SetObstacles`. The distribution mesh is not added here.
    GetDependenciesFromIxExcludeList(Get(), CollisionObjects, 0, objects);
    hide = false;
}

bool PushAwayFromSurfaceModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    // The base class fills in the description first; if that fails, the link field is left alone.
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    C4DGUISetupLinkForDistributionMesh(description, CollisionObjects);
    return true;
}

bool RegisterPushAwayFromSurfaceModifier() {
    // Cinema 4D finds the plugin of a saved object by its id, so a changed id would cut existing
    // scenes off from this modifier.
    return RegisterModifier<PushAwayFromSurfaceModifier>(
        {PluginId::PushAwayFromSurfaceModifier, StringId::PushAwayFromSurfaceModifier, "OPushAwayFromSurfaceModifier",
         "PlumaraPushAwayFromSurface"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
