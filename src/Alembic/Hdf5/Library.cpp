#include "Alembic/Hdf5/Library.h"

#include <cstdlib>

namespace Quorvel::Alembic::Hdf5 {
namespace {

std::recursive_mutex libraryMutex;

/// A damaged header that asks for more memory than there is leaves HDF5 with state of its own that no identifier
/// reaches, though every one of ours is closed. As the library closes at exit it fails on that state again and again,
/// and where it may print its errors, each print starts parts of it anew, until it gives up with "HDF5: infinite
/// loop closing library". Its printing is switched off before it closes: a handler registered after its own runs
/// first.
void SilenceAtExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        H5open();
        std::atexit([] { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); });
    });
}

}  // namespace

LibraryLock::LibraryLock() : lock_(libraryMutex) {
    SilenceAtExit();
    H5Eget_auto2(H5E_DEFAULT, &errorPrinter_, &errorPrinterData_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

LibraryLock::~LibraryLock() {
    H5Eset_auto2(H5E_DEFAULT, errorPrinter_, errorPrinterData_);
}

bool Handle::Close() {
    if (id_ == H5I_INVALID_HID) return true;
    const LibraryLock lock;
    return H5Idec_ref(std::exchange(id_, H5I_INVALID_HID)) >= 0;
}

}  // namespace Quorvel::Alembic::Hdf5
