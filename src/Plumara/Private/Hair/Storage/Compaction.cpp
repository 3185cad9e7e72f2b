/*
 * Turns the ranges to remove into a sorted list of runs of kept elements, each pairing the old
 * index where a run begins with its new one. Renumbering and copying both binary-search that list,
 * so the old and the new indices must rise strictly from run to run.
 */
#include "Plumara/Private/Hair/Storage/Compaction.h"

#include <cstring>

namespace Quorvel::Plumara {

Compaction::Compaction(std::vector<Range> removed) {
    if (!std::ranges::is_sorted(removed, {}, &Range::first)) std::ranges::sort(removed, {}, &Range::first);

    runs_.reserve(removed.size() + 1);
    runs_.push_back({0, 0});
    for (const auto [first, count] : removed) {
        if (count == 0 || !IsWellFormedRange(first, count)) continue;
        Run& last = runs_.back();
        // A range that overlaps or touches the gap before the current run widens that gap instead
        // of adding an empty run. Removing elements 2 to 4 gives the runs {0, 0} and {5, 2}.
        if (first <= last.oldIndex) {
            last.oldIndex = std::max(last.oldIndex, first + count);
        } else {
            runs_.push_back({first + count, last.newIndex + (first - last.oldIndex)});
        }
    }
}

int Compaction::GetNewIndex(int index) const {
    const auto next = std::ranges::upper_bound(runs_, index, {}, &Run::oldIndex);
    if (next == runs_.begin()) return 0;
    const int newIndex = next[-1].newIndex + (index - next[-1].oldIndex);
    // An index inside a gap counts on from the run before it, so the next run caps it: with the
    // runs {0, 0} and {5, 2}, 3 gives min(3, 2) = 2, while 6 gives 3.
    return next == runs_.end() ? newIndex : std::min(newIndex, next->newIndex);
}

void Compaction::CopyKept(const void* source, void* target, int keptCount, size_t elementSize) const {
    const auto copy = [&](int first, int last) {
        // The first run has new index 0, so `next[-1]` exists for any element from 0 on.
        auto next = std::ranges::upper_bound(runs_, first, {}, &Run::newIndex);
        for (; first < last; ++next) {
            const int oldIndex = next[-1].oldIndex + (first - next[-1].newIndex);
            const int end = next == runs_.end() ? last : std::min(last, next->newIndex);
            std::memcpy(static_cast<char*>(target) + first * elementSize,
                        static_cast<const char*>(source) + oldIndex * elementSize, (end - first) * elementSize);
            if (end == last) break;
            first = end;
        }
    };
    ParallelFor(0, keptCount, copy, keptCount >= MinimumParallelCount);
}

}  // namespace Quorvel::Plumara
