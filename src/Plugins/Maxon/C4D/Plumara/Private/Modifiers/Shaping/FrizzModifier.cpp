/*
 * Runs the engine's `Frizzer` over the evaluated hair with the settings that the table lists. The
 * ramp goes in at construction, the table's parameters through the base class's general copy, and
 * the map and the two channels through setters. `Compute` comes last, since it works with what was
 * set before it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Frizzer;

const ModifierTable& FrizzModifier::Table() {
    static const ModifierTable table({
        .name = "FrizzModifier",
        .definition = &Frizzer::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Of(Amount, Frizzer::Amount),
                Row::Map(AmountMap),
                Row::Ramp(AmountRamp).For(Frizzer::AmountCurve),
                Row::Channel(AmountChannel).For(Frizzer::AddOutlierChannel),
                Row::Of(Scale, Frizzer::Scale),
                Row::Of(IsLengthDependent, Frizzer::IsLengthDependent),
                Row::Of(OutlierShare, Frizzer::OutlierPercent),
                Row::Of(OutlierAmount, Frizzer::OutlierAmount),
                Row::Of(Seed, Frizzer::RandomSeed),
                Row::Of(StrandGroup, Frizzer::StrandGroup),
                Row::Channel(GroupChannel),
            },
    });
    return table;
}

// A new operator is made for each evaluation, so no setting is left over from an earlier one.
bool FrizzModifier::Apply(const Evaluation& evaluation) {
    Frizzer frizzer(evaluation.hair, GetRamp(AmountRamp));
    CopyParametersTo(frizzer);
    frizzer.SetFrizzMap(GetMap(AmountMap));
    // The table ties this id to `AddOutlierChannel`, which only tells the operator to add its
    // outliers, so the channel itself has to be passed here.
    frizzer.SetFrizzChannel(GetChannel(AmountChannel));
    frizzer.SetGroupChannel(GetChannel(GroupChannel));
    frizzer.Compute(evaluation.mesh);
    return true;
}

bool RegisterFrizzModifier() {
    return RegisterModifier<FrizzModifier>(
        {PluginId::FrizzModifier, StringId::FrizzModifier, "OFrizzModifier", "PlumaraFrizz"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
