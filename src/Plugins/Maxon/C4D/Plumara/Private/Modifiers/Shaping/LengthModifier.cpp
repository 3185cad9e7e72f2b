/*
 * Changes strand lengths through the engine's `Lengthener`, and keeps the settings that feed it
 * consistent. `SetDParameter` moves one bound when an edit of the other would cross it, and
 * `GetOperatorFactor` rescales the length settings when they stand for absolute lengths. `Apply`
 * then copies the parameters and adds the map and the channel before it runs the operator.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"

#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Lengthener;

const ModifierTable& LengthModifier::Table() {
    static const ModifierTable table({
        .name = "LengthModifier",
        .definition = &Lengthener::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Of(Value, Lengthener::Value),
                Row::Map(ValueMap),
                Row::Value(Unused, false),
                Row::Channel(ValueChannel),
                Row::Value(Minimum, 0.01).For(Lengthener::MinimumValue),
                Row::Value(Maximum, 10.0).For(Lengthener::MaximumValue),
                Row::Of(Randomize, Lengthener::Randomize),
                Row::Of(Seed, Lengthener::RandomSeed),
                Row::Of(UseScaling, Lengthener::UseScaling),
                Row::Of(SetAbsoluteLength, Lengthener::SetAbsoluteLength),
                Row::Of(ScaleWidth, Lengthener::ScaleWidth),
            },
    });
    return table;
}

bool LengthModifier::Apply(const Evaluation& evaluation) {
    Lengthener lengthener;
    CopyParametersTo(lengthener);
    lengthener.SetLengthMap(GetMap(ValueMap));
    lengthener.SetLengthChannel(GetChannel(ValueChannel));
    lengthener.Apply(evaluation.hair, evaluation.mesh);
    return true;
}

// The opposite bound is written straight into the container, so this method is not entered again
// for it. The edited value itself is stored by the base class at the end.
bool LengthModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    BaseContainer& data = *node->GetDataInstance();
    // With a minimum of 0.01, setting the maximum to 0.005 lowers the minimum to 0.005 as well.
    if (GetDescriptionId(id) == Maximum && data.GetFloat(Minimum) > value.GetFloat())
        data.SetFloat(Minimum, value.GetFloat());
    // With a maximum of 10, setting the minimum to 12 raises the maximum to 12.
    if (GetDescriptionId(id) == Minimum && data.GetFloat(Maximum) < value.GetFloat())
        data.SetFloat(Maximum, value.GetFloat());
    return ShapingModifier::SetDParameter(node, id, value, flags);
}

// The index is a row's, so it is turned into a parameter id first. With `SetAbsoluteLength` on, a
// stored 0.25 stands for 25, and with it off for 0.25. The two bounds take the same factor as the
// value, or they would limit it in another unit.
double LengthModifier::GetOperatorFactor(int index) const {
    constexpr double PercentFieldScale = 100;
    const int id = GetNodeParamId(index);
    return (id == Value || id == Minimum || id == Maximum) && GetBool(SetAbsoluteLength) ? PercentFieldScale : 1;
}

bool RegisterLengthModifier() {
    return RegisterModifier<LengthModifier>(
        {PluginId::LengthModifier, StringId::LengthModifier, "OLengthModifier", "PlumaraLength"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
