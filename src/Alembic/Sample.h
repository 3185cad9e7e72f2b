#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Alembic/PropertyHeader.h"

namespace Quorvel::Alembic {

/// Sizes whose product is the number of elements of a sample. Nearly always there is just one.
using Dimensions = std::vector<uint64_t>;

/// The most dimensions that a sample may have.
inline constexpr size_t MaximumRank = 255;

/// One sample of any type.
struct Sample {
    Dimensions dimensions;
    std::vector<std::byte> payload;  ///< The values one after another; each string ends in a zero.
};

/// The number of elements in so many bytes of a type that is not text; throws when it is not whole.
uint64_t CountElements(DataType type, uint64_t payloadSize);

/// The number of elements in a payload of any type; throws when it is not whole.
uint64_t CountElements(DataType type, std::span<const std::byte> payload);

/// The dimensions of a sample of `elementCount` elements: those declared, or the count when none are.
/// Throws when they disagree with the count, or a scalar is not one element.
Dimensions ResolveDimensions(PropertyKind kind, Dimensions declared, uint64_t elementCount);

}  // namespace Quorvel::Alembic
