/*
 * Turns the editor's calls into selection reports for an owner that only selects. Guides shown
 * during a drag are reported as flags by strand and then as uncommitted ids; a finished delta is
 * reported as committed ids alone.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IGuidesSelectorOwner.h"

#include <unordered_set>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::StrandId;

bool IGuidesSelectorOwner::SetCachedGuides(const Quorvel::Plumara::IHair* guides) {
    std::vector<StrandId> selectedIds;
    if (guides) guides->GetSelectedStrandIdSet(selectedIds);

    std::vector<bool> selection;
    if (guides) {
        // A set keeps each strand's lookup cheap, however many are selected.
        const std::unordered_set<StrandId> selected(selectedIds.begin(), selectedIds.end());
        const auto ids = guides->ReadStrandIds();
        const int count = guides->GetStrandCount();
        selection.resize(count);
        // Guides without stored ids use the strand's index as its id: with four strands and ids 1
        // and 3 selected, the flags are false, true, false, true.
        for (int i = 0; i < count; ++i)
            selection[i] = selected.contains(guides->HasStrandIds() ? ids[i] : static_cast<StrandId>(i));
    }
    SetSelectorSelection(selection);
    SetSelectorStrandIds(selectedIds, false);
    return true;
}

bool IGuidesSelectorOwner::SetInputGuidesDelta(const Quorvel::Plumara::GuidesDelta& delta) {
    const auto& selected = delta.GetStrandSelection();
    SetSelectorStrandIds({selected.begin(), selected.end()}, true);
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
