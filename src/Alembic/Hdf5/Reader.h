#pragma once

#include <string>

#include "Alembic/InputArchive.h"

namespace Quorvel::Alembic::Hdf5 {

/// Reads the tree of a file that starts like an HDF5 file. A hierarchy cache in it is ignored.
InputArchive ReadArchive(const std::string& path, uint64_t fileSize);

}  // namespace Quorvel::Alembic::Hdf5
