/*
 * Fills a flat table from one random stream in parallel and reads it by chunk and index. The
 * result does not depend on how the threads share the work, since each block skips to its own
 * place in the stream.
 */
#include "Plumara/Private/Strands/RandomRealArray.h"

#include "NativeTools/ParallelFor.h"

#include <algorithm>

#include "NativeTools/Assert.h"

namespace Quorvel::Plumara {

void RandomRealArray::Initialize(const RandomGeneratorContext& context, int chunkCount, int chunkSize) {
    const bool isSameShape = chunkSize == 1 && chunkSize_ == 1 && std::ssize(data_) == chunkCount;
    if (isSameShape && effectiveSeed_ == context.GetEffectiveSeed()) return;

    data_.resize(static_cast<size_t>(std::max(chunkCount, 0)) * std::max(chunkSize, 0));
    // One stream, drawn in blocks that each start where the one before ends.
    const std::int64_t size = std::ssize(data_);
    constexpr std::int64_t BlockSize = 1 << 14;
    ParallelForEach(0, static_cast<int>((size + BlockSize - 1) / BlockSize), [&](int block) {
        UniformRandomGenerator generator(context);
        const std::int64_t first = block * BlockSize;
        // Block 1 starts at word 16384, just where block 0 stops, as each value takes one word.
        generator.SkipToWord(first);
        for (std::int64_t i = first; i < std::min(first + BlockSize, size); ++i)
            data_[i] = generator.GetNextFloatValue();
    });
    chunkSize_ = chunkSize;
    effectiveSeed_ = context.GetEffectiveSeed();
}

float RandomRealArray::GetNumber(int chunkIndex, int indexWithinChunk, bool wrap) const {
    if (chunkIndex < 0 || data_.empty()) return 0;
    if (!wrap && !QV_VERIFY_AS(indexWithinChunk < std::ssize(data_), "indexWithinChunk < int( data_.size() )"))
        return 0;

    // With chunks of 4, chunk 2 and index 1 give position 9. An index beyond its chunk reads on
    // into the next one.
    const std::int64_t position = std::int64_t{chunkIndex} * chunkSize_ + indexWithinChunk;
    if (position < 0) return 0;
    if (position < std::ssize(data_)) return data_[position];
    // In a table of 10 values, position 12 wraps to 2.
    return wrap ? data_[position % std::ssize(data_)] : 0;
}

}  // namespace Quorvel::Plumara
