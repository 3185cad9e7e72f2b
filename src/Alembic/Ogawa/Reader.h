#pragma once

#include <memory>

#include "Alembic/InputArchive.h"
#include "Alembic/InputFile.h"

namespace Quorvel::Alembic::Ogawa {

/// Reads the tree of a file that starts like an Ogawa archive.
InputArchive ReadArchive(std::shared_ptr<const InputFile> file);

}  // namespace Quorvel::Alembic::Ogawa
