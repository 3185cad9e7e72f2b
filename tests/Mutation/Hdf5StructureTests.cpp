// Our own archives and captures, damaged inside the structures that libhdf5 alone reads, through the loaders as the
// plug-in calls them: the plug-in reads each first in a process of its own, so that none ends this one, and each
// is refused or loads as sound.

#include <gmock/gmock.h>

#include <filesystem>

#include "Mutators.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Loaders/LoaderSeeds.h"
#include "Support/Loaders/Loaders.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {
namespace {

struct Kind {
    const char* name;
    const char* fileName;
    bool (*write)(const std::string& path);
    bool (*load)(const std::string& path);
};

bool WriteHdf5Archive(const std::string& path) {
    return WriteAlembic(path, Plumara::AlembicExporter::Hdf5);
}

/// As the host opens an archive, tells whether it is ours, and then reads it whole.
bool OpenArchive(const std::string& path) {
    Plumara::AlembicLoader::IsPlumaraAlembicFile(ToWideChar(path));
    return LoadAlembic(path);
}

const Kind Kinds[] = {
    {"Archive", "hair.abc", WriteHdf5Archive, OpenArchive},
    {"Capture", "capture.h5", WriteCapture, LoadCapture},
};

constexpr int CaseCount = 200;

class Hdf5StructureDamage : public PluginTest, public testing::WithParamInterface<Kind> {
protected:
    /// Writes the seed of the kind, damaged as the case of this index damages it, under a name of its own: a file is
    /// read first once for each path, size and time.
    std::string WriteCase(const Mutator& mutator, int index) const {
        const Kind& kind = GetParam();
        const std::string path = folder_.File(std::to_string(index) + "." + kind.fileName);
        if (seed_.empty()) {
            EXPECT_TRUE(kind.write(path));
            seed_ = ReadFile(path);
        }
        WriteFile(path, seed_);
        Random random(0x5eed0000u + index);
        mutator.apply(path, random);
        return path;
    }

    mutable std::string seed_;
};

// Damage inside the structures, with the checksums of those that have one made anew, as a writer that damaged them
// would: the library would read such a file in the host as it stands, so the process that reads it first must end
// on some of them, and this one on none.
TEST_P(Hdf5StructureDamage, NeverEndsTheProcess) {
    const Kind& kind = GetParam();
    const Mutator mutator = Hdf5StructureBytes();
    LogCapture log;
    const AssertionCounter assertions;
    int loaded = 0, damaged = 0;
    for (int index = 0; index < CaseCount; ++index) {
        SCOPED_TRACE(index);
        const std::string path = WriteCase(mutator, index);
        bool isLoaded = false;
        EXPECT_NO_THROW(isLoaded = kind.load(path));
        loaded += isLoaded;
        const std::vector<std::string> messages = log.Messages();
        damaged += std::ranges::any_of(messages, [](const std::string& message) {
            return message.find("it is damaged: the process that read it first") != std::string::npos;
        });
        log.Clear();
        TakeConsole();
        std::filesystem::remove(path);
    }
    // Nothing that was read or refused leaves the library unsound for a file that is.
    const std::string sound = folder_.File(std::string("sound.") + kind.fileName);
    WriteFile(sound, seed_);
    EXPECT_TRUE(kind.load(sound));
    // How many the library refused soundly, and how many it could not read at all.
    std::cout << kind.name << ": " << loaded << " of " << CaseCount << " loaded, " << damaged
              << " refused as damaged by the process that read them first\n";
    // Some of them end the process that reads them first, which is what it is there for.
    EXPECT_GT(damaged, 0);
    EXPECT_LT(loaded + damaged, CaseCount);
}

// An archive of ours damaged in a v2 B-tree header, which libhdf5 refuses soundly in the process that reads it first:
// read in a process that goes on to read more, libhdf5 frees the header twice as it refuses it, and a later read of a
// sound archive ends that process in its free lists. So it is refused here unread, with the reason found there.
TEST_P(Hdf5StructureDamage, AnArchiveRefusedFirstIsRefusedHereUnreadWithItsReason) {
    if (std::string(GetParam().name) != "Archive") GTEST_SKIP() << "an archive's damage";
    const Mutator mutator = Hdf5StructureBytes();
    const std::string damaged = WriteCase(mutator, 166), sound = folder_.File("sound.abc");
    ASSERT_TRUE(GetParam().write(sound));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GetParam().load(damaged);
            for (int again = 0; again < 3; ++again) GetParam().load(sound);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    LogCapture log;
    EXPECT_FALSE(GetParam().load(damaged));
    EXPECT_THAT(log.Errors(), testing::Contains(testing::HasSubstr("HDF5 cannot read or write the file")));
    EXPECT_TRUE(GetParam().load(sound));
    TakeConsole();
}

// A capture of ours that fuzzing damaged inside its global heap: libhdf5 would read from nowhere as it reads the
// meshes' records, and end the host. Its sequences are held against the heap before the library reads them.
TEST_F(PluginTest, ACaptureOnWhichLibhdf5CrashesIsRefusedAsDamagedWithItsName) {
    const std::string path = SourcePath("tests/Mutation/Fixtures/capture-global-heap-read-from-nowhere.h5");
    LogCapture log;
    EXPECT_FALSE(LoadCapture(path));
    EXPECT_THAT(log.Errors(), testing::Contains(path +
                                                ": Capture dataset's sequences are not those of its heap; "
                                                "filePath: " +
                                                path));
    TakeConsole();
}

INSTANTIATE_TEST_SUITE_P(Loaders, Hdf5StructureDamage, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace Quorvel::Testing
