#pragma once

// Strand ids and the hashes from which new ones are derived. Saved selections and hand edits name strands by these
// ids, so the results must never change.

#include <cstdint>

namespace Quorvel::Plumara {

/// Names a strand while operators add, remove and reorder others.
using StrandId = std::uint32_t;

/// The id of a strand that has none yet.
inline constexpr StrandId StrandIdInvalid = 0xFFFFFFFF;

/// Robert Jenkins' 32-bit integer hash.
constexpr std::uint32_t HashMix32(std::uint32_t x) {
    x = (x + 0x7ED55D16) + (x << 12);
    x = (x ^ 0xC761C23C) ^ (x >> 19);
    x = (x + 0x165667B1) + (x << 5);
    x = (x + 0xD3A2646C) ^ (x << 9);
    x = (x + 0xFD7046C5) + (x << 3);
    return (x ^ 0xB55A4F09) ^ (x >> 16);
}

/// Thomas Wang's 64-bit integer hash.
constexpr std::uint64_t HashMix64(std::uint64_t key) {
    key = ~key + (key << 21);
    key ^= key >> 24;
    key *= 265;
    key ^= key >> 14;
    key *= 21;
    key ^= key >> 28;
    return key + (key << 31);
}

/// Thomas Wang's 64-bit to 32-bit hash.
constexpr std::uint32_t HashMix64to32(std::uint64_t key) {
    key = ~key + (key << 18);
    key ^= key >> 31;
    key *= 21;
    key ^= key >> 11;
    key += key << 6;
    return static_cast<std::uint32_t>(key ^ (key >> 22));
}

/// The id of a strand that is derived from two numbers, such as a parent's id and a seed.
constexpr StrandId StrandIdHashFunction(std::uint32_t a, std::uint32_t b) {
    return HashMix64to32(std::uint64_t{a} << 32 | b);
}

/// The id of one of several strands that are derived from the same two numbers.
constexpr StrandId StrandIdHashFunction(std::uint32_t a, std::uint32_t b, int index) {
    return HashMix64to32((std::uint64_t{a} << 32 | b * 31u) + static_cast<std::uint64_t>(index));
}

}  // namespace Quorvel::Plumara
