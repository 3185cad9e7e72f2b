// Only the functions marked here may use the AES instructions, so the module still loads on processors without them.

#include <cpuid.h>
#include <wmmintrin.h>

#include "NativeTools/Random/Aes.h"

namespace Quorvel::AESRandomGenerator {
namespace {

__m128i Load(const Block& block) {
    return std::bit_cast<__m128i>(block);
}

/// The round key after the given one.
template <int RoundConstant>
[[gnu::target("aes")]] Block keyExpansion(const Block& previous) {
    __m128i key = Load(previous);
    const __m128i word = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, RoundConstant), _MM_SHUFFLE(3, 3, 3, 3));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
    return std::bit_cast<Block>(_mm_xor_si128(key, word));
}

template <int... RoundConstants>
KeySchedule Expand(const Block& key) {
    Block roundKey = key;
    return {key, (roundKey = keyExpansion<RoundConstants>(roundKey))...};
}

}  // namespace

const bool isAESNISupported = AES128NI::isSupported();

bool AES128NI::isSupported() {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_AES) != 0;
}

KeySchedule AES128NI::loadKey(const Block& key) {
    return Expand<0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36>(key);
}

[[gnu::target("aes")]] Block AES128NI::encrypt(const KeySchedule& schedule, Block block) {
    // The block arrives in two registers; joining them through memory would stall every call.
    const auto halves = std::bit_cast<std::array<long long, 2>>(block);
    __m128i state = _mm_unpacklo_epi64(_mm_cvtsi64_si128(halves[0]), _mm_cvtsi64_si128(halves[1]));
    state = _mm_xor_si128(state, Load(schedule[0]));
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round) state = _mm_aesenc_si128(state, Load(schedule[round]));
    return std::bit_cast<Block>(_mm_aesenclast_si128(state, Load(schedule[10])));
}

}  // namespace Quorvel::AESRandomGenerator
