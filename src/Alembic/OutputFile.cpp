#include "Alembic/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "Alembic/ArchiveError.h"
#include "Alembic/Transfer.h"

namespace Quorvel::Alembic {

OutputFile::OutputFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    Check(descriptor_ >= 0, "The file cannot be opened");
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

void OutputFile::Write(uint64_t offset, std::span<const std::byte> bytes) noexcept {
    const bool isLong = bytes.size() > TransferPieceSize;
    if (isLong) Extend(offset + bytes.size());
    ForEachPiece(offset, bytes, [&](uint64_t start, std::span<const std::byte> piece) {
        // Writes to one file take turns, and spend most of their turn on getting pages. This hint gets them before.
        if (isLong) posix_fadvise(descriptor_, static_cast<off_t>(start), std::ssize(piece), POSIX_FADV_WILLNEED);
        if (!TransferAll(pwrite, descriptor_, start, piece)) failed_ = true;
    });
    size_ = std::max(size_, offset + bytes.size());
}

void OutputFile::Read(uint64_t offset, std::span<std::byte> bytes) noexcept {
    std::ranges::fill(bytes, std::byte());
    const size_t stored = offset < size_ ? std::min<uint64_t>(bytes.size(), size_ - offset) : 0;
    if (!TransferAll(pread, descriptor_, offset, bytes.first(stored))) failed_ = true;
}

void OutputFile::Extend(uint64_t size) noexcept {
    if (size <= size_) return;
    if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) failed_ = true;
    size_ = size;
}

void OutputFile::CheckWrites() const {
    Check(!failed_, "The file cannot be written");
}

void OutputFile::Close() {
    if (close(std::exchange(descriptor_, -1)) != 0) failed_ = true;
    CheckWrites();
}

}  // namespace Quorvel::Alembic
