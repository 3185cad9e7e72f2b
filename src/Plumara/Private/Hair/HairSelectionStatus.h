#pragma once

#include <unordered_set>
#include <vector>

#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plumara {

class IHair;

/// A snapshot of a hair's ids and of its selected, hidden and frozen strands, for loops over strands to consult.
class HairSelectionStatus {
public:
    HairSelectionStatus() = default;
    HairSelectionStatus(const IHair& hair, bool selected, bool hidden, bool frozen);

    /// Takes the ids and the chosen sets; the other sets keep what they held.
    void Set(const IHair& hair, bool selected, bool hidden, bool frozen);

    /// The strand's id, or its index when the hair has no ids. Throws `std::out_of_range` for an unknown strand.
    StrandId GetStrandId(int strandIndex) const;

    bool IsSelected(int strandIndex) const { return selectedStrandIds_.contains(GetStrandId(strandIndex)); }
    bool IsHidden(int strandIndex) const { return hiddenStrandIds_.contains(GetStrandId(strandIndex)); }
    bool IsFrozen(int strandIndex) const { return frozenStrandIds_.contains(GetStrandId(strandIndex)); }

    const std::unordered_set<StrandId>& GetSelectedStrandIds() const { return selectedStrandIds_; }
    const std::unordered_set<StrandId>& GetHiddenStrandIds() const { return hiddenStrandIds_; }
    const std::unordered_set<StrandId>& GetFrozenStrandIds() const { return frozenStrandIds_; }
    const std::vector<StrandId>& GetStrandIds() const { return strandIds_; }

private:
    std::unordered_set<StrandId> selectedStrandIds_;
    std::unordered_set<StrandId> hiddenStrandIds_;
    std::unordered_set<StrandId> frozenStrandIds_;
    std::vector<StrandId> strandIds_;
};

}  // namespace Quorvel::Plumara
