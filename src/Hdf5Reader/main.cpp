// Reads an HDF5 file from outside as its loader will, in a process of its own, and answers by its exit code: the
// plug-in starts it before libhdf5 reads the file in the host, so that a file on which the library crashes, or reads
// for ever, ends this process and not the host. A file that the loader refuses here is refused in the host unread,
// with the reason that this program writes on its standard output: libhdf5 may leave its own state unsound as it
// refuses a file, which a later read in the host would meet. Usage: plumara-read-hdf5 archive|capture -- FILE

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Alembic/InputArchive.h"
#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/Process/IsolatedReading.h"
#include "NativeTools/StringTools.h"
#include "Ruvo/solver/Capture/StateCapture.h"

namespace {

using namespace Quorvel;
using Alembic::InputObject;
using Alembic::InputProperty;

/// Every sample that a property stores, each slot once: a loader may ask for any of them. A sample that is refused
/// does not end the walk, for a loader leaves out what it cannot read and goes on to read the rest.
void ReadSamples(const InputProperty& property) {
    std::vector<std::byte> payload;
    const uint32_t slotCount = property.GetHeader().samples.GetSlotCount();
    for (uint32_t slot = 0; slot < slotCount; ++slot) {
        try {
            const Alembic::Sample read = property.ReadSample(property.GetHeader().samples.GetSample(slot));
            payload = read.payload;  // Kept until the next, as a loader keeps what it read.
        } catch (const Alembic::ArchiveError&) {
        }
    }
}

void ReadMembers(const InputProperty& compound) {
    for (const InputProperty& member : compound.GetMembers()) {
        if (member.GetHeader().IsCompound()) {
            ReadMembers(member);
        } else {
            ReadSamples(member);
        }
    }
}

void ReadObject(const InputObject& object) {
    ReadMembers(object.GetProperties());
    for (const InputObject& child : object.GetChildren()) ReadObject(child);
}

IsolatedReading::ExitCode Refuse(const std::string& reason) {
    std::fputs((reason + "\n").c_str(), stdout);
    std::fflush(stdout);
    return IsolatedReading::Refused;
}

/// As the plug-in opens an archive: its own metadata first, to tell whether it is one of ours, then all of it. The
/// first refusal is the file's.
IsolatedReading::ExitCode ReadArchive(const std::string& path) {
    try {
        Alembic::InputArchive::ReadMetadata(path);
        ReadObject(Alembic::InputArchive::Open(path).top);
    } catch (const Alembic::ArchiveError& error) {
        return Refuse(error.what());
    }
    return IsolatedReading::ReadWhole;
}

IsolatedReading::ExitCode ReadCapture(const std::string& path) {
    const Log::ErrorCapture errors;
    if (Ruvo::StateCapture::CreateFromFile(FileNameToWideChar(path))) return IsolatedReading::ReadWhole;
    return Refuse(errors.IsEmpty() ? "it is not a capture that can be read" : errors.Describe());
}

IsolatedReading::ExitCode Run(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[2], "--") != 0) return IsolatedReading::BadArguments;
    const std::string kind = argv[1];
    if (kind == "archive") return ReadArchive(argv[3]);
    if (kind == "capture") return ReadCapture(argv[3]);
    return IsolatedReading::BadArguments;
}

}  // namespace

int main(int argc, char** argv) {
    // What the loader left behind is of no interest: the process ends at once, without running destructors or a
    // sanitizer's check for leaks. An exception that the loader lets through ends it by abort, as a damaged file.
    _exit(Run(argc, argv));
}
