/*
 * Turns incoming strands into guides written to the operator's output data, which is then flagged
 * as holding guides. It also looks down the stack for what uses those guides, to tell whether a
 * share of the strands would do.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromHairModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorStack.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Plumara/Private/GuidesFromHairGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Plugins::Plumara::GuidesFromHairGenerator;

const ModifierTable& GuidesFromHairModifier::Table() {
    static const ModifierTable table({
        .name = "GuidesFromHairModifier",
        .definition = &GuidesFromHairGenerator::GetOperatorDefinition(),
        .plugs = {PlugId::InputHair, PlugId::OutputGuides},
    });
    return table;
}

// The first enabled operator below that either grows hair from guides or ends them decides;
// disabled ones and all other types are passed over. With a switched-off mesh converter and then
// Hair from Guides below, the answer is true; with the converter switched on, it is false.
bool GuidesFromHairModifier::NeedsEveryStrand() const {
    // Hair from Guides grows from these guides until another operator starts the guides anew or a converter ends the
    // stack.
    for (BaseObject* later = GetObject()->GetNext(); later; later = later->GetNext()) {
        const int type = later->GetType();
        const bool endsGuides = OperatorStack::IsGuidesSource(type) || type == PluginId::MeshFromStrandsModifier ||
                                type == PluginId::CurvesFromStrandsModifier;
        if ((type != PluginId::HairFromGuidesModifier && !endsGuides) || !IsEnabled(later)) continue;
        return !endsGuides;
    }
    return false;
}

bool GuidesFromHairModifier::Apply(const Evaluation& evaluation) {
    // The cast relies on the output plug that Table() names, OutputGuides.
    GuidesFromHairGenerator::Evaluate(evaluation.input, static_cast<GuidesData&>(evaluation.output).GetGuides());
    evaluation.output.SetHoldsGuides(true);
    return true;
}

bool RegisterGuidesFromHairModifier() {
    return RegisterModifier<GuidesFromHairModifier>({PluginId::GuidesFromHairModifier, StringId::GuidesFromHairModifier,
                                                     "OGuidesFromHairModifier", "PlumaraGuidesFromHair"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
