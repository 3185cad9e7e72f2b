#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

#include <algorithm>

#include "NativeTools/Format.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The render's strands that a share lacks pass on through an operator that keeps the strands' ids, and one that names
/// its new strands by them gives its own. After an operator that names strands otherwise, or removes them, they would
/// no longer be the render's, and a new strand would avoid ids that are free: they are forgotten.
void ForgetStaleStrandsOfRenderAlone(const Hair& input, Hair& output) {
    const auto absent = output.ShareStrandsOfRenderAlone();
    if (!absent || absent != input.ShareStrandsOfRenderAlone()) return;
    const Span<const Quorvel::Plumara::StrandId> before = input.ReadStrandIds(), after = output.ReadStrandIds();
    if (before.data() == after.data() && before.size() == after.size()) return;
    if (!std::ranges::equal(before, after)) output.SetStrandsOfRenderAlone(nullptr);
}

}  // namespace

bool ShapingModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread* thread,
                              BaseObject* cacheObject) {
    if (!IsEnabled(mod) || isOutputValid_) return false;

    GeData inputHolder, outputHolder;
    const HairData* input = TakeInput(cacheObject, inputHolder);
    const PlugId outputPlug = GetOutputPlug();
    HairData* output = outputPlug == PlugId::OutputGuides ? GetGuidesData(outputPlug, outputHolder)
                                                          : GetStrandsData(outputPlug, outputHolder);
    if (!output) return ReportMissing("Output");
    if (!input) {
        // Strands that were made before the input went would pass for this modifier's work.
        ReportMissing("Input");
        output->GetHair().Clear();
        Publish(mod, cacheObject, outputPlug, *output, true);
        return true;
    }
    missingInput_.Withdraw();

    const Hair& source = input->GetHair();
    output->SetValue(source);
    output->SetHoldsGuides(input->HoldsGuides());
    const auto mesh = source.HasDistributionMesh() ? source.GetDistributionMeshSA() : nullptr;

    // A map whose preparation was broken off samples white and stays dirty, so the next evaluation computes again.
    UpdateMaps(doc, thread);
    if (!Apply({output->GetHair(), source, mesh.get(), *output, doc, thread})) return false;
    ForgetStaleStrandsOfRenderAlone(source, output->GetHair());

    Publish(mod, cacheObject, outputPlug, *output, false);
    return true;
}

void ShapingModifier::Publish(BaseObject* mod, BaseObject* cacheObject, PlugId outputPlug, HairData& output,
                              bool createCache) {
    output.GetHair().SetDirty();
    if (outputPlug == PlugId::OutputGuides) {
        SetGuidesData(outputPlug, static_cast<GuidesData*>(&output), true);
    } else {
        SetStrandsData(outputPlug, &output, true);
    }
    SetStrandCache(cacheObject, mod, &output, createCache);
    isOutputValid_ = true;
}

PlugId ShapingModifier::GetOutputPlug() const {
    for (const PlugId plug : {PlugId::OutputHair, PlugId::OutputGuides})
        if (HasPlug(plug)) return plug;
    return PlugId::OutputStrands;
}

HairData* ShapingModifier::TakeInput(BaseObject* cacheObject, GeData& holder) {
    const PlugId plug = HasPlug(PlugId::InputHair) ? PlugId::InputHair : PlugId::InputStrands;
    if (!CheckStrandCache(cacheObject, GetObject())) return GetStrandsData(plug, holder);

    HairData* input = GetStrandCache(cacheObject, holder);
    if (input) SetStrandsData(plug, input, false);
    return input;
}

bool ShapingModifier::ReportMissing(const char* side) {
    const std::string line = Format("{}:: {} {} is null", GetTable().name, side, GetTable().strandsNoun);
    if (std::string_view(side) == "Input")
        missingInput_.Say(line);
    else
        PlPrintf("%s", line.c_str());
    return false;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
