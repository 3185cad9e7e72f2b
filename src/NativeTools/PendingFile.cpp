#include "NativeTools/PendingFile.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace Quorvel {
namespace {

namespace fs = std::filesystem;

/// Links followed before a destination is taken to lead nowhere.
constexpr int MaximumLinkDepth = 40;
/// Of the destination's name in a scratch file's, so that the scratch name stays within the system's limit.
constexpr std::size_t NameInScratchName = 200;
constexpr std::string_view ScratchSuffix = ".partial";

void CheckOrThrow(bool condition, const char* problem) {
    if (!condition) throw std::runtime_error(problem);
}

/// The file that a write to `destination` reaches: every link followed, also one that leads to no file yet.
fs::path ResolveLinks(const std::string& destination, PendingFile::CheckFunction check) {
    std::error_code error;
    fs::path path = fs::absolute(destination, error);
    for (int depth = 0;; ++depth) {
        path = fs::weakly_canonical(path, error);
        check(error != std::errc::filename_too_long, "The name of the file is too long");
        check(!error, fmt::format("The path cannot be followed: {}", DescribeFileError(error.value())).c_str());
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        check(depth < MaximumLinkDepth, "The path leads through too many links");
        const fs::path target = fs::read_symlink(path, error);
        check(!error, fmt::format("The link cannot be read: {}", DescribeFileError(error.value())).c_str());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

void CheckReplaceable(const fs::path& path, const fs::file_status& status, PendingFile::CheckFunction check) {
    if (!fs::exists(status)) return;
    check(!fs::is_directory(status), "The file cannot be replaced: it is a folder");
    check(fs::is_regular_file(status), "The file cannot be replaced: it is not a regular file but a device or pipe");
    const bool isWritable = access(path.c_str(), W_OK) == 0;
    check(isWritable, fmt::format("The file cannot be replaced: {}", DescribeFileError(errno)).c_str());
}

std::string GetScratchPrefix(const fs::path& destination) {
    return "." + destination.filename().string().substr(0, NameInScratchName) + ".";
}

/// The process that made a scratch file of ours, from the digits that follow `prefix` in its name; 0 when the name is
/// not one of ours.
pid_t GetScratchOwner(std::string_view name, std::string_view prefix, std::string_view suffix, bool hasSerial) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t digits = std::ranges::find_if_not(name, [](char c) { return std::isdigit(c); }) - name.begin();
    if (digits == 0 || digits > 9) return 0;
    const std::string_view rest = name.substr(digits);
    const bool isSerial = rest.size() > 1 && rest[0] == '-' &&
                          std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(c); });
    if (hasSerial ? !isSerial : !rest.empty()) return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, digits))));
}

/// Removes the scratch files of saves to `destination` whose process has ended, which a save killed midway leaves.
/// Those of saves still running, in this process or another, are theirs.
void RemoveLeftovers(const fs::path& destination) {
    const std::string prefix = GetScratchPrefix(destination);
    const std::string name = destination.filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(destination.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string entryName = entry->path().filename().string();
        // Ours, and those of earlier versions: ".PID-SERIAL.partial" beside any destination, "NAME.PID.tmp".
        pid_t owner = GetScratchOwner(entryName, prefix, ScratchSuffix, true);
        if (!owner) owner = GetScratchOwner(entryName, ".", ScratchSuffix, true);
        if (!owner) owner = GetScratchOwner(entryName, name + ".", ".tmp", false);
        std::error_code ignored;
        if (owner <= 0 || owner == getpid() || !entry->is_regular_file(ignored) || entry->is_symlink(ignored)) continue;
        if (kill(owner, 0) != 0 && errno == ESRCH) fs::remove(entry->path(), ignored);
    }
}

