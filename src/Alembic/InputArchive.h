#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Alembic/ArchiveError.h"
#include "Alembic/Backend.h"
#include "Alembic/InputObject.h"

namespace Quorvel::Alembic {

/// An archive open for reading. Opening reads and checks the tree of objects and properties, but no sample.
struct InputArchive {
    /// The back end that a file's first bytes announce; nothing for other files, and those that cannot be read.
    static std::optional<Backend> Identify(const std::string& path);

    /// Throws `ArchiveError` when the file is not a sound archive of either back end, and `DamagedArchiveError` when
    /// the file cannot be read safely at all.
    static InputArchive Open(const std::string& path);

    /// The archive's own metadata, read without the tree of objects, so that a file can be told apart from others
    /// without reading what it holds deeper down. Throws `ArchiveError` when the file is not an archive of either
    /// back end.
    static Metadata ReadMetadata(const std::string& path);

    Backend backend;
    int32_t release;  ///< Of the library that wrote the file, in the form of `FormatRelease`.
    uint64_t fileSize;
    std::vector<ListedSampling> samplings;  ///< The properties point into this list.
    InputObject top;                        ///< Its metadata is the archive's.
};

}  // namespace Quorvel::Alembic
