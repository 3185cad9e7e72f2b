#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel {
namespace {

std::size_t GetDriveLength(std::wstring_view path) {
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

}  // namespace

std::wstring GetFullPath(std::wstring_view path) {
    if (path.empty()) return GetCurrentPath();
    if (IsPathAbsolute(path) || GetDriveLength(path) > 0) return std::wstring(path);
    if (path.starts_with(L"./")) path.remove_prefix(2);
    return PathCombine_(GetCurrentPath(), path);
}

std::wstring GetDirectoryName(std::wstring_view path) {
    const std::size_t drive = GetDriveLength(path);
    const std::size_t separator = path.substr(drive).rfind(DirectorySeparator());
    const std::size_t length = separator == path.npos ? 0 : separator == 0 ? 1 : separator;
    return std::wstring(path.substr(0, drive + length));
}

std::wstring GetFileName(std::wstring_view path) {
    path.remove_prefix(GetDriveLength(path));
    const std::size_t separator = path.rfind(DirectorySeparator());
    return std::wstring(separator == path.npos ? path : path.substr(separator + 1));
}

std::wstring GetFileNameWithoutExtension(std::wstring_view path) {
    return GetFilePathWithoutExtension(GetFileName(path));
}

std::wstring GetExtension(std::wstring_view path) {
    const std::size_t dot = path.rfind(L'.');
    return dot == path.npos ? L"" : std::wstring(path.substr(dot));
}

std::wstring GetFilePathWithoutExtension(std::wstring_view path) {
    return std::wstring(path.substr(0, path.rfind(L'.')));
}

}  // namespace Quorvel
