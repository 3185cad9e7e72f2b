#include "Plumara/Private/Hair/NewStrandIds.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <iterator>

#include "NativeTools/Assert.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandIdMap.h"

namespace Quorvel::Plumara {
namespace {

/// A set of ids in one flat table of a power of two of slots, at most two thirds in use: it holds ids alone, since a
/// share's naming only asks whether an id is held, and stays small enough for the cache where it can.
class StrandIdSet {
public:
    explicit StrandIdSet(std::size_t count)
        : slots_(std::bit_ceil(std::max<std::size_t>(count + count / 2, 16)), StrandIdInvalid),
          shift_(64 - std::countr_zero(slots_.size())) {}

    bool Contains(StrandId id) const { return slots_[FindSlot(id)] == id; }
    void Insert(StrandId id) {
        if (id != StrandIdInvalid) slots_[FindSlot(id)] = id;
    }
    void Prefetch(StrandId id) const { __builtin_prefetch(&slots_[GetHomeSlot(id)]); }

private:
    std::size_t GetHomeSlot(StrandId id) const {
        constexpr std::uint64_t GoldenRatio = 0x9E3779B97F4A7C15;
        return id * GoldenRatio >> shift_;
    }
    std::size_t FindSlot(StrandId id) const {
        std::size_t slot = GetHomeSlot(id);
        while (slots_[slot] != id && slots_[slot] != StrandIdInvalid) slot = (slot + 1) & (slots_.size() - 1);
        return slot;
    }

    std::vector<StrandId> slots_;
    int shift_;
};

}  // namespace

AbsentStrands FindAbsentStrands(Span<const StrandId> whole, Span<const StrandId> share) {
    std::vector<StrandId> shown(share.begin(), share.end());
    std::ranges::sort(shown);
    std::vector<AbsentStrand> inOrder;
    int slot = 0;
    for (const StrandId id : whole) {
        if (std::ranges::binary_search(shown, id)) {
            ++slot;
        } else {
            inOrder.push_back({slot, id});
        }
    }
    return AbsentStrands::FromOrder(std::move(inOrder));
}

// The store gives each new strand in turn the first free id of its wanted one's chain, free of the strands before the
// range and of the new strands before it. Here the whole hair's strands that the share lacks hold ids too, and their
// new strands take theirs in the whole hair's order: where none is absent the ids are the store's.
AbsentStrands SetNewStrandIds(IHair& hair, int first, Span<const int> sources, Span<const StrandId> wanted,
                              const AbsentStrands* absent, Span<const AbsentStrand> absentNew,
                              AbsentSources absentSources) {
    const int count = wanted.size();
    QV_REQUIRE_ARGUMENT(sources.size() == count);
    if (!absent || (absent->empty() && absentNew.empty())) {
        hair.SetStrandIds(first, count, wanted.data());
        return {};
    }

    // One flat map holds every id of the whole hair before the range and those named here, since nearly every id
    // asked for is free and has to be missed by each place that could hold it.
    constexpr int PrefetchDistance = 64;
    QV_REQUIRE_ARGUMENT(absentSources == AbsentSources::Stay || first == 0);
    const Span<const AbsentStrand> before =
        absentSources == AbsentSources::Stay ? Span<const AbsentStrand>(absent->inOrder) : Span<const AbsentStrand>();
    const Span<const StrandId> shared = hair.ReadStrandIds().subspan(0, first);
    StrandIdSet taken(shared.size() + before.size() + count + absentNew.size());
    for (int k = 0; k < shared.size(); ++k) {
        if (k + PrefetchDistance < shared.size()) taken.Prefetch(shared[k + PrefetchDistance]);
        taken.Insert(shared[k]);
    }
    for (int k = 0; k < before.size(); ++k) {
        if (k + PrefetchDistance < before.size()) taken.Prefetch(before[k + PrefetchDistance].id);
        taken.Insert(before[k].id);
    }
    const auto isTaken = [&](StrandId id) { return taken.Contains(id); };
    // The store asks for the first new strand's id where a strand wants none.
    const StrandId current = first < hair.GetStrandCount() ? hair.ReadStrandIds()[first] : StrandIdInvalid;
    std::vector<StrandId> ids(count);
    // The absent strands before the operator keep their slots among the share's strands before the range; their
    // new strands follow all of those.
    std::vector<AbsentStrand> inOrder;
    inOrder.reserve(before.size() + absentNew.size());
    inOrder.insert(inOrder.end(), before.begin(), before.end());
    int nextAbsent = 0;
    // An absent new strand stands after the share's new strands of the sources before its own.
    const auto nameAbsentUpTo = [&](int slot, int sharePlaced) {
        for (; nextAbsent < absentNew.size() && absentNew[nextAbsent].slot <= slot; ++nextAbsent) {
            if (nextAbsent + PrefetchDistance < absentNew.size())
                taken.Prefetch(absentNew[nextAbsent + PrefetchDistance].id);
            const StrandId id = FindFreeStrandId(absentNew[nextAbsent].id, isTaken);
            taken.Insert(id);
            inOrder.push_back({first + sharePlaced, id});
        }
    };
    for (int strand = 0; strand < count; ++strand) {
        nameAbsentUpTo(sources[strand], strand);
        if (strand + PrefetchDistance < count) taken.Prefetch(wanted[strand + PrefetchDistance]);
        StrandId id = wanted[strand];
        if (id == StrandIdInvalid) id = strand > 0 ? ids[0] : current;
        ids[strand] = FindFreeStrandId(id, isTaken);
        taken.Insert(ids[strand]);
    }
    nameAbsentUpTo(INT_MAX, count);
    hair.SetStrandIds(first, count, ids.data());

    return {std::move(inOrder)};
}

std::shared_ptr<const AbsentStrands> NewStrandIdCache::Set(IHair& hair, int first, Span<const int> sources,
                                                           Span<const StrandId> wanted,
                                                           const std::shared_ptr<const AbsentStrands>& absent,
                                                           std::vector<std::uint64_t> absentNewKey,
                                                           const AbsentNew& absentNew, AbsentSources absentSources) {
    if (!absent || (absent->empty() && absentSources == AbsentSources::Stay)) {
        *this = {};
        SetNewStrandIds(hair, first, sources, wanted);
        return nullptr;
    }
    const Span<const StrandId> before = hair.ReadStrandIds().subspan(0, first);
    const bool isKept = absent == absent_ && absentNewKey == absentNewKey_ && std::ranges::equal(before, before_) &&
                        std::ranges::equal(sources, sources_) && std::ranges::equal(wanted, wanted_);
    if (isKept) {
        hair.SetStrandIds(first, std::ssize(ids_), ids_.data());
        return after_;
    }
    const std::vector<AbsentStrand> added = absentNew();
    after_ = std::make_shared<const AbsentStrands>(
        SetNewStrandIds(hair, first, sources, wanted, absent.get(), added, absentSources));
    absent_ = absent;
    absentNewKey_ = std::move(absentNewKey);
    before_.assign(before.begin(), before.end());
    sources_.assign(sources.begin(), sources.end());
    wanted_.assign(wanted.begin(), wanted.end());
    const Span<const StrandId> named = hair.ReadStrandIds().subspan(first, wanted.size());
    ids_.assign(named.begin(), named.end());
    return after_;
}

}  // namespace Quorvel::Plumara
