/*
 * Provides the ends of a logger's chain: a file, a stream, the debugger's output and a pair of
 * counters. For the file and the stream, `BaseWriter::Write` takes the lock and calls
 * `WriteExclusive`, while the other two writers handle entries without one.
 */
#include "NativeTools/Log/Writers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <iostream>

#include "NativeTools/Platform.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/System/FileDescriptor.h"

namespace Quorvel::Log {
namespace {

// Adds a line end only where the text lacks one, so a bare "\n" stays a single blank line.
std::string ToLine(std::wstring_view text) {
    return ToUtf8(text) + (text.ends_with(L'\n') ? "" : "\n");
}

}  // namespace

void BaseWriter::Write(const Entry& entry) {
    // The lock belongs to this writer alone; two writers on the same target do not wait for each
    // other.
    const std::lock_guard lock(mutex_);
    WriteExclusive(entry);
}

FileWriter::FileWriter(std::wstring_view fileName, bool append, std::wstring_view header) {
    Init(fileName, append, header);
}

FileWriter::FileWriter(std::wstring_view fileName, bool append, std::string_view header) {
    Init(fileName, append, header);
}

// May be called again to switch files, but takes no lock, so no other thread may be writing.
// Without a header, the file is not touched until the first entry.
void FileWriter::Init(std::wstring_view fileName, bool append, std::wstring_view header) {
    fileName_ = fileName;
    append_ = append;
    if (!header.empty()) Write(header);
}

void FileWriter::Init(std::wstring_view fileName, bool append, std::string_view header) {
    Init(fileName, append, ToWideChar(header));
}

void FileWriter::Write(std::wstring_view text) {
    // Logs have fixed names in folders that anyone may write to, so a link planted there must not be followed.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
    const FileDescriptor file(open(ToUtf8(fileName_).c_str(), flags, DEFFILEMODE));
    // Later texts must append, or each would replace the one before.
    append_ = true;
    const std::string line = ToLine(text);
    for (std::string_view rest = line; file.IsOpen() && !rest.empty();) {
        // `write` may accept only part of the line, so the loop goes on with the rest and gives up
        // at an error.
        const ssize_t written = write(file.Get(), rest.data(), rest.size());
        if (written <= 0) return;
        rest.remove_prefix(written);
    }
}

StreamWriter::StreamWriter(std::ostream* stream) : stream_(stream != nullptr ? stream : &std::cout) {}

// Flushes after each entry, so the text does not wait in the stream's buffer.
void StreamWriter::WriteExclusive(const Entry& entry) {
    *stream_ << ToLine(entry.message) << std::flush;
}

void SystemDebugWriter::Write(const Entry& entry) {
    if (entry.level != Level::Error && entry.level != Level::Warning) return;
    DebugPrint(entry.message);
    DebugPrint("\n");
}

ErrorCounter& ErrorCounter::GetInstance() {
    static ErrorCounter instance;
    return instance;
}

// The counters are atomic, so threads may count at once without a lock.
void ErrorCounter::Write(const Entry& entry) {
    if (entry.level == Level::Error) ++errors;
    if (entry.level == Level::Warning) ++warnings;
}

}  // namespace Quorvel::Log
