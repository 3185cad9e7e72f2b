#pragma once

#include <cstdint>

namespace Quorvel::Alembic {

/// A run of bits in the flag word of a stored header.
struct BitField {
    int shift;
    int width = 1;

    constexpr uint32_t Get(uint32_t word) const { return (word >> shift) & ((1u << width) - 1); }

    /// The word that holds `value` in this field and zeros elsewhere.
    template <class T>
    constexpr uint32_t Holding(T value) const {
        return static_cast<uint32_t>(value) << shift;
    }
};

}  // namespace Quorvel::Alembic
