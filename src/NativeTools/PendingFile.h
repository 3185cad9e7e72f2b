#pragma once

#include <string>
#include <string_view>

namespace Quorvel {

/// A scratch file beside a destination, which replaces the destination in one step or else disappears.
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

    /// Puts the file in the destination's place; throws when that fails.
    void Commit();

private:
    CheckFunction check_;
    std::string destination_;
    std::string path_;  ///< Empty once committed.
};

/// Makes `bytes` the content of a file. After false, the file is as it was.
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

}  // namespace Quorvel
