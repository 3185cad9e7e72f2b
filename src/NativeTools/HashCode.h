#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "NativeTools/Span.h"

namespace Quorvel {

/// A SHA-1 digest.
class HashCode {
public:
    /// The digest of the data followed by the extra bytes.
    static HashCode Calculate(const void* data, std::size_t size, Span<const unsigned char> extraBytes = {});

    bool operator==(const HashCode&) const = default;

    /// An order for use as a key; it is not that of the texts.
    bool operator<(const HashCode& other) const;

    /// The usual 40 hexadecimal digits.
    std::string ToString() const;

private:
    std::array<std::uint32_t, 5> words_{};
};

static_assert(sizeof(HashCode) == 20);

}  // namespace Quorvel
