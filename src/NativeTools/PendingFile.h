#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Quorvel {

/// A scratch file beside a destination, which replaces the destination in one step or else disappears.
///
/// Every file that we save goes through it. A destination that is a link is written through to the file that the link
/// leads to, and one that exists must be a regular file: a folder, a device or a pipe is refused, never replaced. What
/// a save that was killed midway left beside the same destination is removed by the next one. Errors say why, as the
/// system told it: no such folder, a file where a folder should be, no permission, no space left.
class PendingFile {
public:
    /// Must throw unless the condition holds.
    using CheckFunction = void (*)(bool condition, const char* problem);

    /// Throws when the destination could not be written: through `check`, or else a `std::runtime_error`.
    explicit PendingFile(const std::string& destination, CheckFunction check = nullptr);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    /// The file to write.
    const std::string& GetPath() const { return path_; }
    /// The scratch file, open for writing since it was created, until `CloseDescriptor` or `Commit`: writing through
    /// it reaches the file made, whatever comes to stand at its name meanwhile.
    int GetDescriptor() const { return descriptor_; }
    /// Closes the descriptor, giving what `close` gave; 0 when it was closed already.
    int CloseDescriptor();
    /// The file that is replaced: the destination with its links followed.
    const std::string& GetDestination() const { return destination_; }

    /// Puts the file in the destination's place; throws when that fails.
    void Commit();

private:
    CheckFunction check_;
    std::string destination_;
    std::string path_;  ///< Empty once committed.
    int descriptor_ = -1;
};

/// Makes `bytes` the content of a file. After false, the file is as it was.
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

/// Makes the pieces, one after the other, the content of a file, flushed to the disk when asked. Throws a
/// `std::runtime_error` that says why when that fails, and leaves the file as it was.
void WriteFileContent(const std::string& path, std::initializer_list<std::string_view> pieces, bool toDisk = true);

/// Why a file operation failed with the system's error number, in a few words: "no such folder", "no permission".
std::string DescribeFileError(int error);

}  // namespace Quorvel
