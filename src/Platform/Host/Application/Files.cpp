#include "Platform/Host/Application/Files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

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

bool Host::ReplaceFile(const Filename& file, std::initializer_list<std::string_view> pieces) {
    const std::string temporary = file.Utf8() + "." + std::to_string(getpid()) + ".tmp";
    // Made exclusively, so that nothing is written through a link that was put in its place.
    std::remove(temporary.c_str());
    std::FILE* stream = std::fopen(temporary.c_str(), "wbx");
    if (!stream) return false;
    const auto write = [&](std::string_view piece) {
        return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size();
    };
    const bool isWritten = std::ranges::all_of(pieces, write) && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    if (std::fclose(stream) == 0 && isWritten && std::rename(temporary.c_str(), file.GetString().CStr()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}
