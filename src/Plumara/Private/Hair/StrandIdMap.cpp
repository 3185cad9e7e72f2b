#include "Plumara/Private/Hair/StrandIdMap.h"

#include <bit>

namespace Quorvel::Plumara {
namespace {

/// How many ids ahead a loop asks for the slot that it will need.
constexpr int PrefetchDistance = 16;

StrandId Rehash(StrandId id) {
    do {
        id = HashMix32(id);
    } while (id == StrandIdInvalid);
    return id;
}

/// Finds ids for the strands of a range, in ascending order, by following each wanted id's chain of rehashes.
class FreeIdFinder {
public:
    FreeIdFinder(const StrandIdMap& map, int rangeEnd) : map_(map), rangeEnd_(rangeEnd) {}

    /// The first id of the chain that is free, or held by a later strand of the range.
    StrandId Find(StrandId wanted, int strand) {
        if (IsAvailable(map_.Find(wanted), strand)) return wanted;

        const int remembered = resumePoints_.Find(wanted);
        StrandId start = remembered == StrandIdMap::NotFound ? wanted : static_cast<StrandId>(remembered);
        StrandId id = start;
        StrandId vacated = StrandIdInvalid;
        for (int holder; !IsAvailable(holder = map_.Find(id), strand);) {
            if (holder == strand) vacated = id;
            id = Rehash(id);
            // The hash is a permutation, and a few of its cycles are short enough to be used up.
            if (id == start) start = id = (id + 1) % StrandIdInvalid;
        }
        resumePoints_.Set(wanted, static_cast<int>(vacated != StrandIdInvalid ? vacated : id));
        return id;
    }

private:
    bool IsAvailable(int holder, int strand) const {
        return holder == StrandIdMap::NotFound || (strand < holder && holder < rangeEnd_);
    }

    const StrandIdMap& map_;
    int rangeEnd_;
    /// For each wanted id, the link of its chain before which all are taken for good, stored in place of an index.
    /// Without it a million equal ids would each walk the chain from its start.
    StrandIdMap resumePoints_;
};

}  // namespace

void StrandIdMap::Set(StrandId id, int index) {
    if (id == StrandIdInvalid) return;
    Reserve(size_ + 1);
    Slot& slot = slots_[FindSlot(id)];
    size_ += slot.id == StrandIdInvalid;
    slot = {id, index};
}

void StrandIdMap::Erase(StrandId id) {
    if (id == StrandIdInvalid || empty()) return;
    size_t hole = FindSlot(id);
    if (slots_[hole].id == StrandIdInvalid) return;

    // Entries that were pushed past the hole move back, so that no search ends early.
    const size_t mask = slots_.size() - 1;
    for (size_t slot = GetNextSlot(hole); slots_[slot].id != StrandIdInvalid; slot = GetNextSlot(slot)) {
        if (((slot - GetHomeSlot(slots_[slot].id)) & mask) >= ((slot - hole) & mask)) {
            slots_[hole] = slots_[slot];
            hole = slot;
        }
    }
    slots_[hole] = {};
    --size_;
}

void StrandIdMap::Reserve(int count) {
    const size_t needed = 2 * static_cast<size_t>(count);
    if (needed <= slots_.size()) return;

    const Core::Array<Slot> old = std::exchange(slots_, Core::Array<Slot>(std::bit_ceil(needed)));
    shift_ = 64 - std::countr_zero(slots_.size());
    for (const Slot& slot : old) {
        if (slot.id != StrandIdInvalid) slots_[FindSlot(slot.id)] = slot;
    }
}

void ResizeStrandIds(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int count) {
    QV_REQUIRE_ARGUMENT(count >= 0);
    if (count == 0) strandIdsToIndices = {};
    for (size_t i = count; i < strandIds.size(); ++i) strandIdsToIndices.Erase(strandIds[i]);
    strandIds.resize(count, StrandIdInvalid);
}

void DeleteStrandIdByIndex(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int index) {
    strandIdsToIndices.Erase(Span(strandIds)[index]);
    strandIds.erase(strandIds.begin() + index, strandIds.begin() + index + 1);
    for (int i = index; i < std::ssize(strandIds); ++i) strandIdsToIndices.Set(strandIds[i], i);
}

void UpdateStrandIdsAndMapping(Core::Array<StrandId>& strandIds, StrandIdMap& strandIdsToIndices, int firstStrandIndex,
                               Span<const StrandId> newIds) {
    const int count = newIds.size();
    if (firstStrandIndex < 0 || count > std::ssize(strandIds) - firstStrandIndex) {
        QV_THROW(Logic, "firstStrandIndex + count <= int( strandIds.size() )");
    }

    strandIdsToIndices.Reserve(count);
    FreeIdFinder finder(strandIdsToIndices, firstStrandIndex + count);
    for (int k = 0; k < count; ++k) {
        if (k < count - PrefetchDistance) strandIdsToIndices.Prefetch(newIds[k + PrefetchDistance]);
        const int strand = firstStrandIndex + k;
        StrandId id = newIds[k];
        if (id == StrandIdInvalid) id = strandIds[firstStrandIndex];
        if (id == StrandIdInvalid) id = 0;
        if (id == strandIds[strand]) continue;

        id = finder.Find(id, strand);
        if (const int holder = strandIdsToIndices.Find(id); holder != StrandIdMap::NotFound) {
            strandIds[holder] = StrandIdInvalid;
        }
        strandIdsToIndices.Erase(std::exchange(strandIds[strand], id));
        strandIdsToIndices.Set(id, strand);
    }
}

StrandIdMap MapStrandIds(Span<const StrandId> strandIds) {
    StrandIdMap map;
    map.Reserve(strandIds.size());
    for (int i = 0; i < strandIds.size(); ++i) {
        if (i < strandIds.size() - PrefetchDistance) map.Prefetch(strandIds[i + PrefetchDistance]);
        map.Set(strandIds[i], i);
    }
    return map;
}

}  // namespace Quorvel::Plumara
