#pragma once

// Strand ids and topology hashes in saved scenes come from these functions, so their results must never change.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quorvel {

/// The 64-bit FNV-1a hash of a value's bytes in memory order.
template <class T>
requires std::is_trivially_copyable_v<T> std::uint64_t HashFnv1a(const T& value) {
    constexpr std::uint64_t OffsetBasis = 0xcbf29ce484222325;
    constexpr std::uint64_t Prime = 0x100000001b3;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    std::uint64_t hash = OffsetBasis;
    for (std::size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * Prime;
    return hash;
}

/// Folds a finished hash into a running one.
constexpr void HashFold(std::uint64_t& seed, std::uint64_t hash) {
    constexpr std::uint64_t GoldenRatio = 0x9e3779b9;
    seed ^= hash + GoldenRatio + (seed << 6) + (seed >> 2);
}

/// Folds the FNV-1a hash of a value into a running hash, which starts at 0.
template <class T>
void HashCombine(std::uint64_t& seed, const T& value) {
    HashFold(seed, HashFnv1a(value));
}

/// Folds an integer that stands for its own hash, sign-extended, into a running hash.
template <class T>
requires std::is_integral_v<T>
constexpr void HashCombineStl(std::uint64_t& seed, const T& value) {
    HashFold(seed, static_cast<std::uint64_t>(value));
}

}  // namespace Quorvel
