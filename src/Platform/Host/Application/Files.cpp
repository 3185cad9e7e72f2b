#include "Platform/Host/Application/Files.h"

#include "NativeTools/PendingFile.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

bool GeFExist(const Filename& path, bool isDirectory) {
    std::error_code ignored;
    const fs::file_status status = fs::status(path.Utf8(), ignored);
    return fs::exists(status) && fs::is_directory(status) == isDirectory;
}

std::vector<BrowsedFile> BrowseFiles(const Filename& folder) {
    std::vector<BrowsedFile> entries;
    std::error_code error;
    for (fs::directory_iterator entry(folder.Utf8(), error), end; !error && entry != end; entry.increment(error))
        entries.push_back({entry->path().filename().string(), GeFExist(entry->path().string(), true)});
    std::ranges::sort(entries, {}, [](const BrowsedFile& entry) { return entry.name.Utf8(); });
    return entries;
}

bool BaseFile::Open(const Filename& file, FILEOPEN mode) {
    const char* letters = mode == FILEOPEN::READ ? "rb" : mode == FILEOPEN::WRITE ? "wb" : "ab";
    file_.reset(std::fopen(file.GetString().CStr(), letters));
    return file_ != nullptr;
}

bool BaseFile::Close() {
    if (!file_) return false;
    const bool hadError = std::ferror(file_.get());
    return std::fclose(file_.release()) == 0 && !hadError;
}

std::size_t BaseFile::ReadBytes(void* bytes, std::size_t count) {
    return file_ && count > 0 ? std::fread(bytes, 1, count, file_.get()) : 0;
}

bool BaseFile::WriteBytes(const void* bytes, std::size_t count) {
    return file_ && (count == 0 || std::fwrite(bytes, 1, count, file_.get()) == count);
}

std::optional<std::string> Host::ReadWholeFile(const Filename& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file.Utf8(), error);
    BaseFile stream;
    if (error || !stream.Open(file, FILEOPEN::READ)) return std::nullopt;
    std::string bytes(size, '\0');
    if (stream.ReadBytes(bytes.data(), size) != size) return std::nullopt;
    return bytes;
}

bool Host::ReplaceFile(const Filename& file, std::initializer_list<std::string_view> pieces, String* reason) {
    try {
        Quorvel::WriteFileContent(file.Utf8(), pieces);
        return true;
    } catch (const std::runtime_error& error) {
        if (reason) *reason = error.what();
        return false;
    }
}
