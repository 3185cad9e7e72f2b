#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Ruvo {

/// Calls `produce(index, items)` in parallel for the indices below `count`, and appends to `output` all that the calls
/// append to `items`, in the order of the indices.
template <class T, class Produce>
void ParallelGather(std::size_t count, std::vector<T>& output, Produce&& produce) {
    constexpr std::size_t BlockSize = 256;
    std::vector<std::vector<T>> blocks((count + BlockSize - 1) / BlockSize);
    const int blockCount = static_cast<int>(blocks.size());
    ParallelForEach(0, blockCount, [&](int block) {
        // Filled apart from its neighbours, with which it would share a cache line.
        std::vector<T> items;
        const std::size_t first = block * BlockSize;
        for (std::size_t index = first; index < std::min(first + BlockSize, count); ++index) produce(index, items);
        blocks[block] = std::move(items);
    });
    for (std::vector<T>& items : blocks) {
        output.insert(output.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
}

}  // namespace Quorvel::Ruvo
