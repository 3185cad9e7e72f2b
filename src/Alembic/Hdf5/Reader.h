#pragma once

#include <string>

#include "Alembic/InputArchive.h"

namespace Quorvel::Alembic::Hdf5 {

/// Reads the tree of a file that starts like an HDF5 file. A hierarchy cache in it is ignored.
InputArchive ReadArchive(const std::string& path, uint64_t fileSize);

/// Reads only the root's version and the top object's metadata of such a file: HDF5 then decodes the root group, the
/// top object's group and its attributes, and nothing that lies deeper.
Metadata ReadArchiveMetadata(const std::string& path);

}  // namespace Quorvel::Alembic::Hdf5
