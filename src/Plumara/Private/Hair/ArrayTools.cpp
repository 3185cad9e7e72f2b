#include "Plumara/Private/Hair/ArrayTools.h"

#include <bit>
#include <cstring>

namespace Quorvel::Plumara {

// Two at a time, without a branch: the exponent of a float that is not finite has all its bits set, and one more in its
// last carries into the sign, which no other exponent reaches. The sums of the two halves of a pair do not meet.
bool AreFinite(std::span<const float> values) {
    constexpr uint32_t Exponent = 0x7f800000, Carry = 0x00800000;
    constexpr uint64_t Exponents = 0x7f8000007f800000, Carries = 0x0080000000800000, Signs = 0x8000000080000000;
    const size_t count = values.size();
    uint64_t carried[4] = {};
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 4; ++k) {
            uint64_t pair;
            std::memcpy(&pair, values.data() + i + 2 * k, sizeof pair);
            carried[k] |= (pair & Exponents) + Carries;
        }
    }
    uint64_t all = carried[0] | carried[1] | carried[2] | carried[3];
    for (; i < count; ++i) all |= (std::bit_cast<uint32_t>(values[i]) & Exponent) + Carry;
    return (all & Signs) == 0;
}

}  // namespace Quorvel::Plumara
