#pragma once

#include <cstdint>

namespace Quorvel::Plumara {

/// The standard CRC-32 of `size` bytes, which continues that of earlier bytes when given it.
std::uint32_t CalculateCrc32(const void* data, int size, std::uint32_t previousCrc = 0);

}  // namespace Quorvel::Plumara
