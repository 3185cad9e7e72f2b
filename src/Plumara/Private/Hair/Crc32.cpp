#include "Plumara/Private/Hair/Crc32.h"

#include <zlib.h>

namespace Quorvel::Plumara {

std::uint32_t CalculateCrc32(const void* data, int size, std::uint32_t previousCrc) {
    // zlib takes a null pointer as a request to start afresh.
    if (data == nullptr || size <= 0) return previousCrc;
    return static_cast<std::uint32_t>(crc32(previousCrc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

}  // namespace Quorvel::Plumara
