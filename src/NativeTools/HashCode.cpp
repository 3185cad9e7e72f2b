#include "NativeTools/HashCode.h"

#include <bit>
#include <boost/uuid/detail/sha1.hpp>

namespace Quorvel {

HashCode HashCode::Calculate(const void* data, std::size_t size, Span<const unsigned char> extraBytes) {
    boost::uuids::detail::sha1 sha1;
    sha1.process_bytes(data, size);
    sha1.process_bytes(extraBytes.data(), extraBytes.size_bytes());
    unsigned digest[5];
    sha1.get_digest(digest);
    HashCode code;
    code.words_ = std::to_array(digest);
    return code;
}

bool HashCode::operator<(const HashCode& other) const {
    using SignedBytes = std::array<std::int8_t, sizeof words_>;
    return std::bit_cast<SignedBytes>(words_) < std::bit_cast<SignedBytes>(other.words_);
}

std::string HashCode::ToString() const {
    return fmt::format("{:08x}{:08x}{:08x}{:08x}{:08x}", words_[0], words_[1], words_[2], words_[3], words_[4]);
}

}  // namespace Quorvel
