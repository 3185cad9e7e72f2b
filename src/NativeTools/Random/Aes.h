#pragma once

// AES-128 (FIPS-197) in software and through the processor's instructions. Both give the same bytes.

#include <array>
#include <bit>
#include <cstdint>

namespace Quorvel::AESRandomGenerator {

static_assert(std::endian::native == std::endian::little, "Blocks are read as little-endian words");

/// A key or a block: 16 bytes, seen as four words.
using Block = std::array<std::uint32_t, 4>;

/// The eleven round keys.
using KeySchedule = std::array<Block, 11>;

/// Whether the processor has the AES instructions; probed when the module loads.
extern const bool isAESNISupported;

inline bool IsHardwareGenerationSupported() {
    return isAESNISupported;
}

void AES_init_ctx(KeySchedule& schedule, const Block& key);
void AES_ECB_encrypt(const KeySchedule& schedule, Block& block);
void AES_ECB_decrypt(const KeySchedule& schedule, Block& block);

/// The cipher that runs anywhere.
struct AES128Software {
    static KeySchedule loadKey(const Block& key);
    static Block encrypt(const KeySchedule& schedule, Block block);
};

/// The cipher on the processor's AES instructions, to be used only where it `isSupported`.
struct AES128NI {
    static bool isSupported();
    static KeySchedule loadKey(const Block& key);
    static Block encrypt(const KeySchedule& schedule, Block block);
};

/// The faster of the two that this processor can run.
struct AES128Auto {
    static KeySchedule loadKey(const Block& key) {
        return isAESNISupported ? AES128NI::loadKey(key) : AES128Software::loadKey(key);
    }

    static Block encrypt(const KeySchedule& schedule, Block block) {
        return isAESNISupported ? AES128NI::encrypt(schedule, block) : AES128Software::encrypt(schedule, block);
    }
};

}  // namespace Quorvel::AESRandomGenerator
