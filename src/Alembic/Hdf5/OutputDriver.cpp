/*
 * Registers an HDF5 file driver that passes reads and writes on to an OutputFile. Install stores
 * the file's address in an access property list, open fetches it from there, and the other
 * callbacks reach the file through the OpenFile that open returns.
 */
#include "Alembic/Hdf5/OutputDriver.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

// HDF5 knows only the H5FD_t base and hands it back to each callback, which casts it to this type.
struct OpenFile : H5FD_t {
    OutputFile& output;
    haddr_t allocated = 0;
};

const OpenFile& From(const H5FD_t* file) {
    return *static_cast<const OpenFile*>(file);
}

Handle Register() {
    H5FD_class_t driver{};
    driver.name = "archive output";
    driver.maxaddr = INT64_MAX;
    driver.fc_degree = H5F_CLOSE_WEAK;
    // HDF5 copies this many bytes of driver information: the pointer, not the file it points to.
    driver.fapl_size = sizeof(OutputFile*);
    driver.open = [](const char*, unsigned, hid_t access, haddr_t) -> H5FD_t* {
        // Without memory this returns null, which HDF5 takes as a failed open.
        return new (std::nothrow) OpenFile{{}, **static_cast<OutputFile* const*>(H5Pget_driver_info(access))};
    };
    driver.close = [](H5FD_t* file) {
        // Frees only this record; the OutputFile belongs to the caller.
        delete &From(file);
        return 0;
    };
    driver.read = [](H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* bytes) {
        From(file).output.Read(address, {static_cast<std::byte*>(bytes), size});
        return 0;
    };
    driver.write = [](H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, const void* bytes) {
        From(file).output.Write(address, {static_cast<const std::byte*>(bytes), size});
        return 0;
    };
    driver.truncate = [](H5FD_t* file, hid_t, hbool_t) {
        From(file).output.Extend(From(file).allocated);
        return 0;
    };
    driver.get_eof = [](const H5FD_t* file, H5FD_mem_t) -> haddr_t { return From(file).output.GetSize(); };
    // The end of the space that HDF5 has reserved, which may lie beyond the bytes written until
    // truncate extends the file to it.
    driver.get_eoa = [](const H5FD_t* file, H5FD_mem_t) { return From(file).allocated; };
    driver.set_eoa = [](H5FD_t* file, H5FD_mem_t, haddr_t end) {
        static_cast<OpenFile*>(file)->allocated = end;
        return 0;
    };
    return Handle(H5FDregister(&driver));
}

}  // namespace

OutputDriver::OutputDriver() : id_(Register()) {}

void OutputDriver::Install(hid_t access, OutputFile& file) const {
    // This local may go once its value is copied, but the file itself must outlive every use of
    // the access list.
    OutputFile* const address = &file;
    Checked(H5Pset_driver(access, id_, &address));
}

}  // namespace Quorvel::Alembic::Hdf5
