#pragma once

#include <vector>

#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plumara {

/// Removes the same ranges of elements from any number of arrays, each in one parallel pass.
class Compaction {
public:
    struct Range {
        int first;
        int count;
    };

    /// The ranges may come in any order and may overlap.
    explicit Compaction(std::vector<Range> removed);

    /// The number of elements that stay among those before `index`: the new index of an element that stays.
    int GetNewIndex(int index) const;

    /// Compacts an array that consists of `blockCount` blocks of `blockSize` elements.
    template <class T>
    void Apply(SharedArray<T>& array, int blockCount, int blockSize) const {
        const int keptCount = GetNewIndex(blockSize);
        if (keptCount == blockSize) return;

        auto compacted = Core::Array<T>::Uninitialized(static_cast<size_t>(blockCount) * keptCount);
        for (std::int64_t block = 0; block < blockCount; ++block) {
            CopyKept(array.Read().data() + block * blockSize, compacted.data() + block * keptCount, keptCount,
                     sizeof(T));
        }
        array.Replace(std::move(compacted));
    }

    template <class T>
    void Apply(SharedArray<T>& array) const {
        Apply(array, 1, static_cast<int>(array.Read().size()));
    }

private:
    /// Elements that stay, up to the next run's new index. The last run has no end.
    struct Run {
        int oldIndex;
        int newIndex;
    };

    void CopyKept(const void* source, void* target, int keptCount, size_t elementSize) const;

    std::vector<Run> runs_;
};

}  // namespace Quorvel::Plumara
