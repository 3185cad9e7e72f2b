/*
 * Moves strand points by a noise field through the engine's `Noise`, and decides when the result
 * is out of date. `Apply` computes in the space of the mesh that the strands grow on, with the
 * document's time as the field's time. The direction of the drift is either a stored vector or the
 * place of a linked object, which `GetDParameter` puts in the vector's stead. Time and that place
 * are no edits of a parameter, so `CheckDirty` remembers both and compares them at each check.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Noise;

namespace {

/// The setting of a ramp's interface that makes it taller, and the size that the amount ramp gets.
constexpr int RampInterfaceSize = 10017, AmountRampSize = 100;

/// Where the direction object stands, which is the direction from the world's origin that it stands for.
Vector GetDirectionObjectPlace(const GeListNode* node) {
    GeData holder;
    const BaseList2D* link = GetNodeLink(node, NoiseModifier::DirectionObject, holder, node->GetDocument());
    // A missing link, or one to something other than an object, gives the zero vector.
    const auto* object = link ? link->As<BaseObject>() : nullptr;
    return object ? object->GetMg().off : Vector();
}

}  // namespace

const ModifierTable& NoiseModifier::Table() {
    static const ModifierTable table({
        .name = "NoiseModifier",
        .definition = &Noise::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, Noise::StrandGroupPattern),
                Row::Of(Seed, Noise::RandomSeed),
                Row::Of(Amount, Noise::Amount),
                Row::Of(AmountVector, Noise::AmountVector),
                Row::Ramp(AmountRamp).For(Noise::AmountCurve),
                Row::Map(AmountMap),
                Row::Channel(AmountChannel),
                Row::Of(NoiseScale, Noise::NoiseScale),
                Row::Of(WorldSpace, Noise::WorldSpace),
                Row::Of(PreserveStrandLength, Noise::PreserveStrandLength),
                Row::Of(SpaceOffset, Noise::SpaceOffset),
                Row::Of(TimeOffset, Noise::TimeOffset),
                Row::Of(MovementDirection, Noise::MovementDirection),
                Row::Of(MovementSpeed, Noise::MovementSpeed),
                Row::Value(UseDirectionObject, false),
                Row::Value(DirectionObject, BaseLink()),
            },
    });
    return table;
}

bool NoiseModifier::Apply(const Evaluation& evaluation) {
    // The field lies in the space of the strands' mesh and moves with it, as while the hair object follows the mesh.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    // Only the lifetime of this object matters, as nothing reads it later. It has to be made
    // before the operator takes the hair and to last until the computation is done; as an unnamed
    // temporary it would end on this line.
    const CarriedToMesh onMesh(evaluation.hair, meshToHair);
    // The right-hand matrix acts first, taking a point from the mesh to the hair object and then
    // to the world. An identity needs no product, so the hair object's matrix is then used
    // unchanged.
    const Matrix meshToWorld = meshToHair == Matrix() ? GetHairObjectMatrix() : GetHairObjectMatrix() * meshToHair;
    Noise noise(evaluation.hair, GetRamp(AmountRamp));
    CopyParametersTo(noise);
    // In seconds, so the drift does not depend on the frame rate. Without a document the field
    // stands at time 0.
    noise.time = evaluation.doc ? evaluation.doc->GetTime().Get() : 0;
    noise.amountChannel = GetChannel(AmountChannel);
    noise.SetAmountMap(GetMap(AmountMap));
    noise.SetHairObjectToWorldTransform(GetCommonValue(meshToWorld));
    noise.Compute(evaluation.mesh);
    return true;
}

// The last seen time and place go along with the copy. Without them its first check would compare
// against default values and could discard an output that is still valid.
bool NoiseModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                           AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto* copy = static_cast<NoiseModifier*>(destination);
    copy->time_ = time_;
    copy->directionPlace_ = directionPlace_;
    return true;
}

bool NoiseModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    // The base class has to fill the description first, since this changes the entry of a ramp
    // that must already be there.
    SetGUIDescriptionInt32(description, AmountRamp, RampInterfaceSize, AmountRampSize);
    return true;
}

// While `UseDirectionObject` is on, reading the direction yields the linked object's place. The
// stored vector is not touched, so it is back as soon as the switch goes off.
bool NoiseModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (GetDescriptionId(id) != MovementDirection || !GetNodeBool(node, UseDirectionObject))
        return ShapingModifier::GetDParameter(node, id, value, flags);
    value = GetDirectionObjectPlace(node);
    // Tells Cinema 4D that the value has been supplied here.
    flags |= DESCFLAGS_GET::PARAM_GET;
    return true;
}

void NoiseModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // A moved hair object matters only to a field that is fixed in the world.
    bool isDirty = IsHairObjectMoved() && GetBool(WorldSpace);
    if (const BaseTime time = doc ? doc->GetTime() : BaseTime(); time != time_) {
        // Stored even at speed 0, so that a step in time is noticed once. Going from frame 10 to
        // 11 in still air updates `time_` and leaves the output alone.
        time_ = time;
        isDirty |= GetFloat(MovementSpeed) > 0;
    }
    // The direction only steers the drift: still air stays where it is wherever the object goes.
    if (const Vector place = GetBool(UseDirectionObject) ? GetDirectionObjectPlace(op) : Vector();
        place != directionPlace_) {
        // With the switch off the place counts as zero, so flipping the switch is itself a change
        // unless the object stands at the origin.
        directionPlace_ = place;
        isDirty |= GetFloat(MovementSpeed) > 0;
    }
    if (isDirty) InvalidateOutput();
}

// Exactly one of the two sources of the direction can be edited at a time, in step with the choice
// that `GetDParameter` makes.
bool NoiseModifier::IsParameterEnabled(int id) const {
    if (id == DirectionObject) return GetBool(UseDirectionObject);
    if (id == MovementDirection) return !GetBool(UseDirectionObject);
    return true;
}

bool RegisterNoiseModifier() {
    return RegisterModifier<NoiseModifier>(
        {PluginId::NoiseModifier, StringId::NoiseModifier, "ONoiseModifier", "PlumaraLogo"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
