// A long session of edits, evaluations, undos, draws and renders leaves the heap as large as it was after the first of
// them.

#include <malloc.h>

#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Support/Foundation/Sanitizers.h"
#include "System/SystemScene.h"

namespace Quorvel::Testing {
namespace {

namespace P = Plugin;

/// A parameter that an edit changes, and the value that it gives it in its `turn`th edit.
struct Edited {
    int op;
    int id;
    GeData (*value)(int turn);
};

/// The values return every `TurnCount` turns, so that the groom and its history are the same again after each
/// `PeriodRounds`.
constexpr int TurnCount = 5;

const Edited Edits[] = {
    {0, P::GuidesFromMeshModifier::Count, [](int turn) { return GeData(70 + 3 * turn); }},
    {0, P::GuidesFromMeshModifier::Length, [](int turn) { return GeData(15.0 + turn); }},
    {1, P::HairFromGuidesModifier::RenderCount, [](int turn) { return GeData(2500 + 100 * turn); }},
    {1, P::HairFromGuidesModifier::Seed, [](int turn) { return GeData(turn); }},
    {2, P::ClumpModifier::Amount, [](int turn) { return GeData(0.5 + 0.1 * turn); }},
    {3, P::CurlModifier::Magnitude, [](int turn) { return GeData(1.0 + 0.5 * turn); }},
    {4, P::FrizzModifier::Amount, [](int turn) { return GeData(0.5 + 0.2 * turn); }},
    {5, P::NoiseModifier::Seed, [](int turn) { return GeData(turn); }},
    {6, P::LengthModifier::Randomize, [](int turn) { return GeData(0.05 * turn); }},
    {7, P::GravityModifier::Force, [](int turn) { return GeData(1.0 + 0.5 * turn); }},
};

constexpr int EditCount = int(std::size(Edits));
/// Each run of the edits goes to the other groom, so that the one that ends in a mesh is edited as often.
constexpr int GroomCount = 2;
constexpr int PeriodRounds = TurnCount * EditCount * GroomCount;
/// A render now and then, which copies the document and fetches the hair of both grooms.
constexpr int RenderRounds = 50;

/// Each round edits one parameter, evaluates and draws the viewport; one round in ten takes its edit back.
void EditAndEvaluate(const FullStack& stack, int firstRound, int roundCount) {
    for (int round = firstRound; round < firstRound + roundCount; ++round) {
        const Edited& edit = Edits[round % EditCount];
        const Groom& groom = (round / EditCount) % GroomCount == 0 ? stack.strands : stack.mesh;
        Edit(groom[edit.op], edit.id, edit.value(round / EditCount % TurnCount));
        if (round % 10 == 9) {
            EXPECT_TRUE(GetActiveDocument()->DoUndo());
            Evaluate();
        }
        Host::DrawDocument(Host::GetViewport());
        if (round % RenderRounds == RenderRounds - 1) {
            Arnold::RenderSession session;
            EXPECT_GT(session.Update(*GetActiveDocument()), 0);
        }
    }
}

using LongSessionTest = SystemTest;

#if defined(PLUMARA_ADDRESS_SANITIZER)
// The sanitizers' allocator keeps freed blocks aside, so the heap is measured in the release build alone; here the
// same paths run once each: every edit on both grooms, its undo, the draws and a render.
TEST_F(LongSessionTest, EveryEditUndoDrawAndRenderOfTheSessionIsSound) {
    static_assert(RenderRounds >= EditCount * GroomCount);
    const FullStack stack;
    EditAndEvaluate(stack, 0, RenderRounds);
}
#else
/// Bytes in use on the heap, in small blocks and in mapped ones.
std::size_t GetLiveHeap() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(LongSessionTest, AThousandEditsAndEvaluationsDoNotGrowTheHeap) {
    // Past the host's hundred undo steps, so that the history no longer grows either, and whole periods, so that the
    // groom and its history end as they were when the heap was first measured.
    constexpr int WarmUpRounds = 2 * PeriodRounds, Rounds = 10 * PeriodRounds;
    static_assert(Rounds == 1000);
    // The allocator's per-thread caches of freed blocks count as in use, and fill as the threads of the parallel
    // loops take turns: 100 KiB over the thousand rounds with them, 5 KiB without. A leak of a few hundred bytes in
    // each round shows all the same.
    constexpr std::size_t Margin = 256 << 10;

    const FullStack stack;
    EditAndEvaluate(stack, 0, WarmUpRounds);
    const std::size_t before = GetLiveHeap();
    EditAndEvaluate(stack, WarmUpRounds, Rounds);
    const std::size_t after = GetLiveHeap();
    EXPECT_LT(after, before + Margin) << "The heap grew from " << before << " to " << after << " bytes";
}
#endif

}  // namespace
}  // namespace Quorvel::Testing
