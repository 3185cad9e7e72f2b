#pragma once

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

#include "NativeTools/Log/IWriter.h"

namespace Quorvel::Log {

/// A writer that takes one entry at a time, so that the lines of different threads never mix.
class BaseWriter : public IWriter {
public:
    void Write(const Entry& entry) override;

protected:
    virtual void WriteExclusive(const Entry& entry) = 0;

private:
    std::mutex mutex_;
};

/// Writes UTF-8 lines to a file, which it opens and closes for each, so that a crash loses none.
class FileWriter : public BaseWriter {
public:
    /// Unless `append` is set, the first text replaces the file. A header is written at once.
    explicit FileWriter(std::wstring_view fileName, bool append = false, std::wstring_view header = {});
    FileWriter(std::wstring_view fileName, bool append, std::string_view header);

    void Init(std::wstring_view fileName, bool append, std::wstring_view header = {});
    void Init(std::wstring_view fileName, bool append, std::string_view header);

    using BaseWriter::Write;

    /// Writes a line without taking the lock. It is lost when the file cannot be opened or is a symbolic link.
    void Write(std::wstring_view text);

protected:
    void WriteExclusive(const Entry& entry) override { Write(entry.message); }

private:
    std::wstring fileName_;
    bool append_ = false;
};

/// Writes UTF-8 lines to a stream that it does not own.
class StreamWriter : public BaseWriter {
public:
    /// Null stands for the standard output.
    explicit StreamWriter(std::ostream* stream = nullptr);

protected:
    void WriteExclusive(const Entry& entry) override;

private:
    std::ostream* stream_;
};

/// Sends errors and warnings to the debugger's output, on platforms that have one.
class SystemDebugWriter : public IWriter {
public:
    void Write(const Entry& entry) override;
};

/// Counts errors and warnings. Its users read a count and set it back to 0.
class ErrorCounter : public IWriter {
public:
    static ErrorCounter& GetInstance();

    void Write(const Entry& entry) override;

    std::atomic<int> errors = 0;
    std::atomic<int> warnings = 0;
};

}  // namespace Quorvel::Log
