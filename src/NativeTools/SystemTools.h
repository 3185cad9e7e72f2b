#pragma once

// The environment, paths, files, libraries and processes. Paths are wide here and UTF-8 for the operating system.
// Failures are results, never exceptions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "NativeTools/Platform.h"
#include "NativeTools/System/DirectoryIterator.h"
#include "NativeTools/System/FloatingPointExceptionsScope.h"
#include "NativeTools/System/Process.h"

namespace Quorvel {

// Environment and fixed folders

/// Empty when the variable is not set.
std::string GetEnvironmentVariable(std::string_view name);

/// A variable that is set already keeps its value.
bool SetEnvironmentVariable(std::string_view name, std::string_view value);

std::wstring GetCurrentPath();
bool SetCurrentPath(std::wstring_view path);

/// $TMPDIR, else "/tmp".
std::wstring GetTempPath();

/// $HOME, else the home folder of the user's account.
std::wstring GetUserHomePath();

/// The user's documents folder, as the desktop has it configured.
std::wstring GetUserDataPath();

/// $XDG_DATA_HOME, else ".local/share" in the home folder.
std::wstring GetUserAppDataPath();

/// "/usr/local/share", or a folder below it.
std::wstring GetCommonAppDataPath(std::wstring_view first = {}, std::wstring_view second = {});

std::wstring GetProgramsPath();

// Path texts. Scenes travel between platforms, so a leading drive such as "C:" is understood.

/// Joins a relative path to the current folder, without resolving links or "..".
std::wstring GetFullPath(std::wstring_view path);

/// All before the last separator; the root keeps its separator.
std::wstring GetDirectoryName(std::wstring_view path);

std::wstring GetFileName(std::wstring_view path);
std::wstring GetFileNameWithoutExtension(std::wstring_view path);

/// These two cut at the last dot of the whole path. The extension includes the dot.
std::wstring GetExtension(std::wstring_view path);
std::wstring GetFilePathWithoutExtension(std::wstring_view path);

// Files and folders

/// Whether the path can be opened for reading, as a folder can too.
bool FileExists(std::wstring_view path);

/// 0 for a folder and for what cannot be opened.
std::int64_t FileSize(std::wstring_view path);

bool FileRemove(std::wstring_view path);
bool DirectoryExists(std::wstring_view path);

/// Creates one folder, not its parents; true too when it is there already.
bool DirectoryCreate(std::wstring_view path);

/// Removes an empty folder.
bool DirectoryRemove(std::wstring_view path);

// Dynamic libraries

/// Null on failure; the reason goes into `error` or, without one, to the log.
void* LoadDynamicLibrary(std::wstring_view path, std::string* error = nullptr);

void* GetDynamicLibraryFunction(void* library, const char* name);
void FreeDynamicLibrary(void* library);

constexpr const char* DynamicLibrarySearchPathsVariable() {
    return "LD_LIBRARY_PATH";
}

// The machine

struct CpuInfo {
    std::uint32_t signature = 0;
    std::uint32_t features[2] = {};  ///< ECX and EDX of CPUID leaf 1.
};

int NumberOfCPUs();
bool GetCpuInfo(CpuInfo& info);

/// The address of the first interface that is not the loopback, its first byte lowest.
bool GetMacAddress(std::uint64_t& address);

/// Uninitialised bytes.
std::shared_ptr<unsigned char[]> AllocatePictureMemory(std::size_t size);

/// These use the desktop's clipboard tool (wl-clipboard, xclip or xsel) and give false where none works.
bool CopyToClipboard(std::string_view text);
bool PasteFromClipboard(std::string& text);

}  // namespace Quorvel
