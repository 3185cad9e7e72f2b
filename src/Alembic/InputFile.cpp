/*
 * Opens a regular file and reads ranges of it piece by piece. Each read names its own offset, so
 * threads share no file position.
 */
#include "Alembic/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Alembic/ArchiveError.h"
#include "Alembic/Transfer.h"

namespace Quorvel::Alembic {

// Without O_NONBLOCK, opening a named pipe would wait for a writer.
InputFile::InputFile(const std::string& path) : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    Check(descriptor_ >= 0, "The file cannot be opened");
    struct stat status;
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // closed here.
        close(descriptor_);
        throw ArchiveError("The path does not name a file");
    }
    size_ = status.st_size;
}

InputFile::~InputFile() {
    close(descriptor_);
}

void InputFile::Read(uint64_t offset, std::span<std::byte> bytes, const PieceVisitor& visit) const {
    // Adding offset and length could overflow. With a size of 100, offset 90 leaves room for 10
    // bytes, and the first test keeps the subtraction from wrapping.
    Check(offset <= size_ && bytes.size() <= size_ - offset, "The file ends too early");
    ForEachPiece(offset, bytes, [&](uint64_t start, std::span<std::byte> piece) {
        Check(TransferAll(pread, descriptor_, start, piece), "The file cannot be read");
        if (visit) visit(piece);
    });
}

}  // namespace Quorvel::Alembic
