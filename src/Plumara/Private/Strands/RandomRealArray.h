#pragma once

#include <vector>

#include "NativeTools/Random.h"

namespace Quorvel::Plumara {

/// A table of random numbers in [0, 1], in chunks of equal size, that any thread can read in any order.
class RandomRealArray {
public:
    RandomRealArray() = default;
    RandomRealArray(const RandomGeneratorContext& context, int chunkCount, int chunkSize = 1) {
        Initialize(context, chunkCount, chunkSize);
    }

    /// Fills the table. One of single values stays as it is while its size and the seed do, whatever else differs
    /// in the context; grooms rely on that.
    void Initialize(const RandomGeneratorContext& context, int chunkCount, int chunkSize = 1);

    /// 0 outside the table, unless `wrap` lets a position past the end start over.
    float GetNumber(int chunkIndex, int indexWithinChunk = 0, bool wrap = false) const;

private:
    int chunkSize_ = -1;
    int effectiveSeed_ = -1;
    std::vector<float> data_;
};

}  // namespace Quorvel::Plumara
