#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quorvel::Alembic {

/// A 128-bit hash as it is stored. Other programs take equal digests for equal content.
using Digest = std::array<uint64_t, 2>;
static_assert(sizeof(Digest) == 16);

/// MurmurHash3, x64 128-bit variant, seed 0.
Digest ComputeDigest(std::span<const std::byte> bytes);

}  // namespace Quorvel::Alembic
