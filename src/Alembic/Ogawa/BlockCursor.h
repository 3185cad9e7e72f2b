#pragma once

#include <cstring>
#include <string_view>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic::Ogawa {

/// Takes values off the front of a data block, and throws rather than pass its end.
class BlockCursor {
public:
    explicit BlockCursor(std::string_view bytes) : rest_(bytes) {}

    bool IsAtEnd() const { return rest_.empty(); }

    std::string_view TakeBytes(size_t count) {
        Check(count <= rest_.size(), "A header runs past the end of its block");
        const std::string_view bytes = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return bytes;
    }

    /// A number stored in `size` bytes, which may be fewer than T has.
    template <class T>
    T Take(size_t size = sizeof(T)) {
        T value{};
        std::memcpy(&value, TakeBytes(size).data(), size);
        return value;
    }

    /// A text that follows its length.
    std::string_view TakeText(size_t lengthSize) { return TakeBytes(Take<uint32_t>(lengthSize)); }

private:
    std::string_view rest_;
};

}  // namespace Quorvel::Alembic::Ogawa
