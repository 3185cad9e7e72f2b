#pragma once

#include <memory>

#include "Alembic/InputArchive.h"
#include "Alembic/InputFile.h"

namespace Quorvel::Alembic::Ogawa {

/// Reads the tree of a file that starts like an Ogawa archive.
InputArchive ReadArchive(std::shared_ptr<const InputFile> file);

/// Reads only the header, the root group and the archive's metadata of such a file.
Metadata ReadArchiveMetadata(std::shared_ptr<const InputFile> file);

}  // namespace Quorvel::Alembic::Ogawa
