#pragma once

// What checks and logs need of the operating system. Files, folders and processes are in SystemTools.h.

#include <cstdint>
#include <ios>
#include <string>
#include <string_view>

namespace Quorvel {

/// The kernel's id of the calling thread.
std::uint32_t GetCurrentThreadId();

/// The id of the thread that loaded this module.
std::uint32_t GetMainThreadId();

std::uint32_t GetCurrentProcessId();

/// Processor time, not wall time, that the whole process has used.
std::uint32_t GetMilliseconds();

void Sleep(std::uint32_t milliseconds);

constexpr wchar_t DirectorySeparator() {
    return L'/';
}

/// Separates the entries of a path list.
constexpr wchar_t PathSeparator() {
    return L':';
}

constexpr bool IsPathAbsolute(std::wstring_view path) {
    return path.starts_with(DirectorySeparator());
}

/// Opens a file for output; true when the stream is good afterwards.
bool FileOpen(std::ofstream& stream, std::wstring_view path, std::ios::openmode mode = std::ios::out);

/// The innermost frames of the calling thread, one a line: 30 for a count of 0, and never more than 100.
std::string PrintCallStack(unsigned frameCount = 0);

// Facilities that only other platforms have. They do nothing here.

inline std::uint32_t GetMemoryUsage() {
    return 0;
}
inline void BreakToDebugger() {}
inline void BreakIfDebugger() {}
inline void DebugPrint(std::string_view) {}
inline void DebugPrint(std::wstring_view) {}
inline void EnumerateCallStack_(void (*)(void* userData, const char* frame), void*, unsigned) {}
inline const char* CopyStringToClr(std::string_view) {
    return nullptr;
}
inline const wchar_t* CopyStringToClr(std::wstring_view) {
    return nullptr;
}

}  // namespace Quorvel
