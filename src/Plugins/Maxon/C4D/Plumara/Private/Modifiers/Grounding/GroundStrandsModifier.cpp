/*
 * Runs one evaluation of the modifier: strands come in from the cache or the input plug, are
 * copied to the output, and go on through the output plug and the cache. The grounding itself is
 * the base's work, recorded from the input and applied to the output. The base's flags decide
 * whether an evaluation is due at all.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"

#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

const ModifierTable& GroundStrandsModifier::Table() {
    // Built at the first call and shared by the instances; the constructor hands it to the base
    // before this class's own members exist.
    static const ModifierTable table({
        .name = "GroundStrandsModifier",
        .definition = &Quorvel::Plumara::HairGrounder::GetOperatorDefinition(),
        .plugs = {PlugId::InputMesh, PlugId::InputStrands, PlugId::OutputStrands},
        .parameters = GetGroundingRows(),
    });
    return table;
}

bool GroundStrandsModifier::Compute(BaseObject* mod, BaseDocument*, BaseObject*, BaseThread*, BaseObject* cacheObject) {
    if (!IsEnabled(mod) || IsGroundingCurrent()) return false;

    GeData inputHolder, outputHolder;
    const HairData* input = TakeInput(cacheObject, inputHolder);
    if (!input) {
        missingInput_.Say("GroundStrandsModifier:: Input guides is null");
        return false;
    }
    missingInput_.Withdraw();
    PlPrintfNull("GroundStrandsModifier:: Input strand count [%d]", input->GetHair().GetStrandCount());
    HairData* output = GetStrandsData(PlugId::OutputStrands, outputHolder);
    if (!output) {
        PlPrintf("GroundStrandsModifier:: Output guides is null");
        return false;
    }

    output->SetValue(input->GetHair());
    output->SetHoldsGuides(input->HoldsGuides());
    // While ungrounded, the test stops at its first half, so the mesh is not validated and the
    // output is given none.
    if (IsGrounded() && ValidateDistributionMesh(mod, ToParameterId(PlugId::InputMesh)))
        output->GetHair().SetDistributionMesh(GetDistributionMeshAccess());

    // A failure here or in the next step is only logged, and the output is still handed on.
    if (!ComputeGrounding(mod, input->GetHair())) PlPrintf("GroundStrandsModifier:: ComputeGrounding() error");
    if (!ApplyGrounding(mod, output->GetHair())) PlPrintf("GroundStrandsModifier:: ApplyGrounding() error");

    output->GetHair().SetDirty();
    SetOutputStrandsData(output, true);
    SetStrandCache(cacheObject, mod, output, false);
    SetGroundingComputed();
    isOutputValid_ = true;
    PlPrintfNull("GroundStrandsModifier:: Output strand count [%d]", output->GetHair().GetStrandCount());
    return true;
}

HairData* GroundStrandsModifier::TakeInput(BaseObject* cacheObject, GeData& holder) {
    // With nothing new in the cache, as when only the surface moved, the strands kept on the plug
    // serve again.
    if (!CheckStrandCache(cacheObject, GetObject())) return GetStrandsData(PlugId::InputStrands, holder);
    HairData* input = GetStrandCache(cacheObject, holder);
    // Kept for later evaluations that find no new strands.
    if (input) SetInputStrandsData(input, false);
    return input;
}

bool RegisterGroundStrandsModifier() {
    return RegisterModifier<GroundStrandsModifier>({PluginId::GroundStrandsModifier, StringId::GroundStrandsModifier,
                                                    "OGroundStrandsModifier", "PlumaraGroundStrands"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
