// Files that fuzzing found to harm a loader, replayed through the loaders as the product calls them: each must be
// refused or load as sound, without an exception, a crash or a report of the sanitizers. They are the reproducers
// and the damaged copies of our own files kept with the harnesses' seeds, and the collection of damaged files beside
// the checkout where it is present.

#include <gmock/gmock.h>

#include <filesystem>
#include <map>

#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Loaders/Loaders.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {
namespace {

struct Collection {
    const char* harness;  ///< The folder of the harness's seeds.
    const char* damaged;  ///< The folder of the shared collection, or null.
    bool (*load)(const std::string& path);
};

const Collection Collections[] = {
    {"saved_hair", "review/damaged/saved-hair", LoadSavedHair},
    {"chunks", nullptr, LoadSavedHair},
    {"delta", nullptr, LoadDelta},
    {"stored_guides", nullptr, LoadStoredGuides},
    {"stored_delta", nullptr, LoadStoredDelta},
    {"scene", nullptr, LoadScene},
    {"capture", "review/damaged/capture", LoadCapture},
    {"alembic", "review/damaged/alembic-hdf5", LoadAlembic},
    {"groom", nullptr, LoadGroom},
    {"obj", nullptr, LoadObj},
};

/// What a file damaged where only HDF5 reads does to the library.
enum class Damage {
    Harm,         ///< It crashes, overflows or runs for ever.
    HugeRequest,  ///< It asks for more memory than there is: the allocator refuses and HDF5 fails soundly, but the
                  ///< address sanitizer ends the process.
};

/// Whether the address sanitizer ends the process at a request for more memory than there is.
#if defined(PLUMARA_ADDRESS_SANITIZER)
constexpr bool EndsAtHugeRequests = true;
#else
constexpr bool EndsAtHugeRequests = false;
#endif

/// Files of the shared collection that are damaged where only HDF5 reads, before any value reaches us: no check of
/// ours can keep the library from harm, so they are not replayed where it does harm.
const std::map<std::string, std::pair<const char*, Damage>> BeyondOurChecks = {
    {"crash-cbb4fd9b52462ac41f0bba408d307d95b11a211b",
     {"a dataset's header asks HDF5 for exabytes as it opens it", Damage::HugeRequest}},
    {"crash-0401f870c8b9aef21a01e2233cd1d54147a0121c",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-2197a57271818303e5f8c62e548713ddb8dc0018",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-23b0ea75f1a7fae3c00585b41f52192ec670873f",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-25c6d430c6bcd1bba3a846ee44a78bff3b3d4941",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-3d14e510aebfa49b8ea7f217fd2412a844806e65",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-3e7cb1b9a07ea5b4306770d8178338ac78bb3b5e",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-45b88e1aae0092c0732cfcbd92030114c8ded839",
     {"a group's B-tree address makes HDF5 read from nowhere", Damage::Harm}},
    {"crash-06f44215b2aa5bfefdb26c1d671dc9575212005f", {"HDF5 decodes an attribute beyond its message", Damage::Harm}},
    {"crash-09950ae8bf8596e06e3aede84af6991ca5d169ed", {"HDF5 decodes an attribute beyond its message", Damage::Harm}},
    {"crash-2394ae2dc89b2130c177bd8f265d9070e7cedb2f", {"HDF5 decodes an attribute beyond its message", Damage::Harm}},
    {"crash-e19f004edb176aae1db70d99ad7985eb7bea314f", {"HDF5 decodes an attribute beyond its message", Damage::Harm}},
    {"crash-56737851589928f530bc812ca1cdfb2f44767b1b", {"HDF5 decodes an attribute beyond its message", Damage::Harm}},
    {"crash-2ec32d0d6e5b37a2f4eb7738420a6231524ae77f",
     {"a group's header asks HDF5 for exabytes as it opens it", Damage::HugeRequest}},
    {"crash-fac5a8d140ab3b92b9b2423e168d66657a4b22f1",
     {"a group's header asks HDF5 for exabytes as it opens it", Damage::HugeRequest}},
    {"crash-ed912455bcb57be9f8a8be8dca0e9ad4eb823799",
     {"a group's header asks HDF5 for 160 GB as it opens it", Damage::HugeRequest}},
    {"crash-ba3ccf8123a3727efa64d22b0d6a773284fb7a1f",
     {"the root's header asks HDF5 for exabytes as it opens the file", Damage::HugeRequest}},
};

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty() || !std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::ranges::sort(files);
    return files;
}

class DamagedFiles : public PluginTest, public testing::WithParamInterface<Collection> {};

TEST_P(DamagedFiles, AreRefusedOrLoadedAsSound) {
    const Collection& collection = GetParam();
    std::vector<std::string> files = ListFiles(SourcePath(std::string("tests/Fuzz/seeds/") + collection.harness));
    if (collection.damaged) {
        const std::string shared = SharedPath(collection.damaged);
        if (shared.empty()) std::cout << "No " << collection.damaged << " beside the checkout: only our own\n";
        std::ranges::copy(ListFiles(shared), std::back_inserter(files));
    }
    if (files.empty()) GTEST_SKIP() << "No damaged files for " << collection.harness;
    LogCapture log;
    const AssertionCounter assertions;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (const auto known = BeyondOurChecks.find(std::filesystem::path(file).filename());
            known != BeyondOurChecks.end() && (known->second.second == Damage::Harm || EndsAtHugeRequests)) {
            std::cout << "Not replayed, " << known->second.first << ": " << file << "\n";
            continue;
        }
        EXPECT_NO_THROW(collection.load(file));
        TakeConsole();
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, DamagedFiles, testing::ValuesIn(Collections),
                         [](const testing::TestParamInfo<Collection>& info) { return info.param.harness; });

}  // namespace
}  // namespace Quorvel::Testing
