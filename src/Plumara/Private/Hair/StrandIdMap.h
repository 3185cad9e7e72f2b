#pragma once

#include "Core/Array.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plumara {

/// A hash map from strand ids to strand indices. It is one flat array, because a map of nodes takes longer to build or
/// copy for a million strands than most operators take to run. `StrandIdInvalid` is never a key.
class StrandIdMap {
public:
    static constexpr int NotFound = -1;

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

    int Find(StrandId id) const { return empty() ? NotFound : slots_[FindSlot(id)].index; }

    /// Adds the id or changes its index.
    void Set(StrandId id, int index);
    void Erase(StrandId id);

    /// Makes room for `count` entries.
    void Reserve(int count);

    /// Maps `ids[k]` to `firstIndex + k` on many threads, when the map is empty and the ids are valid and unique. Where
    /// they are not, leaves the map empty and returns false. Finding an id gives the same index as with `Set`; only the
    /// order of the entries within the table may differ, which nothing can see.
    bool SetUnique(Span<const StrandId> ids, int firstIndex);

    /// A hint that the id is about to be used.
    void Prefetch(StrandId id) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[GetHomeSlot(id)]);
    }

private:
    struct Slot {
        StrandId id = StrandIdInvalid;
        int index = NotFound;
    };

    size_t GetHomeSlot(StrandId id) const {
        constexpr std::uint64_t GoldenRatio = 0x9E3779B97F4A7C15;
        return id * GoldenRatio >> shift_;
    }

    size_t GetNextSlot(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    /// The slot that holds the id, or the free one where it belongs.
    size_t FindSlot(StrandId id) const {
        size_t slot = GetHomeSlot(id);
        while (slots_[slot].id != id && slots_[slot].id != StrandIdInvalid) slot = GetNextSlot(slot);
        return slot;
    }

    /// A power of two of them, at most half in use.
    Core::Array<Slot> slots_;
    int shift_ = 0;
    int size_ = 0;
};

/// The next link of an id's chain of rehashes, along which a strand whose wanted id is held looks for a free one.
inline StrandId RehashStrandId(StrandId id) {
    do {
        id = HashMix32(id);
    } while (id == StrandIdInvalid);
    return id;
}

/// The first id of the chain of rehashes of `wanted`, from `wanted` itself, that `isTaken` leaves free: the id that the
/// store gives a new strand that wants `wanted` where `isTaken` tells the ids of the strands before it.
template <class IsTaken>
StrandId FindFreeStrandId(StrandId wanted, const IsTaken& isTaken) {
    if (wanted == StrandIdInvalid) wanted = 0;
    StrandId start = wanted, id = wanted;
    while (isTaken(id)) {
        id = RehashStrandId(id);
        // The hash is a permutation, and a few of its cycles are short enough to be used up.
        if (id == start) start = id = (id + 1) % StrandIdInvalid;
    }
    return id;
}

// These keep a list of ids and its map in step.

/// New strands get `StrandIdInvalid`.
void ResizeStrandIds(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int count);

void DeleteStrandIdByIndex(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int index);

/// Gives ids to a range of strands and keeps all ids unique. An id that a later strand of the range holds is taken from
/// it; one that any other strand holds is rehashed until it is free. `StrandIdInvalid` asks for a new id.
/// Throws `std::logic_error` when the range lies outside the list.
void UpdateStrandIdsAndMapping(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int firstStrandIndex,
                               Span<const StrandId> newIds);

/// The ids that all strands hold once the chosen ones have taken new ones together, from the unique ids that they hold
/// now. An id that a chosen strand gives up is free for the others, so the result does not depend on which strands that
/// keep theirs the hair has, but for the ids that they hold. An id that a strand not chosen holds, or that a chosen one
/// before it in the list takes, is rehashed until free. `StrandIdInvalid` asks for the strand's own id again. Storing
/// the result with `UpdateStrandIdsAndMapping` keeps it as it is.
Core::Array<StrandId> ReassignStrandIds(Span<const StrandId> strandIds, Span<const int> strands,
                                        Span<const StrandId> newIds);

/// The ids that a hair holding none takes when it is given these in order: each keeps its own where that is valid and
/// no earlier one holds it, and else takes the next free one of its chain of rehashes.
Core::Array<StrandId> MakeStrandIdsUnique(Span<const StrandId> strandIds);

/// The map of a list of unique ids.
StrandIdMap MapStrandIds(Span<const StrandId> strandIds);

}  // namespace Quorvel::Plumara
