// The lists of guides that the strands follow.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/CommonHairSA.h"

namespace Quorvel::Plumara {

void CommonHairSA::ResizeGuideLists(int strandCount) {
    // The number of entries that stay is read from the old starts, so it is taken before any of
    // the three arrays is resized. Strands added at the end start at that number, which gives them
    // empty lists.
    const int entryCount = GetStoredGuideLists().GetStart(strandCount);
    Resize(guideDependencies_, strandCount);
    Resize(guideDependencies2_, entryCount);
    Resize(guideDependency2Indices_, strandCount, entryCount);
}

bool CommonHairSA::GetGuideDependencies(int firstIndex, int count, GuideDependency* result) const {
    if (!IsRangeInside(firstIndex, count, GetStrandCount())) return false;
    // `SetGuideDependencies` holds the same mutex while it changes the arrays, so this read can't
    // see starts and entries that don't belong together.
    const std::lock_guard lock(guideDependencies2Mutex_);
    const GuideLists lists = GetStoredGuideLists();
    ForEachElement(count, [&](int i) { result[i] = GuideDependency::FromList(lists[firstIndex + i]); });
    return true;
}

bool CommonHairSA::SetGuideDependencies(int firstIndex, int count, const GuideDependency* values) {
    if (count == 0) return true;
    if (!IsRangeInside(firstIndex, count, GetStrandCount())) return false;

    auto starts = Core::Array<unsigned>::Uninitialized(count);
    int guideCount = 0;
    // Each start is the sum of the counts before it: counts of 2, 0 and 3 give the starts 0, 2 and
    // 2 and a total of 5. An empty list shares its start with the next one.
    for (int i = 0; i < count; ++i) starts[i] = std::exchange(guideCount, guideCount + values[i].GetGuideCount());

    auto guides = Core::Array<GuideDependency2>::Uninitialized(guideCount);
    // The starts give each strand its own stretch of `guides`, so no two strands write the same
    // entry.
    ForEachElement(count, [&](int i) {
        for (int slot = 0; slot < values[i].GetGuideCount(); ++slot) {
            guides[starts[i] + slot] = {static_cast<unsigned>(values[i].guideIndices[slot]),
                                        values[i].guideWeights[slot]};
        }
    });

    // The packed lists are ready by now, so the lock covers only the changes to the hair. Both
    // forms of the dependencies are written under it.
    const std::lock_guard lock(guideDependencies2Mutex_);
    if (std::ssize(guideDependencies_.Read()) < firstIndex + count) Resize(guideDependencies_, firstIndex + count);
    WriteRange(guideDependencies_, firstIndex, count, values);
    return SetGuideDependencies2Impl(firstIndex, count, starts.data(), guideCount, guides.data());
}

bool CommonHairSA::GetGuideDependencies2TotalCountImpl(int firstIndex, int count, unsigned& result) const {
    if (!IsRangeInside(firstIndex, count, GetStrandCount())) return false;
    result = count == 0 ? 0 : GetStoredGuideLists().GetRange(firstIndex, count).size();
    return true;
}

bool CommonHairSA::GetGuideDependencies2Impl(int firstIndex, int count, unsigned* firstGuideIndices, int guideCapacity,
                                             GuideDependency2* result) const {
    if (count == 0) return true;
    if (!IsRangeInside(firstIndex, count, GetStrandCount())) return false;
    const GuideLists lists = GetStoredGuideLists();
    const Span<const GuideDependency2> guides = lists.GetRange(firstIndex, count);
    // Too small a capacity fails before anything is written.
    if (guides.size() > guideCapacity) return false;

    const int rangeStart = lists.GetStart(firstIndex);
    ForEachElement(count, [&](int i) {
        // Callers get starts relative to the range: stored starts of 5 and 7 come out as 0 and 2.
        // The clamp keeps each of them within the entries that are copied.
        firstGuideIndices[i] = std::clamp(lists.GetStart(firstIndex + i) - rangeStart, 0, guides.size());
    });
    CopyElements(guides.data(), guides.size(), result);
    return true;
}

// Replaces the lists of a range of strands and moves the entries behind them to fit. It takes no
// lock itself; `SetGuideDependencies` calls it with the mutex held.
bool CommonHairSA::SetGuideDependencies2Impl(int firstIndex, int count, const unsigned* firstGuideIndices,
                                             int guideCount, const GuideDependency2* values) {
    if (count == 0) return true;
    if (!IsRangeInside(firstIndex, count, GetStrandCount())) return false;
    // The starts must begin at 0, never fall and not pass `guideCount`. `std::cmp_less` compares
    // by value across signedness, so a negative count is refused too.
    if (firstGuideIndices[0] != 0 || !std::is_sorted(firstGuideIndices, firstGuideIndices + count) ||
        std::cmp_less(guideCount, firstGuideIndices[count - 1])) {
        return false;
    }

    const int lastIndex = firstIndex + count;
    if (std::ssize(guideDependency2Indices_.Read()) < lastIndex) {
        // Strands without a start yet get the end of the entries, which makes their lists empty.
        Resize(guideDependency2Indices_, lastIndex, guideDependencies2_.Read().size());
    }
    // The old place and length of the range must be read before the starts below are overwritten.
    const int rangeStart = GetStoredGuideLists().GetStart(firstIndex);
    const int oldGuideCount = GetStoredGuideLists().GetRange(firstIndex, count).size();
    Core::Array<unsigned>& starts = guideDependency2Indices_.Write();
    Core::Array<GuideDependency2>& entries = guideDependencies2_.Write();

    // With the starts 0, 2, 5 and six entries, giving strand 1 a single guide makes the growth 1 -
    // 3 = -2. Entries 3 and 4 are erased and the start of strand 2 drops from 5 to 3.
    if (const int growth = guideCount - oldGuideCount; growth != 0) {
        GuideDependency2* const rangeEnd = entries.begin() + rangeStart + oldGuideCount;
        if (growth > 0) {
            entries.insert(rangeEnd, growth, {});
        } else {
            entries.erase(rangeEnd + growth, rangeEnd);
        }
        // A negative growth wraps in unsigned arithmetic and still gives the right smaller start.
        for (size_t strand = lastIndex; strand < starts.size(); ++strand) starts[strand] += growth;
    }
    ForEachElement(count, [&](int i) { starts[firstIndex + i] = rangeStart + firstGuideIndices[i]; });
    // `data()` is asked for again here because an insertion may have moved the entries. The copy
    // also fills the blank ones that were inserted.
    CopyElements(values, guideCount, entries.data() + rangeStart);
    return true;
}

}  // namespace Quorvel::Plumara
