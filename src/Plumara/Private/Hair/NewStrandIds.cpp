#include "Plumara/Private/Hair/NewStrandIds.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "NativeTools/Assert.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandIdMap.h"

namespace Quorvel::Plumara {

AbsentStrands AbsentStrands::FromOrder(std::vector<AbsentStrand> inOrder) {
    AbsentStrands strands;
    strands.sortedIds.reserve(inOrder.size());
    for (const AbsentStrand& strand : inOrder) strands.sortedIds.push_back(strand.id);
    std::ranges::sort(strands.sortedIds);
    strands.inOrder = std::move(inOrder);
    return strands;
}

bool AbsentStrands::Holds(StrandId id) const {
    return std::ranges::binary_search(sortedIds, id);
}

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

    StrandIdMap named;
    named.Reserve(count + absentNew.size());
    const auto isTaken = [&](StrandId id) {
        if (named.Find(id) != StrandIdMap::NotFound || absent->Holds(id)) return true;
        int holder = StrandIdMap::NotFound;
        hair.GetStrandIndices(&id, 1, &holder);
        return holder != StrandIdMap::NotFound && holder < first;
    };
    // The store asks for the first new strand's id where a strand wants none.
    const StrandId current = first < hair.GetStrandCount() ? hair.ReadStrandIds()[first] : StrandIdInvalid;
    std::vector<StrandId> ids(count);
    std::vector<AbsentStrand> absentIds;
    absentIds.reserve(absentNew.size());
    int nextAbsent = 0;
    // An absent new strand stands after the share's new strands of the sources before its own.
    const auto nameAbsentUpTo = [&](int slot, int sharePlaced) {
        for (; nextAbsent < absentNew.size() && absentNew[nextAbsent].slot <= slot; ++nextAbsent) {
            const StrandId id = FindFreeStrandId(absentNew[nextAbsent].id, isTaken);
            named.Set(id, count + nextAbsent);
            absentIds.push_back({first + sharePlaced, id});
        }
    };
    for (int strand = 0; strand < count; ++strand) {
        nameAbsentUpTo(sources[strand], strand);
        StrandId id = wanted[strand];
        if (id == StrandIdInvalid) id = strand > 0 ? ids[0] : current;
        ids[strand] = FindFreeStrandId(id, isTaken);
        named.Set(ids[strand], strand);
    }
    nameAbsentUpTo(INT_MAX, count);
    hair.SetStrandIds(first, count, ids.data());

    // The absent strands before the operator keep their slots among the share's strands before the range; their
    // new strands follow all of those.
    std::vector<AbsentStrand> inOrder = absent->inOrder;
    inOrder.insert(inOrder.end(), absentIds.begin(), absentIds.end());
    return AbsentStrands::FromOrder(std::move(inOrder));
}

}  // namespace Quorvel::Plumara
