#pragma once

#include <memory>
#include <string>

#include "Alembic/IArchiveWriter.h"

namespace Quorvel::Alembic::Ogawa {

/// Starts an Ogawa archive in the empty file at `path`.
std::unique_ptr<IArchiveWriter> CreateWriter(const std::string& path);

}  // namespace Quorvel::Alembic::Ogawa
