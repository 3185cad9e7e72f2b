/*
 * Turns the guides under the brush into a new selection of strand ids. Freehand moves and the end
 * of a line both pick, assign weights and then call SelectFromList, which combines the picked ids
 * with the present selection by the buttons held. The result goes to the hair twice, as per-strand
 * channel 0 and as the set of ids, so the two agree.
 */
#include "Plumara/Private/Brushes/Guide/Select.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara::Brushes {

Select::Select(Parameters& parameters, ModifierButtons addButtons, ModifierButtons removeButtons)
    : Base(parameters), buttons_{addButtons, removeButtons} {
    // Channels count as changed along with the selection, because SelectFromList rewrites
    // per-strand channel 0.
    changedComponents_ = {.shape = false, .roots = false, .selection = true, .channels = true};
    surfaceModeByModifierAllowed_ = false;
}

bool Select::PreCompute(const Vector2f& cursor) {
    const bool started = Base::PreCompute(cursor);
    BeginLineStroke(cursor);
    return started;
}

void Select::BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) {
    if (MoveLineStroke(current, buttons)) return;
    // Selected and unselected guides are both candidates.
    UpdateAffectList(previous, current, true);
    AssignWeights(false);
    SelectFromList(buttons);
}

void Select::PostCompute() {
    if (IsLineShape()) {
        BrushLineActive = false;
        UpdateAffectList(BrushLinePointStart, BrushLinePointEnd, true);
        AssignWeights(false);
        SelectFromList(BrushLineModifierButtons);
    }
    Base::PostCompute();
}

void Select::SelectFromList(ModifierButtons buttons) {
    if (!Editor()) return;
    IHair& hair = Editor()->GetEditableGuides();
    const StrandKeys keys(hair);
    std::set<StrandId> selected;
    hair.GetSelectedStrandIdSet(selected);

    std::vector<StrandId> affected;
    const auto addIds = [&](const std::vector<int>& strands) {
        for (const int strand : strands) affected.push_back(keys[strand]);
    };
    // A guide picked on both sides adds its id twice, which does no harm since the result is a
    // set.
    addIds(affected_);
    if (parameters_.IsMirroringBrushChanges()) addIds(mirrorAffected_);
    // With A and B selected and B and C picked, the add buttons give A, B, C, the remove buttons
    // give A, and no buttons give B, C. Picking nothing without buttons empties the selection.
    const std::set<StrandId> result = GuideEdits::ComposeSelection(selected, affected, buttons, buttons_);

    // Hair without per-strand channels has nowhere to hold the soft selection, so only the set of
    // ids is written.
    if (hair.GetStrandChannelCount(IHair::PerStrand) > 0) {
        const Span<float> softSelection = hair.WriteStrandChannel(IHair::PerStrand, 0);
        for (int strand = 0; strand < softSelection.size(); ++strand)
            softSelection[strand] = result.contains(keys[strand]) ? 1.0f : 0.0f;
    }
    hair.SetSelectedStrandIdSet(result);
}

}  // namespace Quorvel::Plumara::Brushes
