#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quorvel::Alembic::Ogawa {

/// Assembles the bytes of a data block.
class BlockBuilder {
public:
    /// A number in `size` bytes, which may be fewer than T has.
    template <class T>
    BlockBuilder& Put(const T& value, size_t size = sizeof(T)) {
        bytes_.append(reinterpret_cast<const char*>(&value), size);
        return *this;
    }

    /// A text after its length.
    BlockBuilder& PutText(std::string_view text, size_t lengthSize = sizeof(uint32_t)) {
        Put(static_cast<uint32_t>(text.size()), lengthSize);
        bytes_.append(text);
        return *this;
    }

    std::span<const std::byte> GetBytes() const { return std::as_bytes(std::span(bytes_)); }

private:
    std::string bytes_;
};

}  // namespace Quorvel::Alembic::Ogawa
