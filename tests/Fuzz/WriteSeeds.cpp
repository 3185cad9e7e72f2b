// Writes the seeds of the harnesses: a sound file of each kind that one reads, from the system's own writers, as
// <folder>/<harness>/<file>. The inputs that showed faults, kept in tests/Fuzz/seeds, are added to these.
// Usage: plumara-fuzz-seeds FOLDER

#include <cstdio>
#include <filesystem>
#include <string>

#include "Kit/FuzzSession.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Support/Loaders/LoaderSeeds.h"

namespace Quorvel::Testing {
namespace {

struct Seed {
    const char* harness;
    const char* fileName;
    bool (*write)(const std::string& path);
};

bool WriteOgawa(const std::string& path) {
    return WriteAlembic(path, Plumara::AlembicExporter::Ogawa);
}

bool WriteHdf5(const std::string& path) {
    return WriteAlembic(path, Plumara::AlembicExporter::Hdf5);
}

const Seed Seeds[] = {
    {"groom", "groom.plgroom", WriteGroom},
    {"parameters", "parameters.py", WriteParameters},
    {"chunks", "hair.chunks", WriteSavedHair},
    {"chunks", "delta.chunks", WriteDelta},
    {"saved_hair", "hair.chunks", WriteSavedHair},
    {"delta", "delta.chunks", WriteDelta},
    {"stored_guides", "guides.hyper", WriteStoredGuides},
    {"stored_delta", "delta.hyper", WriteStoredDelta},
    {"alembic", "ogawa.abc", WriteOgawa},
    {"alembic", "hdf5.abc", WriteHdf5},
    {"scene", "scene.c4d", WriteScene},
    {"scene", "grounded.c4d", WriteGroundedScene},
    {"obj", "mesh.obj", WriteObj},
    {"capture", "capture.h5", WriteCapture},
};

}  // namespace
}  // namespace Quorvel::Testing

int main(int argc, char** argv) {
    using namespace Quorvel::Testing;
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    FuzzSession::Get();
    int failures = 0;
    for (const Seed& seed : Seeds) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.harness;
        std::filesystem::create_directories(folder);
        if (!seed.write((folder / seed.fileName).string())) {
            std::fprintf(stderr, "The seed %s of %s cannot be written\n", seed.fileName, seed.harness);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
