#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Quorvel::Alembic {

/// A regular file that any thread may read at any offset. It is not mapped into memory: a mapped file that another
/// program shortens would crash us.
class InputFile {
public:
    /// Throws when the file cannot be opened.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    uint64_t GetSize() const { return size_; }

    /// Sees a piece of what was read while it is fresh; pieces may be seen on several threads at once.
    using PieceVisitor = std::function<void(std::span<const std::byte> piece)>;

    /// Fills `bytes` from an offset; throws when the file ends first. `visit`, when set, sees each piece as it is read.
    void Read(uint64_t offset, std::span<std::byte> bytes, const PieceVisitor& visit = {}) const;

private:
    int descriptor_;
    uint64_t size_ = 0;
};

}  // namespace Quorvel::Alembic
