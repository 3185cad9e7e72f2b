#pragma once

#include "Core/Array.h"
#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Span.h"

#include <climits>
#include <vector>

namespace Quorvel::Plumara {

/// Many short lists, stored back to back.
template <class T>
struct ListArray {
    /// Calls `append(index, std::vector<T>& out)` for every index, in parallel over blocks, to add that index's list to
    /// the end of `out`. The result does not depend on the threads.
    template <class Append>
    static ListArray Build(int count, int blockSize, const Append& append, bool parallel = true) {
        ListArray lists;
        lists.starts.ResizeUninitialized(count);
        std::vector<std::vector<T>> blocks(GetBlockCount(0, count, blockSize));
        const auto fillBlock = [&](int block, int first, int last) {
            std::vector<T> out;
            for (int index = first; index < last; ++index) {
                lists.starts[index] = static_cast<unsigned>(out.size());
                append(index, out);
            }
            blocks[block] = std::move(out);
        };
        ParallelForBlocks(0, count, blockSize, fillBlock, parallel);

        std::vector<size_t> blockStarts(blocks.size() + 1);
        for (size_t block = 0; block < blocks.size(); ++block)
            blockStarts[block + 1] = blockStarts[block] + blocks[block].size();
        QV_REQUIRE_RANGE(blockStarts.back() <= INT_MAX);

        lists.entries.ResizeUninitialized(blockStarts.back());
        ParallelForBlocks(0, count, blockSize, [&](int block, int first, int last) {
            const std::vector<T> out = std::move(blocks[block]);
            std::copy(out.begin(), out.end(), lists.entries.begin() + blockStarts[block]);
            for (int index = first; index < last; ++index) lists.starts[index] += blockStarts[block];
        });
        return lists;
    }

    Span<const T> operator[](int index) const {
        const size_t end = index + 1u < starts.size() ? starts[index + 1] : entries.size();
        return {entries.data() + starts[index], static_cast<int>(end - starts[index])};
    }

    Core::Array<unsigned> starts;
    Core::Array<T> entries;
};

/// `element(index)` for every index, computed in parallel.
template <class Element>
auto Tabulate(int count, const Element& element) {
    auto values = Core::Array<decltype(element(0))>::Uninitialized(count);
    ParallelForEach(0, count, [&](int index) { values[index] = element(index); });
    return values;
}

/// The indices below `count` for which `keep(index)` holds, ascending.
template <class Keep>
Core::Array<int> SelectIndices(int count, const Keep& keep) {
    constexpr int BlockSize = 8192;
    const auto append = [&](int index, std::vector<int>& out) {
        if (keep(index)) out.push_back(index);
    };
    return std::move(ListArray<int>::Build(count, BlockSize, append).entries);
}

}  // namespace Quorvel::Plumara
