#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Quorvel::Alembic {

/// A file being written at any offset. Like a stream, it remembers a failure instead of reporting it at once.
class OutputFile {
public:
    /// `path` names an empty file.
    explicit OutputFile(const std::string& path);
    ~OutputFile();

    uint64_t GetSize() const { return size_; }

    void Write(uint64_t offset, std::span<const std::byte> bytes) noexcept;

    /// What was never written reads as zeros.
    void Read(uint64_t offset, std::span<std::byte> bytes) noexcept;

    /// Makes the file at least so long.
    void Extend(uint64_t size) noexcept;

    /// Throws when anything has failed so far.
    void CheckWrites() const;

    /// Throws unless the file is complete.
    void Close();

private:
    /// Remembers the system's reason for the first failure.
    void Fail() noexcept;

    int descriptor_;
    uint64_t size_ = 0;
    /// The error number of the first failure; 0 while all went well.
    std::atomic<int> error_ = 0;
};

}  // namespace Quorvel::Alembic
