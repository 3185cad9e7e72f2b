/*
 * Binds a host modifier node to the engine's `NormalizeStrands`. The table ties parameter ids to
 * operator parameters; each compute fills a fresh operator through it, adds the map and channel,
 * and applies it to the evaluation's hair in place. One value can flow back: a grid size that the
 * operator chose is stored on the node. Nothing else is carried here from one compute to the next.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::NormalizeStrands;

const ModifierTable& NormalizeModifier::Table() {
    // Built once, at the first call, and shared by all instances of the modifier.
    static const ModifierTable table({
        .name = "NormalizeModifier",
        .definition = &NormalizeStrands::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Of(Resolution, NormalizeStrands::Resolution),
                Row::Of(SmoothingRadius, NormalizeStrands::SmoothingRadius),
                Row::Of(SmoothingIterations, NormalizeStrands::SmoothingIterations),
                Row::Of(Amount, NormalizeStrands::Amount),
                Row::EmptyMap(AmountMap),
                Row::Channel(AmountChannel),
                Row::Of(GridSize, NormalizeStrands::GridSize),
                Row::Of(Radius, NormalizeStrands::Radius),
                Row::Of(NearestCount, NormalizeStrands::NearestCount),
                Row::Of(Method, NormalizeStrands::Version),
            },
    });
    return table;
}

bool NormalizeModifier::Apply(const Evaluation& evaluation) {
    NormalizeStrands normalize;
    CopyParametersTo(normalize);
    // The rows of these two name no operator parameter, so they are handed over by hand, before
    // `Apply` reads them.
    normalize.amountMap = GetMap(AmountMap);
    normalize.amountChannel = GetChannel(AmountChannel);

    // Starts as false, so the node's own grid size stays untouched unless the operator reports a
    // choice.
    bool hasChosenGridSize = false;
    normalize.Apply(evaluation.hair, evaluation.mesh, hasChosenGridSize);
    // Written without a message: the output already has this size.
    if (hasChosenGridSize)
        Get()->GetDataInstance()->SetFloat(GridSize, normalize.Get<float>(NormalizeStrands::GridSize));
    return true;
}

bool RegisterNormalizeModifier() {
    return RegisterModifier<NormalizeModifier>(
        {PluginId::NormalizeModifier, StringId::NormalizeModifier, "ONormalizeModifier", "PlumaraNormalizeStrands"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
