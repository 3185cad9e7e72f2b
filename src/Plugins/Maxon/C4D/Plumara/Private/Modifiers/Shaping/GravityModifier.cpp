#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"

#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Gravity;

const ModifierTable& GravityModifier::Table() {
    static const ModifierTable table({
        .name = "GravityModifier",
        .definition = &Gravity::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(Force, Gravity::ForceParameterName),
                Row::Ramp(ForceRamp, Row::RampShape::Falling).For(Gravity::AmountCurveParameterName),
                Row::Map(ForceMap),
                Row::Channel(ForceChannel),
                Row::Value(Direction, Vector(0, -1, 0)),
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
            },
    });
    return table;
}

bool GravityModifier::Apply(const Evaluation& evaluation) {
    Gravity gravity(evaluation.hair, GetRamp(ForceRamp));
    gravity.SetForce(GetFloat(Force));
    gravity.SetForceDirection(GetVector(Direction));
    gravity.SetForceMap(GetMap(ForceMap));
    gravity.forceChannel = GetChannel(ForceChannel);
    gravity.SetStrandGroup(GetText(StrandGroupPattern));
    gravity.SetHairObjectToWorldTransform(GetCommonValue(GetHairObjectMatrix()));
    gravity.Compute(evaluation.mesh);
    return true;
}

void GravityModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    const Vector rotation = MatrixToHPB(GetCheckedHairObjectMatrix());
    if (std::exchange(hairObjectRotation_, rotation) != rotation) InvalidateOutput();
}

bool RegisterGravityModifier() {
    return RegisterModifier<GravityModifier>(
        {PluginId::GravityModifier, StringId::GravityModifier, "OGravityModifier", "PlumaraGravity"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
