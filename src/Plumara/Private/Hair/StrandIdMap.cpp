#include "Plumara/Private/Hair/StrandIdMap.h"

#include "Plumara/Private/Hair/ArrayTools.h"

#include <atomic>
#include <bit>
#include <vector>

namespace Quorvel::Plumara {
namespace {

/// How many ids ahead a loop asks for the slot that it will need.
constexpr int PrefetchDistance = 16;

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
            id = RehashStrandId(id);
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

bool StrandIdMap::SetUnique(Span<const StrandId> ids, int firstIndex) {
    QV_REQUIRE_ARGUMENT(empty());
    const int count = ids.size();
    if (count == 0) return true;

    // Each thread fills the pages of the table that its part of the range clears, rather than the caller all of them.
    const size_t slotCount = std::bit_ceil(2 * static_cast<size_t>(count));
    slots_ = Core::Array<Slot>::Uninitialized(slotCount);
    shift_ = 64 - std::countr_zero(slotCount);
    constexpr int ClearBlock = 1 << 14;
    ParallelForBlocks(0, static_cast<int>(slotCount), ClearBlock, [&](int, int first, int last) {
        std::uninitialized_fill(slots_.data() + first, slots_.data() + last, Slot{});
    });

    static_assert(sizeof(Slot) == sizeof(std::uint64_t) && alignof(Slot) <= alignof(std::uint64_t));
    std::atomic<bool> unique = true;
    ForEachElement(count, [&](int k) {
        const StrandId id = ids[k];
        if (id == StrandIdInvalid) {
            unique.store(false, std::memory_order_relaxed);
            return;
        }
        if (k + PrefetchDistance < count) Prefetch(ids[k + PrefetchDistance]);
        const auto filled = std::bit_cast<std::uint64_t>(Slot{id, firstIndex + k});
        for (size_t slot = GetHomeSlot(id);; slot = GetNextSlot(slot)) {
            std::atomic_ref<std::uint64_t> entry(*reinterpret_cast<std::uint64_t*>(&slots_[slot]));
            auto expected = std::bit_cast<std::uint64_t>(Slot{});
            if (entry.compare_exchange_strong(expected, filled, std::memory_order_relaxed)) return;
            if (std::bit_cast<Slot>(expected).id == id) {
                unique.store(false, std::memory_order_relaxed);
                return;
            }
        }
    });
    if (!unique.load()) {
        *this = {};
        return false;
    }
    size_ = count;
    return true;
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

    // A list without ids takes valid and unique ones as they stand, since none has to move. An empty map means that no
    // strand holds an id.
    if (strandIdsToIndices.empty() && count >= MinimumParallelCount &&
        strandIdsToIndices.SetUnique(newIds, firstStrandIndex)) {
        CopyElements(newIds.data(), count, strandIds.data() + firstStrandIndex);
        return;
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

Core::Array<StrandId> ReassignStrandIds(Span<const StrandId> strandIds, Span<const int> strands,
                                        Span<const StrandId> newIds) {
    QV_REQUIRE_ARGUMENT(strands.size() == newIds.size());
    Core::Array<StrandId> ids(strandIds.begin(), strandIds.end());
    std::vector<char> isChosen(ids.size());
    for (const int strand : strands) {
        QV_REQUIRE_RANGE(strand >= 0 && strand < std::ssize(ids));
        isChosen[strand] = true;
    }
    StrandIdMap taken;
    taken.Reserve(ids.size());
    for (int strand = 0; strand < std::ssize(ids); ++strand) {
        if (!isChosen[strand]) taken.Set(ids[strand], strand);
    }

    // Ids are only ever taken here: none that a strand holds is free to another, whatever its place.
    FreeIdFinder finder(taken, 0);
    for (int k = 0; k < strands.size(); ++k) {
        const int strand = strands[k];
        StrandId wanted = newIds[k] != StrandIdInvalid ? newIds[k] : ids[strand];
        if (wanted == StrandIdInvalid) wanted = 0;
        const StrandId id = finder.Find(wanted, strand);
        taken.Set(id, strand);
        ids[strand] = id;
    }
    return ids;
}

Core::Array<StrandId> MakeStrandIdsUnique(Span<const StrandId> strandIds) {
    Core::Array<StrandId> ids;
    ids.resize(strandIds.size(), StrandIdInvalid);
    StrandIdMap map;
    UpdateStrandIdsAndMapping(ids, map, 0, strandIds);
    return ids;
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
