/*
 * Hashes bytes into two 64-bit halves: blocks of 16 bytes first, then the rest and the length,
 * then a final mixing. Constants, rotations and the order of steps all shape the result, so
 * changing one breaks equality with stored digests.
 */
#include "Alembic/Digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Quorvel::Alembic {
namespace {

constexpr uint64_t MultiplierA = 0x87C37B91114253D5;
constexpr uint64_t MultiplierB = 0x4CF5AD432745937F;

uint64_t ScrambleFirst(uint64_t word) {
    return std::rotl(word * MultiplierA, 31) * MultiplierB;
}

uint64_t ScrambleSecond(uint64_t word) {
    return std::rotl(word * MultiplierB, 33) * MultiplierA;
}

uint64_t Stir(uint64_t state) {
    state = (state ^ (state >> 33)) * 0xFF51AFD7ED558CCD;
    state = (state ^ (state >> 33)) * 0xC4CEB9FE1A85EC53;
    return state ^ (state >> 33);
}

}  // namespace

Digest ComputeDigest(std::span<const std::byte> bytes) {
    uint64_t first = 0;
    uint64_t second = 0;
    size_t at = 0;
    // Compares the bytes left, so nothing can wrap: 40 bytes make two blocks and leave 8.
    for (uint64_t words[2]; bytes.size() - at >= sizeof words; at += sizeof words) {
        std::memcpy(words, bytes.data() + at, sizeof words);
        first = (std::rotl(first ^ ScrambleFirst(words[0]), 27) + second) * 5 + 0x52DCE729;
        second = (std::rotl(second ^ ScrambleSecond(words[1]), 31) + first) * 5 + 0x38495AB5;
    }

    // Zero padding alone would confuse inputs that differ in trailing zeros; mixing in the length
    // tells them apart.
    uint64_t tail[2] = {};
    std::ranges::copy(bytes.subspan(at), reinterpret_cast<std::byte*>(tail));
    first ^= ScrambleFirst(tail[0]) ^ bytes.size();
    second ^= ScrambleSecond(tail[1]) ^ bytes.size();

    first += second;
    second += first;
    first = Stir(first);
    second = Stir(second);
    first += second;
    return {first, second + first};
}

}  // namespace Quorvel::Alembic
