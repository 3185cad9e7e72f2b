#pragma once

#include <string>
#include <string_view>

namespace Quorvel::Testing {

/// A fresh folder that goes, with all that is in it, when the object does.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }

    /// The path of an entry of the folder, in UTF-8 or as wide text.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::wstring WideFile(const std::string& name) const;

private:
    std::string path_;
};

/// All bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

/// Replaces a file's bytes.
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace Quorvel::Testing
