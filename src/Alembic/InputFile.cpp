#include "Alembic/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Alembic/ArchiveError.h"
#include "NativeTools/ParallelFor.h"

namespace Quorvel::Alembic {
namespace {

/// Longer reads are shared among threads: one thread copies out of the system's cache far slower than memory allows.
constexpr size_t PieceSize = 4 << 20;

void ReadPiece(int descriptor, uint64_t offset, std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = pread(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) continue;
        Check(count > 0, "The file cannot be read");
        offset += count;
        bytes = bytes.subspan(count);
    }
}

}  // namespace

// Without O_NONBLOCK, opening a named pipe would wait for a writer.
InputFile::InputFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    Check(descriptor_ >= 0, "The file cannot be opened");
    struct stat status;
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor_);
        throw ArchiveError("The path does not name a file");
    }
    size_ = status.st_size;
}

InputFile::~InputFile() {
    close(descriptor_);
}

void InputFile::Read(uint64_t offset, std::span<std::byte> bytes) const {
    Check(offset <= size_ && bytes.size() <= size_ - offset, "The file ends too early");
    if (bytes.size() <= PieceSize) return ReadPiece(descriptor_, offset, bytes);

    const int pieceCount = static_cast<int>((bytes.size() + PieceSize - 1) / PieceSize);
    ParallelForEach(0, pieceCount, [&](int piece) {
        const size_t start = piece * PieceSize;
        ReadPiece(descriptor_, offset + start, bytes.subspan(start, std::min(PieceSize, bytes.size() - start)));
    });
}

}  // namespace Quorvel::Alembic
