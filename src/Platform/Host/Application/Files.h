#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Host/Values/Filename.h"

/// Whether a file exists or, with `isDirectory`, a folder.
bool GeFExist(const Filename& path, bool isDirectory = false);

/// An entry of a folder.
struct BrowsedFile {
    /// Without the folder.
    Filename name;
    bool isDirectory = false;
};

/// The entries of a folder, sorted by name; none when it cannot be read.
std::vector<BrowsedFile> BrowseFiles(const Filename& folder);

enum class FILEOPEN { APPEND = 0, READ = 1, WRITE = 2 };

/// A file of raw bytes. It is closed with the object.
class BaseFile {
public:
    bool Open(const Filename& file, FILEOPEN mode);
    /// False when not all that was written has reached the file.
    bool Close();

    /// The number of bytes that were read.
    std::size_t ReadBytes(void* bytes, std::size_t count);
    bool WriteBytes(const void* bytes, std::size_t count);

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
};

namespace Host {

/// All bytes of a file; none when it cannot be read.
std::optional<std::string> ReadWholeFile(const Filename& file);

/// Writes the pieces to a scratch file beside `file` and puts that in its place, so that a failure leaves `file` as it
/// was; the file a link leads to is the one replaced, and anything but a regular file is refused. After false,
/// `reason` says why.
bool ReplaceFile(const Filename& file, std::initializer_list<std::string_view> pieces, String* reason = nullptr);

}  // namespace Host
