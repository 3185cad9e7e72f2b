#include "Core/BulkMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Core::BulkMemory {
namespace {

constexpr size_t HugePageSize = size_t{2} << 20;

/// Below this, one thread is done before the others have woken.
constexpr size_t LargeBlockSize = 2 * HugePageSize;

/// Calls `body(first, count)` over `count` items, in parallel pieces of a huge page when there are enough of them.
template <class Body>
void ForEachPiece(size_t count, size_t itemSize, Body body) {
    if (count == 0) return;
    if (count * itemSize < LargeBlockSize) return body(0, count);

    const size_t pieceLength = std::max<size_t>(HugePageSize / itemSize, 1);
    ParallelForEach(0, static_cast<int>((count + pieceLength - 1) / pieceLength), [&](int piece) {
        const size_t first = piece * pieceLength;
        body(first, std::min(pieceLength, count - first));
    });
}

}  // namespace

void* Allocate(size_t count, size_t elementSize) {
    if (count > PTRDIFF_MAX / elementSize) throw std::bad_alloc();
    const size_t byteCount = count * elementSize;

    void* block = nullptr;
    if (byteCount < LargeBlockSize) {
        block = std::malloc(byteCount);
    } else if (posix_memalign(&block, HugePageSize, byteCount) == 0) {
        madvise(block, byteCount, MADV_HUGEPAGE);  // Only a hint, so its failure is of no concern.
    }
    if (!block) throw std::bad_alloc();
    return block;
}

void Free(void* block) noexcept {
    std::free(block);
}

void Copy(void* target, const void* source, size_t byteCount) {
    ForEachPiece(byteCount, 1, [&](size_t first, size_t count) {
        std::memcpy(static_cast<char*>(target) + first, static_cast<const char*>(source) + first, count);
    });
}

void Fill(void* target, size_t count, const void* element, size_t elementSize) {
    ForEachPiece(count, elementSize, [&](size_t first, size_t pieceLength) {
        // Each copy doubles the part that is filled.
        char* const piece = static_cast<char*>(target) + first * elementSize;
        const size_t byteCount = pieceLength * elementSize;
        std::memcpy(piece, element, elementSize);
        for (size_t filled = elementSize; filled < byteCount; filled *= 2)
            std::memcpy(piece + filled, piece, std::min(filled, byteCount - filled));
    });
}

}  // namespace Quorvel::Core::BulkMemory
