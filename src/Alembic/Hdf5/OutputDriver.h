#pragma once

#include <fstream>
#include <string>

#include "Alembic/Hdf5/Library.h"

namespace Quorvel::Alembic::Hdf5 {

/// An HDF5 file driver for one new file, which keeps failed writes to itself. HDF5 does not survive an error while it
/// closes a file: the half-freed file stays on its list, and the process crashes when it ends.
class OutputDriver {
public:
    /// `path` names an empty file. The driver must outlive the HDF5 file.
    explicit OutputDriver(const std::string& path);

    /// Makes these file access settings use the driver.
    void Install(hid_t access);

    /// Throws when a write has failed.
    void CheckWrites() const;

    /// Closes the file after HDF5 is done with it; throws when it is not complete.
    void Close();

private:
    std::fstream stream_;
    Handle id_;
};

}  // namespace Quorvel::Alembic::Hdf5
