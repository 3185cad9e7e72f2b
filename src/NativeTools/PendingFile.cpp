#include "NativeTools/PendingFile.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Quorvel {
namespace {

namespace fs = std::filesystem;

void CheckOrThrow(bool condition, const char* problem) {
    if (!condition) throw std::runtime_error(problem);
}

/// Creates a hidden file that did not exist, with the permissions of any new file.
std::string CreateScratchFile(const fs::path& folder, PendingFile::CheckFunction check) {
    constexpr mode_t ReadAndWrite = 0666;
    static std::atomic<unsigned> serial;
    for (;;) {
        const std::string path = folder / fmt::format(".{}-{}.partial", getpid(), serial++);
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ReadAndWrite);
        if (descriptor >= 0) {
            close(descriptor);
            return path;
        }
        check(errno == EEXIST, "No file can be created in the folder");
    }
}

}  // namespace

PendingFile::PendingFile(const std::string& destination, CheckFunction check) : check_(check ? check : CheckOrThrow) {
    // Resolved, so that a link keeps leading to the new file.
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(destination, error);
    check_(error != std::errc::filename_too_long, "The name of the file is too long");
    check_(!error && resolved.has_filename(), "The path does not name a file");
    const fs::file_status status = fs::status(resolved, error);
    check_(!fs::exists(status) || (fs::is_regular_file(status) && access(resolved.c_str(), W_OK) == 0),
           "The file cannot be replaced");

    destination_ = resolved;
    path_ = CreateScratchFile(resolved.parent_path(), check_);
    if (fs::exists(status)) fs::permissions(path_, status.permissions() | fs::perms::owner_write, error);
}

PendingFile::~PendingFile() {
    if (!path_.empty()) unlink(path_.c_str());
}

void PendingFile::Commit() {
    check_(std::rename(path_.c_str(), destination_.c_str()) == 0, "The file cannot be replaced");
    path_.clear();
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) try {
    PendingFile file(path);
    std::ofstream stream(file.GetPath(), std::ios::binary);
    stream << bytes;
    stream.close();
    if (stream) file.Commit();
    return !stream.fail();
} catch (const std::runtime_error&) {
    return false;
}

}  // namespace Quorvel
