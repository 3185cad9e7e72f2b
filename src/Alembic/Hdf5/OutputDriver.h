#pragma once

#include "Alembic/Hdf5/Library.h"
#include "Alembic/OutputFile.h"

namespace Quorvel::Alembic::Hdf5 {

/// An HDF5 file driver that writes to an `OutputFile`, and so keeps failed writes from HDF5. HDF5 does not survive an
/// error while it closes a file: the half-freed file stays on its list, and the process crashes when it ends.
class OutputDriver {
public:
    /// The driver must outlive the HDF5 files that use it.
    OutputDriver();

    /// Makes these file access settings lead to `file`.
    void Install(hid_t access, OutputFile& file) const;

private:
    Handle id_;
};

}  // namespace Quorvel::Alembic::Hdf5
