#include "Platform/Host/Application/Console.h"

#include <mutex>
#include <utility>

namespace {

struct Console {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink;
    String statusText;
};

std::mutex consoleMutex;
Console console;

}  // namespace

void GePrint(const String& line) {
    const std::lock_guard lock(consoleMutex);
    if (console.sink)
        console.sink(line.Utf8());
    else
        console.lines.push_back(line.Utf8());
}

void StatusSetText(const String& text) {
    const std::lock_guard lock(consoleMutex);
    console.statusText = text;
}

namespace Host {

std::vector<std::string> TakeConsoleLines() {
    const std::lock_guard lock(consoleMutex);
    return std::exchange(console.lines, {});
}

void SetConsoleSink(std::function<void(const std::string&)> sink) {
    const std::lock_guard lock(consoleMutex);
    console.sink = std::move(sink);
}

String GetStatusText() {
    const std::lock_guard lock(consoleMutex);
    return console.statusText;
}

void ResetConsole() {
    const std::lock_guard lock(consoleMutex);
    console = {};
}

}  // namespace Host
