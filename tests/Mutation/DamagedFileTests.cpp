// Files that fuzzing found to harm a loader, replayed through the loaders as the product calls them: each must be
// refused or load as sound, without an exception, a crash or a report of the sanitizers. They are the reproducers
// and the damaged copies of our own files kept with the harnesses' seeds, and the collection of damaged files beside
// the checkout where it is present. HDF5 files on which libhdf5 itself crashes are among them: the plug-in reads
// each first in a process of its own, and refuses those that end it.

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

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
    {"parameters", nullptr, LoadParameters},
    {"obj", nullptr, LoadObj},
};

/// Files of the shared collection that are damaged where only libhdf5 reads: a crash or a request for more memory
/// than there is. The release build replays them, refused by the process that reads them first; the address
/// sanitizer's build leaves them out, as it did before that process, since its own handling of the fault in the test
/// process ends the test.
bool IsLeftOutUnderTheSanitizer([[maybe_unused]] const std::string& file) {
#if defined(PLUMARA_ADDRESS_SANITIZER)
    static const std::set<std::string> harmful = {
        "crash-cbb4fd9b52462ac41f0bba408d307d95b11a211b", "crash-0401f870c8b9aef21a01e2233cd1d54147a0121c",
        "crash-2197a57271818303e5f8c62e548713ddb8dc0018", "crash-23b0ea75f1a7fae3c00585b41f52192ec670873f",
        "crash-25c6d430c6bcd1bba3a846ee44a78bff3b3d4941", "crash-3d14e510aebfa49b8ea7f217fd2412a844806e65",
        "crash-3e7cb1b9a07ea5b4306770d8178338ac78bb3b5e", "crash-45b88e1aae0092c0732cfcbd92030114c8ded839",
        "crash-06f44215b2aa5bfefdb26c1d671dc9575212005f", "crash-09950ae8bf8596e06e3aede84af6991ca5d169ed",
        "crash-2394ae2dc89b2130c177bd8f265d9070e7cedb2f", "crash-e19f004edb176aae1db70d99ad7985eb7bea314f",
        "crash-56737851589928f530bc812ca1cdfb2f44767b1b", "crash-2ec32d0d6e5b37a2f4eb7738420a6231524ae77f",
        "crash-fac5a8d140ab3b92b9b2423e168d66657a4b22f1", "crash-ed912455bcb57be9f8a8be8dca0e9ad4eb823799",
        "crash-ba3ccf8123a3727efa64d22b0d6a773284fb7a1f"};
    return harmful.contains(std::filesystem::path(file).filename().string());
#else
    return false;
#endif
}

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
        if (IsLeftOutUnderTheSanitizer(file)) continue;
        SCOPED_TRACE(file);
        EXPECT_NO_THROW(collection.load(file));
        TakeConsole();
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, DamagedFiles, testing::ValuesIn(Collections),
                         [](const testing::TestParamInfo<Collection>& info) { return info.param.harness; });

}  // namespace
}  // namespace Quorvel::Testing
