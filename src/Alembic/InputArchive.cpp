/*
 * Chooses the back end by a file's first bytes and passes the file on to that back end's reader.
 * An Ogawa reader takes over the file that is already open, while HDF5 opens the path again, and
 * only after the check in a separate process has let it through.
 */
#include "Alembic/InputArchive.h"

#include "Alembic/Hdf5/Reader.h"
#include "Alembic/InputFile.h"
#include "Alembic/Ogawa/Layout.h"
#include "Alembic/Ogawa/Reader.h"
#include "NativeTools/Process/IsolatedReading.h"

namespace Quorvel::Alembic {
namespace {

constexpr std::string_view Hdf5Magic = "\x89HDF\r\n\x1a\n";

std::optional<Backend> ReadBackend(const InputFile& file) {
    // The buffer shrinks to the size of a short file, so that reading it does not fail. A file of
    // 3 bytes gives 3 characters, which cannot equal the 8 of `Hdf5Magic`.
    std::string start(std::min<uint64_t>(file.GetSize(), Hdf5Magic.size()), '\0');
    file.Read(0, std::as_writable_bytes(std::span(start)));
    if (start.starts_with(Ogawa::Magic)) return Backend::Ogawa;
    if (start == Hdf5Magic) return Backend::Hdf5;
    return std::nullopt;
}

/// libhdf5 trusts what it reads: a file from outside is read first in a process of its own, and one that is refused
/// there is refused here unread, with the same words as there.
void CheckReadableByHdf5(const std::string& path) {
    if (const auto refusal = IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, path)) {
        // Only a reading that ended in a proper refusal counts as an ordinary archive error; any
        // other outcome marks the file as damaged.
        if (refusal->kind == IsolatedReading::Refusal::Refused) throw ArchiveError(refusal->reason);
        throw DamagedArchiveError(refusal->reason);
    }
}

}  // namespace

std::optional<Backend> InputArchive::Identify(const std::string& path) {
    try {
        return ReadBackend(InputFile(path));
    } catch (const ArchiveError&) {
        return std::nullopt;
    }
}

InputArchive InputArchive::Open(const std::string& path) {
    auto file = std::make_shared<const InputFile>(path);
    const std::optional<Backend> backend = ReadBackend(*file);
    Check(backend.has_value(), "The file is not an Alembic archive");
    if (backend == Backend::Ogawa) return Ogawa::ReadArchive(std::move(file));
    // This has to come before the reader, which runs libhdf5 in our own process.
    CheckReadableByHdf5(path);
    return Hdf5::ReadArchive(path, file->GetSize());
}

Metadata InputArchive::ReadMetadata(const std::string& path) {
    auto file = std::make_shared<const InputFile>(path);
    const std::optional<Backend> backend = ReadBackend(*file);
    Check(backend.has_value(), "The file is not an Alembic archive");
    if (backend == Backend::Ogawa) return Ogawa::ReadArchiveMetadata(std::move(file));
    CheckReadableByHdf5(path);
    return Hdf5::ReadArchiveMetadata(path);
}

}  // namespace Quorvel::Alembic
