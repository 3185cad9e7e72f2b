/*
 * Reserves a uniquely named scratch file in the destination's folder and later renames it over the
 * destination. The constructor refuses unsuitable destinations before anything is written, callers
 * then fill the file by its path, and Commit swaps it in. While path_ is set, the destructor
 * deletes the scratch file.
 */
#include "Alembic/PendingFile.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic {
namespace {

namespace fs = std::filesystem;

/// Creates a hidden file that did not exist, with the permissions of any new file.
std::string CreateScratchFile(const fs::path& folder) {
    // The umask still removes bits: 022 turns this into 0644.
    constexpr mode_t ReadAndWrite = 0666;
    static std::atomic<unsigned> serial;
    for (;;) {
        const std::string path = folder / fmt::format(".abc-{}-{}.partial", getpid(), serial++);
        // O_EXCL makes a taken name fail with EEXIST, and the loop tries the next number. The
        // process id separates processes, the atomic counter threads.
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ReadAndWrite);
        if (descriptor >= 0) {
            close(descriptor);
            return path;
        }
        Check(errno == EEXIST, "No file can be created in the folder");
    }
}

}  // namespace

PendingFile::PendingFile(const std::string& destination) {
    // Resolved, so that a link keeps leading to the new file.
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(destination, error);
    Check(!error && resolved.has_filename(), "The path does not name a file");
    const fs::file_status status = fs::status(resolved, error);
    // Renaming needs rights to the folder, not to the old file, so a read-only file would be
    // replaced without this check.
    Check(!fs::exists(status) || (fs::is_regular_file(status) && access(resolved.c_str(), W_OK) == 0),
          "The file cannot be replaced");

    destination_ = resolved;
    // The same folder means the same file system, which rename requires.
    path_ = CreateScratchFile(resolved.parent_path());
    // The new file takes over the old one's permissions, plus owner write so that it can be opened
    // for writing. A failure here is ignored.
    if (fs::exists(status)) fs::permissions(path_, status.permissions() | fs::perms::owner_write, error);
}

PendingFile::~PendingFile() {
    if (!path_.empty()) unlink(path_.c_str());
}

void PendingFile::Commit() {
    Check(std::rename(path_.c_str(), destination_.c_str()) == 0, "The file cannot be replaced");
    // Reached only after a successful rename; otherwise path_ stays set and the destructor cleans
    // up.
    path_.clear();
}

}  // namespace Quorvel::Alembic
