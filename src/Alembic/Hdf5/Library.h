#pragma once

#include <hdf5.h>

#include <mutex>
#include <utility>

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic::Hdf5 {

/// Held around all use of HDF5: lets one of our threads in at a time and keeps the library from printing its errors.
/// Other modules of the process do not know this lock; against them, only HDF5's thread-safe build protects us.
class LibraryLock {
public:
    LibraryLock();
    ~LibraryLock();

private:
    std::lock_guard<std::recursive_mutex> lock_;
    H5E_auto2_t errorPrinter_ = nullptr;
    void* errorPrinterData_ = nullptr;
};

/// Passes on the result of an HDF5 call; throws for the negative ones, which mean failure.
template <class Result>
Result Checked(Result result) {
    Check(result >= 0, "HDF5 cannot read or write the file");
    return result;
}

/// Owns an HDF5 identifier of any kind.
class Handle {
public:
    /// Throws when the call that gave `id` failed.
    explicit Handle(hid_t id) : id_(Checked(id)) {}
    Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
    ~Handle() { Close(); }

    operator hid_t() const { return id_; }

    /// Lets go of the identifier; false when what it had buffered could not be written.
    bool Close();

private:
    hid_t id_;
};

}  // namespace Quorvel::Alembic::Hdf5