/// Creates a hidden file that did not exist, with the permissions of any new file, and opens it for writing. Neither
/// a file nor a link that stands at the name is followed or reused.
std::pair<std::string, int> CreateScratchFile(const fs::path& destination, PendingFile::CheckFunction check) {
    constexpr mode_t ReadAndWrite = 0666;
    static std::atomic<unsigned> serial;
    const fs::path folder = destination.parent_path();
    const std::string prefix = GetScratchPrefix(destination);
    for (;;) {
        const std::string path = folder / fmt::format("{}{}-{}{}", prefix, getpid(), serial++, ScratchSuffix);
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ReadAndWrite);
        if (descriptor >= 0) return {path, descriptor};
        check(errno == EEXIST,
              fmt::format("No file can be created in {}: {}", folder.string(), DescribeFileError(errno)).c_str());
    }
}

}  // namespace

std::string DescribeFileError(int error) {
    switch (error) {
        case ENOENT: return "no such folder";
        case ENOTDIR: return "a file stands where a folder should be";
        case EACCES:
        case EPERM: return "no permission";
        case EROFS: return "the file system is read-only";
        case ENOSPC:
        case EDQUOT: return "no space left on the device";
        case EFBIG: return "the file would be larger than allowed";
        case ENAMETOOLONG: return "the name is too long";
        case EISDIR: return "it is a folder";
        case ELOOP: return "the path leads through too many links";
        case EIO: return "the device cannot be written";
        default: return std::strerror(error);
    }
}

PendingFile::PendingFile(const std::string& destination, CheckFunction check) : check_(check ? check : CheckOrThrow) {
    const fs::path resolved = ResolveLinks(destination, check_);
    check_(resolved.has_filename(), "The path does not name a file");
    std::error_code error;
    const fs::file_status status = fs::status(resolved, error);
    CheckReplaceable(resolved, status, check_);

    destination_ = resolved;
    RemoveLeftovers(resolved);
    std::tie(path_, descriptor_) = CreateScratchFile(resolved, check_);
    if (fs::exists(status))
        fchmod(descriptor_, static_cast<mode_t>(status.permissions() | fs::perms::owner_write) & 07777);
}

PendingFile::~PendingFile() {
    CloseDescriptor();
    if (!path_.empty()) unlink(path_.c_str());
}

int PendingFile::CloseDescriptor() {
    const int result = descriptor_ >= 0 ? close(descriptor_) : 0;
    descriptor_ = -1;
    return result;
}

void PendingFile::Commit() {
    // What stands at the scratch name now is put in place: it must be the file that was made and written.
    struct stat made {};
    struct stat named {};
    const bool isMade = descriptor_ < 0 || (fstat(descriptor_, &made) == 0 && lstat(path_.c_str(), &named) == 0 &&
                                            made.st_dev == named.st_dev && made.st_ino == named.st_ino);
    CloseDescriptor();
    check_(isMade, "The file cannot be replaced: its scratch file was changed meanwhile");
    const bool isMoved = std::rename(path_.c_str(), destination_.c_str()) == 0;
    check_(isMoved, fmt::format("The file cannot be replaced: {}", DescribeFileError(errno)).c_str());
    path_.clear();
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) try {
    WriteFileContent(path, {bytes}, false);
    return true;
} catch (const std::runtime_error&) {
    return false;
}

void WriteFileContent(const std::string& path, std::initializer_list<std::string_view> pieces, bool toDisk) {
    PendingFile file(path);
    const int descriptor = file.GetDescriptor();
    int failure = 0;
    for (std::string_view piece : pieces) {
        while (!piece.empty() && !failure) {
            const ssize_t count = write(descriptor, piece.data(), piece.size());
            if (count < 0 && errno != EINTR) failure = errno;
            if (count > 0) piece.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    if (!failure && toDisk && fsync(descriptor) != 0) failure = errno;
    if (file.CloseDescriptor() != 0 && !failure) failure = errno;
    if (failure) throw std::runtime_error("The file cannot be written: " + DescribeFileError(failure));
    file.Commit();
}

}  // namespace Quorvel
