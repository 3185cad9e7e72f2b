#pragma once

#include <stdexcept>

namespace Quorvel::Alembic {

/// What every operation on an archive throws when the file is damaged, or cannot be read or written.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What opening an archive throws when it cannot be read safely at all: its reading, in a process of its own, ended
/// that process.
class DamagedArchiveError : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
};

/// Throws an `ArchiveError` saying `problem` unless the condition holds.
inline void Check(bool condition, const char* problem) {
    if (!condition) throw ArchiveError(problem);
}

}  // namespace Quorvel::Alembic
