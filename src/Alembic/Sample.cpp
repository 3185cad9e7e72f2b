/*
 * Works out how many elements a payload holds and whether declared dimensions agree. Types of
 * fixed size need one division, while text must be scanned for terminators. The resulting count is
 * what ResolveDimensions expects. Types need an extent above 0, since the counts are divided by
 * it.
 */
#include "Alembic/Sample.h"

#include <algorithm>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic {

uint64_t CountElements(DataType type, uint64_t payloadSize) {
    Check(payloadSize % type.GetElementSize() == 0, "A sample is not a whole number of elements");
    return payloadSize / type.GetElementSize();
}

uint64_t CountElements(DataType type, std::span<const std::byte> payload) {
    if (!type.IsText()) return CountElements(type, payload.size());

    const size_t characterSize = GetPodSize(type.pod);
    Check(payload.size() % characterSize == 0, "A sample is not a whole number of characters");
    uint64_t strings = 0;
    // Starting with true lets an empty payload pass as zero strings.
    bool isTerminator = true;
    for (size_t at = 0; at < payload.size(); at += characterSize) {
        // A character ends a string only if all its bytes are zero, so a wide character with one
        // zero byte does not.
        isTerminator = std::ranges::all_of(payload.subspan(at, characterSize), [](auto b) { return b == std::byte(); });
        strings += isTerminator;
    }
    // The last character must be a terminator. "a", "b", "c", "d", each with its zero, make 4
    // strings, or 2 elements at an extent of 2.
    Check(isTerminator && strings % type.extent == 0, "A sample is not a whole number of strings");
    return strings / type.extent;
}

Dimensions ResolveDimensions(PropertyKind kind, Dimensions declared, uint64_t elementCount) {
    Check(kind == PropertyKind::Array || elementCount == 1, "A scalar sample is not one element");
    if (declared.empty()) return {elementCount};

    uint64_t product = 1;
    bool overflows = false;
    // Without the overflow flag, dimensions of 2^32 by 2^32 would wrap to 0 and match an empty
    // sample.
    for (const uint64_t size : declared) overflows |= __builtin_mul_overflow(product, size, &product);
    Check(!overflows && product == elementCount && declared.size() <= MaximumRank,
          "The dimensions of a sample disagree with its values");
    return declared;
}

}  // namespace Quorvel::Alembic
