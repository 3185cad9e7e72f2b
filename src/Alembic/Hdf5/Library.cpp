#include "Alembic/Hdf5/Library.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

std::recursive_mutex libraryMutex;

}  // namespace

LibraryLock::LibraryLock() : lock_(libraryMutex) {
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
