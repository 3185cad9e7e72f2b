#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel {
namespace {

std::wstring GetPathVariable(std::string_view name) {
    return FileNameToWideChar(GetEnvironmentVariable(name));
}

/// By the XDG rules a variable counts only when it holds an absolute path.
std::wstring GetXdgFolder(std::string_view variable, std::wstring_view belowHome) {
    const std::wstring path = GetPathVariable(variable);
    return IsPathAbsolute(path) ? path : PathCombine_(GetUserHomePath(), belowHome);
}

}  // namespace

std::string GetEnvironmentVariable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? value : "";
}

bool SetEnvironmentVariable(std::string_view name, std::string_view value) {
    return setenv(std::string(name).c_str(), std::string(value).c_str(), /*overwrite=*/0) == 0;
}

std::wstring GetCurrentPath() {
    std::error_code error;
    return FileNameToWideChar(std::filesystem::current_path(error).native());
}

bool SetCurrentPath(std::wstring_view path) {
    return chdir(FileNameToMultiByteChar(path).c_str()) == 0;
}

std::wstring GetTempPath() {
    const std::wstring path = GetPathVariable("TMPDIR");
    return path.empty() ? L"/tmp" : path;
}

std::wstring GetUserHomePath() {
    if (std::wstring home = GetPathVariable("HOME"); !home.empty()) return home;
    char texts[16384];
    passwd account;
    passwd* found = nullptr;
    getpwuid_r(getuid(), &account, texts, sizeof texts, &found);
    return found != nullptr ? FileNameToWideChar(found->pw_dir) : L"";
}

std::wstring GetUserDataPath() {
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR=";
    std::ifstream settings(ToUtf8(PathCombine_(GetXdgFolder("XDG_CONFIG_HOME", L".config"), L"user-dirs.dirs")));
    for (std::string line; GetLine(settings, line);) {
        if (!line.starts_with(Key)) continue;
        return ReplaceAll_(FromUtf8(Trim_(line.substr(Key.size()), "\" ")), L"$HOME", GetUserHomePath());
    }
    return GetXdgFolder("XDG_DOCUMENTS_DIR", L"Documents");
}

std::wstring GetUserAppDataPath() {
    return GetXdgFolder("XDG_DATA_HOME", L".local/share");
}

std::wstring GetCommonAppDataPath(std::wstring_view first, std::wstring_view second) {
    return PathCombine(L"/usr/local/share", first, second);
}

std::wstring GetProgramsPath() {
    return L"/opt";
}

}  // namespace Quorvel
