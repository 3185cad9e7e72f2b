#include "Alembic/Hdf5/OutputDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Quorvel::Alembic::Hdf5 {
namespace {

struct File : H5FD_t {
    std::fstream* stream;
    haddr_t allocated = 0;
    haddr_t size = 0;
};

H5FD_t* Open(const char*, unsigned, hid_t access, haddr_t) {
    return new (std::nothrow) File{{}, *static_cast<std::fstream* const*>(H5Pget_driver_info(access))};
}

herr_t Release(H5FD_t* file) {
    delete static_cast<File*>(file);
    return 0;
}

/// What was allocated but never written reads as zeros.
herr_t Read(H5FD_t* base, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* bytes) {
    const File& file = *static_cast<File*>(base);
    std::memset(bytes, 0, size);
    if (address < file.size) {
        file.stream->seekg(address).read(static_cast<char*>(bytes), std::min<haddr_t>(size, file.size - address));
    }
    return 0;
}

herr_t Write(H5FD_t* base, H5FD_mem_t, hid_t, haddr_t address, size_t size, const void* bytes) {
    File& file = *static_cast<File*>(base);
    file.stream->seekp(address).write(static_cast<const char*>(bytes), size);
    file.size = std::max(file.size, address + size);
    return 0;
}

/// Readers take a file that is shorter than its allocated space for a truncated one.
herr_t Pad(H5FD_t* base, hid_t transfer, hbool_t) {
    const File& file = *static_cast<File*>(base);
    return file.size < file.allocated ? Write(base, H5FD_MEM_DEFAULT, transfer, file.allocated - 1, 1, "") : 0;
}

Handle Register() {
    H5FD_class_t driver{};
    driver.name = "archive output";
    driver.maxaddr = INT64_MAX;
    driver.fc_degree = H5F_CLOSE_WEAK;
    driver.fapl_size = sizeof(std::fstream*);
    driver.open = Open;
    driver.close = Release;
    driver.read = Read;
    driver.write = Write;
    driver.truncate = Pad;
    driver.get_eof = [](const H5FD_t* file, H5FD_mem_t) { return static_cast<const File*>(file)->size; };
    driver.get_eoa = [](const H5FD_t* file, H5FD_mem_t) { return static_cast<const File*>(file)->allocated; };
    driver.set_eoa = [](H5FD_t* file, H5FD_mem_t, haddr_t end) {
        static_cast<File*>(file)->allocated = end;
        return 0;
    };
    return Handle(H5FDregister(&driver));
}

}  // namespace

OutputDriver::OutputDriver(const std::string& path)
    : stream_(path, std::ios::binary | std::ios::in | std::ios::out), id_(Register()) {}

void OutputDriver::Install(hid_t access) {
    std::fstream* const stream = &stream_;
    Checked(H5Pset_driver(access, id_, &stream));
}

void OutputDriver::CheckWrites() const {
    Check(stream_.good(), "The file cannot be written");
}

void OutputDriver::Close() {
    stream_.close();
    CheckWrites();
}

}  // namespace Quorvel::Alembic::Hdf5
