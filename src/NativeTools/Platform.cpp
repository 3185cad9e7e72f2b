/*
 * Wraps system calls for thread and process ids, processor time, sleeping, opening files and call
 * stacks. The main thread's id is read once while the module loads, then cached. PrintCallStack
 * captures raw frames, turns them into text and demangles each line.
 */
#include "NativeTools/Platform.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>

#include "NativeTools/StringTools.h"

namespace Quorvel {
namespace {

// Asking while the module loads fixes the answer, whatever the order of static initialisers.
[[maybe_unused]] const std::uint32_t MainThreadId = GetMainThreadId();

struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

/// Demangles the symbol in a line of the form "module(symbol+offset) [address]".
std::string DemangleFrame(std::string line) {
    // Without "(_" this gives npos, from which the next search finds nothing, so the line comes
    // back unchanged. "app(_Z3foov+0x1a)" becomes "app(foo()+0x1a)".
    const std::size_t open = line.rfind("(_");
    const std::size_t end = line.find_first_of("+)", open);
    if (end == std::string::npos) return line;
    const std::string symbol = line.substr(open + 1, end - open - 1);
    // Null for a name that does not demangle, which then stays as it is.
    const std::unique_ptr<char, Free> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, nullptr));
    if (name) line.replace(open + 1, symbol.size(), name.get());
    return line;
}

}  // namespace

std::uint32_t GetCurrentThreadId() {
    return static_cast<std::uint32_t>(gettid());
}

std::uint32_t GetMainThreadId() {
    static const std::uint32_t id = GetCurrentThreadId();
    return id;
}

std::uint32_t GetCurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

std::uint32_t GetMilliseconds() {
    // At 1,000,000 clocks a second, 2,500,000 clocks give 2500.
    return static_cast<std::uint32_t>(std::clock() / (CLOCKS_PER_SEC / 1000));
}

void Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool FileOpen(std::ofstream& stream, std::wstring_view path, std::ios::openmode mode) {
    stream.open(FileNameToMultiByteChar(path), mode | std::ios::out);
    return stream.good();
}

std::string PrintCallStack(unsigned frameCount) {
    constexpr unsigned DefaultFrameCount = 30;
    constexpr unsigned MaxFrameCount = 100;
    void* frames[MaxFrameCount];
    const int count = backtrace(frames, frameCount == 0 ? DefaultFrameCount : std::min(frameCount, MaxFrameCount));
    // One allocation holds the array and its strings, so a single free releases both. It is null
    // when memory runs out, and the text then stays empty.
    const std::unique_ptr<char*[], Free> lines(backtrace_symbols(frames, count));
    std::string text;
    for (int i = 0; lines && i < count; ++i) text += DemangleFrame(lines[i]) + '\n';
    return text;
}

}  // namespace Quorvel
