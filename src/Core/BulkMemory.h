#pragma once

#include <cstddef>

/// Raw memory for very large arrays. On fresh memory the page faults cost more than the writes, so large blocks ask
/// for huge pages and are first touched by all threads together.
namespace Quorvel::Core::BulkMemory {

/// Room for `count` elements, not initialised. Throws `std::bad_alloc` when there is none.
void* Allocate(size_t count, size_t elementSize);

/// Releases a block of `Allocate`. Null is fine.
void Free(void* block) noexcept;

/// Copies between blocks that do not overlap.
void Copy(void* target, const void* source, size_t byteCount);

/// Writes `count` copies of one element.
void Fill(void* target, size_t count, const void* element, size_t elementSize);

}  // namespace Quorvel::Core::BulkMemory
