#include "NativeTools/System/SharedLibraryFile.h"

#include <elf.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "NativeTools/System/FileDescriptor.h"

namespace Quorvel {
namespace {

using Header = Elf64_Ehdr;
using SegmentHeader = Elf64_Phdr;

/// Reads `size` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int descriptor, std::uint64_t offset, void* bytes, std::size_t size) {
    auto* cursor = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t count = pread(descriptor, cursor, size, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        cursor += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

/// Whether `count` entries of `entrySize` bytes from `offset` lie within `fileSize` bytes, without overflow.
bool FitsIn(std::uint64_t fileSize, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize) {
    return offset <= fileSize && (entrySize == 0 || count <= (fileSize - offset) / entrySize);
}

std::string CheckHeader(const Header& header, std::uint64_t fileSize) {
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "it is not a shared library";
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return "it is a library for another kind of machine";
    if (header.e_type != ET_DYN) return "it is not a shared library";
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(SegmentHeader)) return "its headers are damaged";
    if (!FitsIn(fileSize, header.e_phoff, header.e_phnum, header.e_phentsize))
        return "it is cut short: it ends before its program headers";
    if (header.e_shnum != 0 && !FitsIn(fileSize, header.e_shoff, header.e_shnum, header.e_shentsize))
        return "it is cut short: it ends before its section headers";
    return {};
}

}  // namespace

std::string FindSharedLibraryDamage(const std::string& path) {
    // Without blocking, so that a named pipe in the library's place cannot hang.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen()) return errno == ENOENT ? "" : fmt::format("{}: {}", path, std::strerror(errno));
    struct stat status {};
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return fmt::format("{} is not a shared library: it is not a regular file", path);
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);

    Header header{};
    if (!ReadAt(file.Get(), 0, &header, sizeof header))
        return fmt::format("{} is not a shared library: it is too short", path);
    if (const std::string problem = CheckHeader(header, fileSize); !problem.empty())
        return fmt::format("{} is damaged: {}", path, problem);

    std::vector<SegmentHeader> segments(header.e_phnum);
    if (!ReadAt(file.Get(), header.e_phoff, segments.data(), segments.size() * sizeof(SegmentHeader)))
        return fmt::format("{} is damaged: its program headers cannot be read", path);
    for (const SegmentHeader& segment : segments) {
        if (segment.p_type == PT_NULL || FitsIn(fileSize, segment.p_offset, segment.p_filesz, 1)) continue;
        return fmt::format("{} is damaged: it is cut short, at {} bytes, before the end of its segments", path,
                           fileSize);
    }
    return {};
}

}  // namespace Quorvel
