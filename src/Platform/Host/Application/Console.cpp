/*
 * Passes printed lines to a sink, or keeps them until they are taken, and folds repeats of a line
 * into a count. One mutex guards all of this state. Taking the lines, flushing and changing the
 * sink all say a pending count first and forget the last line.
 */
#include "Platform/Host/Application/Console.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

struct Console {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink;
    String statusText;
    /// The last line that was printed, and how often it has come again since.
    std::optional<std::string> lastLine;
    int repeats = 0;
};

std::mutex consoleMutex;
Console console;

// Called with consoleMutex held. The sink runs under that lock, so it must not print or call any
// other function here that locks.
void Emit(const std::string& line) {
    if (console.sink)
        console.sink(line);
    else
        console.lines.push_back(line);
}

// The same line printed three times gives the line itself, then "(said 2 more times)" after a
// second copy of it.
void EmitRepeats() {
    if (console.repeats > 0)
        Emit(*console.lastLine + " (said " + std::to_string(console.repeats) + " more " +
             (console.repeats == 1 ? "time" : "times") + ")");
    console.repeats = 0;
}

}  // namespace

void GePrint(const String& text) {
    const std::lock_guard lock(consoleMutex);
    std::string line = text.Utf8();
    if (line == console.lastLine) {
        ++console.repeats;
        return;
    }
    EmitRepeats();
    Emit(line);
    console.lastLine = std::move(line);
}

void StatusSetText(const String& text) {
    const std::lock_guard lock(consoleMutex);
    console.statusText = text;
}

namespace Host {

std::vector<std::string> TakeConsoleLines() {
    const std::lock_guard lock(consoleMutex);
    EmitRepeats();
    console.lastLine.reset();
    return std::exchange(console.lines, {});
}

bool HasJustSaid(const std::string& text) {
    const std::lock_guard lock(consoleMutex);
    if (!console.lastLine || text.empty()) return false;
    const std::string& line = *console.lastLine;
    // "Loader: no such file" matches "no such file".
    return line == text || line.ends_with(": " + text);
}

void FlushConsole() {
    const std::lock_guard lock(consoleMutex);
    EmitRepeats();
    console.lastLine.reset();
}

void SetConsoleSink(std::function<void(const std::string&)> sink) {
    const std::lock_guard lock(consoleMutex);
    // The pending count still goes to the old sink, which received the line.
    EmitRepeats();
    console.lastLine.reset();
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
