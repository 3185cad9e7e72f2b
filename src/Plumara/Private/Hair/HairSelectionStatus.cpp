/*
 * Copies a hair's strand ids and the requested status sets, so that later lookups go from strand
 * index to copied id to set without asking the hair again.
 */
#include "Plumara/Private/Hair/HairSelectionStatus.h"

#include <numeric>

#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

HairSelectionStatus::HairSelectionStatus(const IHair& hair, bool selected, bool hidden, bool frozen) {
    Set(hair, selected, hidden, frozen);
}

void HairSelectionStatus::Set(const IHair& hair, bool selected, bool hidden, bool frozen) {
    strandIds_ = hair.GetStrandIds();
    if (!hair.HasStrandIds()) std::iota(strandIds_.begin(), strandIds_.end(), StrandId{0});

    if (selected) hair.GetSelectedStrandIdSet(selectedStrandIds_);
    if (hidden) hair.GetHiddenStrandIdSet(hiddenStrandIds_);
    if (frozen) hair.GetFrozenStrandIdSet(frozenStrandIds_);
}

StrandId HairSelectionStatus::GetStrandId(int strandIndex) const {
    // The cast turns a negative index into a huge one, so this single comparison rejects both
    // ends.
    if (static_cast<size_t>(strandIndex) >= strandIds_.size()) {
        QV_THROW(OutOfRange, "strandIndex < int( strandIds_.size() )");
    }
    return strandIds_[strandIndex];
}

}  // namespace Quorvel::Plumara
