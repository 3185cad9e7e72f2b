/*
 * Prepares what the inline draws in the header rely on: the expanded AES key that identifies a
 * family of streams, and the limits that keep mapped words unbiased and in range.
 */
#include "NativeTools/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NativeTools/Assert.h"

namespace Quorvel {

RandomGeneratorContext::RandomGeneratorContext(ProjectId project, AlgorithmId algorithm, std::uint16_t subId,
                                               std::uint32_t seed)
    : schedule_(AESRandomGenerator::AES128Auto::loadKey(GetAESKey(project, algorithm, subId, AdjustSeed(seed)))),
      effectiveSeed_(AdjustSeed(seed)) {}

AESRandomGenerator::Block RandomGeneratorContext::GetAESKey(ProjectId project, AlgorithmId algorithm,
                                                            std::uint16_t subId, std::uint16_t effectiveSeed) {
    constexpr std::uint32_t Tag = 'Q' | 'V' << 8 | 'L' << 16;
    // Each argument has bits of its own, so different arguments give different keys; algorithm 5
    // with subId 1 makes the third word 0x00010005.
    return {Tag | static_cast<std::uint32_t>(project) << 24, 0,
            static_cast<std::uint32_t>(algorithm) | std::uint32_t{subId} << 16, effectiveSeed};
}

UniformIntDistribution::UniformIntDistribution(UniformRandomGenerator& generator, int maxValue)
    : generator_(generator), maxValue_(static_cast<std::uint32_t>(maxValue)) {
    QV_REQUIRE(maxValue > 0);
    constexpr std::uint64_t WordCount = std::uint64_t{1} << 32;
    // The last word before an incomplete run of remainders; for 3 it is 4294967294, so only
    // 4294967295 is drawn again.
    rejectionLimit_ = static_cast<std::uint32_t>(WordCount - WordCount % maxValue_ - 1);
}

// The largest words round to 2^32 as floats, so the scale is lowered until even that product stays
// within maxValue.
UniformFloatDistribution::UniformFloatDistribution(UniformRandomGenerator& generator, float minValue, float maxValue)
    : generator_(generator), minValue_(minValue) {
    QV_REQUIRE(maxValue >= minValue);
    // From a width that overflowed, the steps below would take seconds to get down to the largest finite one.
    scale_ = std::min(maxValue - minValue, std::numeric_limits<float>::max()) * 0x1p-32f;
    while (0x1p32f * scale_ + minValue > maxValue) scale_ = std::nextafter(scale_, 0.0f);
}

}  // namespace Quorvel
