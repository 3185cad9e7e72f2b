#include "Plumara/Private/Hair/NewStrandIds.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "NativeTools/Assert.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandIdMap.h"

namespace Quorvel::Plumara {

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
                              const AbsentStrands* absent, Span<const AbsentStrand> absentNew) {
    const int count = wanted.size();
    QV_REQUIRE_ARGUMENT(sources.size() == count);
    if (!absent || (absent->empty() && absentNew.empty())) {
        hair.SetStrandIds(first, count, wanted.data());
        return {};
    }

    // One flat map holds every id of the whole hair before the range and those named here, since nearly every id
    // asked for is free and has to be missed by each place that could hold it.
    constexpr int Held = -2, PrefetchDistance = 64;
    const Span<const AbsentStrand> before = absent->inOrder;
    const Span<const StrandId> shared = hair.ReadStrandIds().subspan(0, first);
    StrandIdMap taken;
    taken.Reserve(shared.size() + before.size() + count + absentNew.size());
    for (int k = 0; k < shared.size(); ++k) {
        if (k + PrefetchDistance < shared.size()) taken.Prefetch(shared[k + PrefetchDistance]);
        taken.Set(shared[k], Held);
    }
    for (int k = 0; k < before.size(); ++k) {
        if (k + PrefetchDistance < before.size()) taken.Prefetch(before[k + PrefetchDistance].id);
        taken.Set(before[k].id, Held);
    }
    const auto isTaken = [&](StrandId id) { return taken.Find(id) != StrandIdMap::NotFound; };
    // The store asks for the first new strand's id where a strand wants none.
    const StrandId current = first < hair.GetStrandCount() ? hair.ReadStrandIds()[first] : StrandIdInvalid;
    std::vector<StrandId> ids(count);
    std::vector<AbsentStrand> absentIds;
    absentIds.reserve(absentNew.size());
    int nextAbsent = 0;
    // An absent new strand stands after the share's new strands of the sources before its own.
    const auto nameAbsentUpTo = [&](int slot, int sharePlaced) {
        for (; nextAbsent < absentNew.size() && absentNew[nextAbsent].slot <= slot; ++nextAbsent) {
            if (nextAbsent + PrefetchDistance < absentNew.size())
                taken.Prefetch(absentNew[nextAbsent + PrefetchDistance].id);
            const StrandId id = FindFreeStrandId(absentNew[nextAbsent].id, isTaken);
            taken.Set(id, count + nextAbsent);
            absentIds.push_back({first + sharePlaced, id});
        }
    };
    for (int strand = 0; strand < count; ++strand) {
        nameAbsentUpTo(sources[strand], strand);
        if (strand + PrefetchDistance < count) taken.Prefetch(wanted[strand + PrefetchDistance]);
        StrandId id = wanted[strand];
        if (id == StrandIdInvalid) id = strand > 0 ? ids[0] : current;
        ids[strand] = FindFreeStrandId(id, isTaken);
        taken.Set(ids[strand], strand);
    }
    nameAbsentUpTo(INT_MAX, count);
    hair.SetStrandIds(first, count, ids.data());

    // The absent strands before the operator keep their slots among the share's strands before the range; their
    // new strands follow all of those.
    std::vector<AbsentStrand> inOrder;
    inOrder.reserve(before.size() + absentIds.size());
    inOrder.insert(inOrder.end(), before.begin(), before.end());
    inOrder.insert(inOrder.end(), absentIds.begin(), absentIds.end());
    return {std::move(inOrder)};
}

}  // namespace Quorvel::Plumara
