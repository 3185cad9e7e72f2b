/*
 * Implements AES-128 with table lookups and word arithmetic, using tables built at compile time.
 * AES_init_ctx expands a key into the round keys that both directions read; encryption takes them
 * forwards, decryption backwards while undoing each step. AES128Software wraps this in calls that
 * return their results by value.
 */
#include "NativeTools/Random/Aes.h"

namespace Quorvel::AESRandomGenerator {
namespace {

// A word is one column of the state, with row 0 in its lowest byte.

using ByteTable = std::array<std::uint8_t, 256>;

constexpr int RoundCount = 10;

/// Multiplies each byte by x in GF(2^8).
constexpr std::uint32_t Double(std::uint32_t bytes) {
    // The top bit of each byte is masked off before the shift, or it would spill into the next
    // byte; it comes back as 0x1b.
    return (bytes & 0x7f7f7f7f) << 1 ^ (bytes >> 7 & 0x01010101) * 0x1b;
}

/// The inverse in GF(2^8), found among the powers of the generator x + 1, followed by the affine map.
constexpr ByteTable SBox = [] {
    constexpr std::uint8_t Offset = 0x63;
    ByteTable powers{1};
    for (int i = 1; i < 256; ++i) powers[i] = static_cast<std::uint8_t>(powers[i - 1] ^ Double(powers[i - 1]));
    ByteTable box{Offset};
    for (int i = 0; i < 255; ++i) {
        // powers[255] is 1 again, so this is the inverse of powers[i]: for i = 1, 3 pairs with
        // 0xf6 and maps to 0x7b. Zero is no power, so box[0] keeps the bare Offset.
        const std::uint8_t b = powers[255 - i];
        box[powers[i]] = b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^ std::rotl(b, 4) ^ Offset;
    }
    return box;
}();

constexpr ByteTable InverseSBox = [] {
    ByteTable box{};
    for (int i = 0; i < 256; ++i) box[SBox[i]] = static_cast<std::uint8_t>(i);
    return box;
}();

std::uint32_t SubstituteRow(const ByteTable& box, std::uint32_t column, int row) {
    return std::uint32_t{box[column >> 8 * row & 0xff]} << 8 * row;
}

/// Substitutes every byte and moves row r by r times `shift` columns to the left.
Block SubstituteAndShift(const ByteTable& box, const Block& state, int shift) {
    Block result{};
    for (int column = 0; column < 4; ++column) {
        // The mask wraps negative columns too: column 0, row 1 with shift -1 reads column 3.
        for (int row = 0; row < 4; ++row) result[column] |= SubstituteRow(box, state[(column + row * shift) & 3], row);
    }
    return result;
}

std::uint32_t MixColumn(std::uint32_t column) {
    const std::uint32_t next = std::rotr(column, 8);
    return Double(column ^ next) ^ next ^ std::rotr(column, 16) ^ std::rotr(column, 24);
}

std::uint32_t UnmixColumn(std::uint32_t column) {
    // Adding four times the sum of each byte and the one two rows away turns the forward mix into
    // its inverse.
    return MixColumn(column ^ Double(Double(column ^ std::rotr(column, 16))));
}

void AddRoundKey(Block& state, const Block& key) {
    for (int column = 0; column < 4; ++column) state[column] ^= key[column];
}

}  // namespace

void AES_init_ctx(KeySchedule& schedule, const Block& key) {
    schedule[0] = key;
    std::uint32_t roundConstant = 1;
    for (int round = 1; round <= RoundCount; ++round, roundConstant = Double(roundConstant)) {
        const Block& previous = schedule[round - 1];
        std::uint32_t word = roundConstant;
        for (int row = 0; row < 4; ++row) word ^= SubstituteRow(SBox, std::rotr(previous[3], 8), row);
        // Chained on purpose: each new column also takes in the new column before it.
        for (int column = 0; column < 4; ++column) schedule[round][column] = word ^= previous[column];
    }
}

void AES_ECB_encrypt(const KeySchedule& schedule, Block& block) {
    AddRoundKey(block, schedule[0]);
    for (int round = 1; round <= RoundCount; ++round) {
        block = SubstituteAndShift(SBox, block, 1);
        // The last round does not mix, so decryption must skip unmixing in that same round.
        if (round < RoundCount) {
            for (std::uint32_t& column : block) column = MixColumn(column);
        }
        AddRoundKey(block, schedule[round]);
    }
}

void AES_ECB_decrypt(const KeySchedule& schedule, Block& block) {
    for (int round = RoundCount; round >= 1; --round) {
        // The key comes off before unmixing because encryption added it after mixing; this lets
        // both directions share one schedule.
        AddRoundKey(block, schedule[round]);
        if (round < RoundCount) {
            for (std::uint32_t& column : block) column = UnmixColumn(column);
        }
        block = SubstituteAndShift(InverseSBox, block, -1);
    }
    AddRoundKey(block, schedule[0]);
}

KeySchedule AES128Software::loadKey(const Block& key) {
    KeySchedule schedule;
    AES_init_ctx(schedule, key);
    return schedule;
}

Block AES128Software::encrypt(const KeySchedule& schedule, Block block) {
    AES_ECB_encrypt(schedule, block);
    return block;
}

}  // namespace Quorvel::AESRandomGenerator
