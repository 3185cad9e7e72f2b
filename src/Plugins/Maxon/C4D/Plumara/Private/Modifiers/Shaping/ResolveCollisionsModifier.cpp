#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"

#include <algorithm>
#include <vector>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::ResolveCollisions;

namespace {

/// The entries of the obstacle list that collide: those whose first flag is set.
constexpr int EnabledObstacles = 1;

/// The limits of "Angle Step" in the description, 0.01 and 45 degrees. A script or a scene may store any value; held
/// within these, a search over half a turn takes at most 18,000 steps.
constexpr float SmallestAngleStep = 0.01f * Geometry::Pi / 180, LargestAngleStep = 45 * Geometry::Pi / 180;

float LimitAngleStep(float step) {
    return step >= SmallestAngleStep ? std::min(step, LargestAngleStep) : SmallestAngleStep;
}

}  // namespace

const ModifierTable& ResolveCollisionsModifier::Table() {
    static const ModifierTable table({
        .name = "ResolveCollisionsModifier",
        .definition = &ResolveCollisions::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, ResolveCollisions::StrandGroupPattern),
                Row::Of(Mode, ResolveCollisions::ResolveMode),
                Row::Of(PreserveRotations, ResolveCollisions::PreserveRotations),
                Row::Of(AngleStep, ResolveCollisions::AngleStep),
                Row::Of(Plasticity, ResolveCollisions::Plasticity),
                Row::Of(RecoveryRate, ResolveCollisions::RecoveryRate),
                Row::Ramp(RecoveryRamp),
                Row::Of(AngleMax, ResolveCollisions::AngleMax),
                Row::Of(AngleMaxBackward, ResolveCollisions::AngleMaxBackward),
                Row::Of(ScaleMinimum, ResolveCollisions::ScaleMinimum),
                Row::Of(ScaleAngle, ResolveCollisions::ScaleAngle),
                Row::Of(AngleSegmentMax, ResolveCollisions::AngleSegmentMax),
                Row::Of(AffectedSegmentCount, ResolveCollisions::AffectedSegmentCount),
                Row::Of(AffectedFalloff, ResolveCollisions::AffectedFalloff),
                Row::Value(CollideWithDistributionMesh, true),
                Row::Custom(CollisionObjects, InExcludeData::TypeId),
            },
    });
    return table;
}

ResolveCollisionsModifier::ResolveCollisionsModifier() : ShapingModifier(Table()) {}
ResolveCollisionsModifier::~ResolveCollisionsModifier() = default;

bool ResolveCollisionsModifier::Apply(const Evaluation& evaluation) {
    // Without Preserve Rotations every frame is computed from its input alone: the strands' states are only scratch,
    // whose storage one compute leaves to the next.
    ResolveCollisions& resolver = GetBool(PreserveRotations)
                                      ? resolver_.StartFrame(evaluation.doc ? evaluation.doc->GetTime() : BaseTime())
                                      : resolver_.WithoutCarrying();
    CopyParametersTo(resolver);
    resolver.SetParameterValue(ResolveCollisions::AngleStep, LimitAngleStep(GetFloat(AngleStep)));
    resolver.SetRecoveryCurve(GetRamp(RecoveryRamp));

    // The strands are resolved in their mesh's space, where the mesh gives their roots their frames and lies itself.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    const CarriedToMesh onMesh(evaluation.hair, meshToHair);
    const Matrix meshToWorld = meshToHair == Matrix() ? GetHairObjectMatrix() : GetHairObjectMatrix() * meshToHair;
    std::vector<PolygonMeshWithTransform> obstacles;
    if (GetBool(CollideWithDistributionMesh) && evaluation.mesh)
        AddMeshWithTransform(obstacles, evaluation.mesh, Geometry::Xform3f::Identity());
    // The listed objects are placed there too, where the strands are.
    LinkedMeshes linked;
    GetLinkedMeshesWithTransform(Get(), CollisionObjects, linked, meshToWorld.GetInverse(), evaluation.doc,
                                 EnabledObstacles);
    obstacles.insert(obstacles.end(), linked.meshesWithTransform.begin(), linked.meshesWithTransform.end());
    // The operator refuses a mesh without triangles and with it every other; such a mesh has nothing to collide with.
    std::erase_if(obstacles, [](const PolygonMeshWithTransform& obstacle) {
        return !obstacle.mesh || obstacle.mesh->GetTriangleCount() == 0;
    });

    // A hair that the operator cannot resolve goes on unchanged; the operator has said why.
    resolver.Apply(evaluation.hair, obstacles, evaluation.mesh);
    return true;
}

bool ResolveCollisionsModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                       COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    if (flags == COPYFLAGS::NONE) return true;
    // Shared, not copied: the state is copied only when a compute of the source or of the copy writes it.
    auto& copy = *static_cast<ResolveCollisionsModifier*>(destination);
    copy.resolver_ = resolver_;
    return true;
}

void ResolveCollisionsModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // The obstacles are placed in the hair's space: a hair that moves alone meets them elsewhere.
    if (IsHairObjectMoved() && HasDependencies()) InvalidateOutput();
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    if (time == lastCheckedTime_) return;
    lastCheckedTime_ = time;
    // Without Preserve Rotations a frame is computed from its input and obstacles alone, whose changes come as such.
    if (GetBool(PreserveRotations)) InvalidateOutput();
}

bool ResolveCollisionsModifier::IsParameterEnabled(int id) const {
    const bool isSoft = GetInt(Mode) == ResolveCollisions::Soft;
    if (id >= AngleMax && id <= ScaleAngle) return !isSoft;
    if (id >= AngleSegmentMax && id <= AffectedFalloff) return isSoft;
    return true;
}

void ResolveCollisionsModifier::GetDependencies(AtomArray& objects, bool& hide) {
    GetDependenciesFromIxExcludeList(Get(), CollisionObjects, EnabledObstacles, objects);
    hide = false;
}

bool ResolveCollisionsModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    C4DGUISetupLinkForDistributionMesh(description, CollisionObjects);
    return true;
}

bool RegisterResolveCollisionsModifier() {
    return RegisterModifier<ResolveCollisionsModifier>({PluginId::ResolveCollisionsModifier,
                                                        StringId::ResolveCollisionsModifier,
                                                        "OResolveCollisionsModifier", "PlumaraResolveCollisions"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
