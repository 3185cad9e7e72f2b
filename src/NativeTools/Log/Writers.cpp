#include "NativeTools/Log/Writers.h"

#include <fstream>
#include <iostream>

#include "NativeTools/Platform.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Log {
namespace {

void WriteLine(std::ostream& stream, std::wstring_view text) {
    stream << ToUtf8(text);
    if (!text.ends_with(L'\n')) stream << std::endl;
}

}  // namespace

void BaseWriter::Write(const Entry& entry) {
    const std::lock_guard lock(mutex_);
    WriteExclusive(entry);
}

FileWriter::FileWriter(std::wstring_view fileName, bool append, std::wstring_view header) {
    Init(fileName, append, header);
}

FileWriter::FileWriter(std::wstring_view fileName, bool append, std::string_view header) {
    Init(fileName, append, header);
}

void FileWriter::Init(std::wstring_view fileName, bool append, std::wstring_view header) {
    fileName_ = fileName;
    append_ = append;
    if (!header.empty()) Write(header);
}

void FileWriter::Init(std::wstring_view fileName, bool append, std::string_view header) {
    Init(fileName, append, ToWideChar(header));
}

void FileWriter::Write(std::wstring_view text) {
    std::ofstream file;
    if (FileOpen(file, fileName_, append_ ? std::ios::app : std::ios::trunc)) WriteLine(file, text);
    append_ = true;
}

StreamWriter::StreamWriter(std::ostream* stream) : stream_(stream != nullptr ? stream : &std::cout) {}

void StreamWriter::WriteExclusive(const Entry& entry) {
    WriteLine(*stream_, entry.message);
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

void ErrorCounter::Write(const Entry& entry) {
    if (entry.level == Level::Error) ++errors;
    if (entry.level == Level::Warning) ++warnings;
}

}  // namespace Quorvel::Log
