// A long session of edits, evaluations and undos leaves the heap as large as it was after the first of them.

#include <malloc.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "System/SystemScene.h"

namespace Quorvel::Testing {
namespace {

namespace P = Plugin;

/// Bytes in use on the heap, in small blocks and in mapped ones.
std::size_t GetLiveHeap() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// A parameter that an edit changes, and the value that the edit gives it in round `round`.
struct Edited {
    int op;
    int id;
    GeData (*value)(int round);
};

const Edited Edits[] = {
    {0, P::GuidesFromMeshModifier::Count, [](int round) { return GeData(70 + round % 20); }},
    {0, P::GuidesFromMeshModifier::Length, [](int round) { return GeData(15.0 + round % 7); }},
    {1, P::HairFromGuidesModifier::RenderCount, [](int round) { return GeData(2500 + 37 * (round % 13)); }},
    {1, P::HairFromGuidesModifier::Seed, [](int round) { return GeData(round % 17); }},
    {2, P::ClumpModifier::Amount, [](int round) { return GeData(0.5 + 0.05 * (round % 10)); }},
    {3, P::CurlModifier::Magnitude, [](int round) { return GeData(1.0 + 0.25 * (round % 9)); }},
    {4, P::FrizzModifier::Amount, [](int round) { return GeData(0.5 + 0.1 * (round % 11)); }},
    {5, P::NoiseModifier::Seed, [](int round) { return GeData(round % 23); }},
    {6, P::LengthModifier::Randomize, [](int round) { return GeData(0.05 * (round % 8)); }},
    {7, P::GravityModifier::Force, [](int round) { return GeData(1.0 + 0.5 * (round % 6)); }},
};

/// Each round edits one parameter and evaluates; one round in ten takes its edit back.
void EditAndEvaluate(const Groom& groom, int firstRound, int roundCount) {
    for (int round = firstRound; round < firstRound + roundCount; ++round) {
        const Edited& edit = Edits[round % std::size(Edits)];
        Edit(groom[edit.op], edit.id, edit.value(round / int(std::size(Edits))));
        if (round % 10 == 9) {
            EXPECT_TRUE(GetActiveDocument()->DoUndo());
            Evaluate();
        }
    }
}

using LongSessionTest = SystemTest;

TEST_F(LongSessionTest, AThousandEditsAndEvaluationsDoNotGrowTheHeap) {
    // Past the host's hundred undo steps, so that the history no longer grows either.
    constexpr int WarmUpRounds = 200, Rounds = 1000;
    // Room for the allocator's own bookkeeping, and for steps of the history that hold larger nodes than others.
    constexpr std::size_t Margin = 4 << 20;

    const FullStack stack;
    EditAndEvaluate(stack.strands, 0, WarmUpRounds);
    const std::size_t before = GetLiveHeap();
    EditAndEvaluate(stack.strands, WarmUpRounds, Rounds);
    const std::size_t after = GetLiveHeap();
    EXPECT_LT(after, before + Margin) << "The heap grew from " << before << " to " << after << " bytes";
}

}  // namespace
}  // namespace Quorvel::Testing
