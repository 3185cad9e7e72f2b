#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Quorvel::Ruvo {

/// The place of an unordered pair in a lower-triangular table that includes its diagonal.
constexpr std::size_t GetTriangularIndex(std::size_t a, std::size_t b) {
    const std::size_t row = std::max(a, b);
    return row * (row + 1) / 2 + std::min(a, b);
}

/// The number of pairs of different objects. Pair (j, i) with j < i has the number `GetPairCount(i) + j`.
constexpr std::uint64_t GetPairCount(std::uint64_t objectCount) {
    return objectCount * (objectCount - 1) / 2;
}

/// The pair that has a number, the smaller index first.
inline std::pair<std::uint32_t, std::uint32_t> DecodePair(std::uint64_t number) {
    auto i = static_cast<std::uint64_t>((std::sqrt(8.0 * static_cast<double>(number) + 1) + 1) / 2);
    if (GetPairCount(i) > number) --i;
    return {static_cast<std::uint32_t>(number - GetPairCount(i)), static_cast<std::uint32_t>(i)};
}

}  // namespace Quorvel::Ruvo
