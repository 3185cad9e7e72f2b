/*
 * Writes and reads byte ranges of one existing file through a descriptor, and tracks the file's
 * length itself in size_. Write, Read and Extend cannot throw, so they record the first error in
 * error_, and CheckWrites or Close turns it into an exception. A caller must therefore end with
 * one of these to learn whether the data arrived.
 */
#include "Alembic/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Alembic/ArchiveError.h"
#include "Alembic/Transfer.h"
#include "NativeTools/PendingFile.h"

namespace Quorvel::Alembic {

OutputFile::OutputFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)) {
    Check(descriptor_ >= 0, "The file cannot be opened");
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

void OutputFile::Write(uint64_t offset, std::span<const std::byte> bytes) noexcept {
    const bool isLong = bytes.size() > TransferPieceSize;
    // Setting the length first puts the ranges hinted below inside the file.
    if (isLong) Extend(offset + bytes.size());
    ForEachPiece(offset, bytes, [&](uint64_t start, std::span<const std::byte> piece) {
        // Writes to one file take turns, and spend most of their turn on getting pages. This hint gets them before.
        if (isLong) posix_fadvise(descriptor_, static_cast<off_t>(start), std::ssize(piece), POSIX_FADV_WILLNEED);
        if (!TransferAll(pwrite, descriptor_, start, piece)) Fail();
    });
    // A write before the end must not shrink the size: 10 bytes at offset 20 of a 100-byte file
    // leave it at 100.
    size_ = std::max(size_, offset + bytes.size());
}

void OutputFile::Read(uint64_t offset, std::span<std::byte> bytes) noexcept {
    std::ranges::fill(bytes, std::byte());
    // Only the part below size_ is read from the file. With a size of 100, 30 bytes at offset 90
    // read 10 and leave 20 zeros; from offset 100 on, nothing is read, and the subtraction cannot
    // wrap.
    const size_t stored = offset < size_ ? std::min<uint64_t>(bytes.size(), size_ - offset) : 0;
    if (!TransferAll(pread, descriptor_, offset, bytes.first(stored))) Fail();
}

void OutputFile::Extend(uint64_t size) noexcept {
    if (size <= size_) return;
    if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) Fail();
    size_ = size;
}

void OutputFile::Fail() noexcept {
    // The first cause is the one to tell: later failures follow from it.
    int none = 0;
    // The exchange succeeds only while error_ is 0. EIO stands in for an errno of 0, which would
    // otherwise look like no failure.
    error_.compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

void OutputFile::CheckWrites() const {
    if (const int error = error_) throw ArchiveError("The file cannot be written: " + DescribeFileError(error));
}

void OutputFile::Close() {
    // The descriptor is given up before closing, so the destructor does not close it again.
    // Closing can itself report a failed write, hence the check comes after it.
    if (close(std::exchange(descriptor_, -1)) != 0) Fail();
    CheckWrites();
}

}  // namespace Quorvel::Alembic
