// Every loader of the system against damaged copies of a file that the system itself wrote. One row a kind of file:
// how to make a sound one, how to load it, and how to damage it. Each case has a seed of its own, which a failure
// names; PLUMARA_MUTATION_CASE=mutator:index runs that case alone, PLUMARA_MUTATION_SCALE=N runs N times as many, and
// PLUMARA_MUTATION_EVALUATE=1 evaluates the grooms and scenes that load.

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "CaseGuard.h"
#include "Core/Template.h"
#include "Mutators.h"
#include "NativeTools/Process/IsolatedReading.h"
#include "Platform/Host/Documents/NativeFormat.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Loaders/LoaderSeeds.h"
#include "Support/Loaders/Loaders.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {
namespace {

// Mutators of each format ----------------------------------------------------------------------------------------

/// The length of a text without the white space at its end, from where a cut loses nothing.
std::size_t ContentLength(const std::string& text) {
    return text.find_last_not_of(" \t\r\n") + 1;
}

template <class... Lists>
std::vector<Mutator> Join(Lists... lists) {
    std::vector<Mutator> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

std::vector<Mutator> ChunkMutators(const std::string&) {
    return Join(std::vector{ChunkTruncation(), ChunkOrder()},
                ByteMutators([](const std::string& bytes) { return FindChunkFields(bytes); }));
}

std::vector<Mutator> XmlFileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(ContentLength(seed))}, ByteMutators({}),
                XmlMutators(Core::Template::ThumbnailNodeName));
}

std::vector<Mutator> TextFileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(ContentLength(seed))}, ByteMutators({}), TextMutators());
}

/// The counts, references and lengths of an Ogawa file: from the root reference in its header, groups hold a count
/// and references to groups or, with the top bit, to data blocks, which start with their length. Each is 64 bits.
std::vector<std::size_t> FindOgawaFields(const std::string& bytes) {
    constexpr std::uint64_t DataBit = std::uint64_t(1) << 63;
    constexpr std::size_t HeaderSize = 16, RootField = 8;
    std::vector<std::size_t> fields = {RootField};
    const auto read = [&](std::size_t at) {
        std::uint64_t value = 0;
        if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    std::set<std::uint64_t> seen;
    std::vector<std::uint64_t> pending = {read(RootField)};
    while (!pending.empty() && fields.size() < 100'000) {
        const std::uint64_t reference = pending.back();
        pending.pop_back();
        const std::uint64_t offset = reference & ~DataBit;
        if (offset < HeaderSize || offset + 8 > bytes.size() || !seen.insert(reference).second) continue;
        fields.push_back(offset);
        if (reference & DataBit) continue;
        const std::uint64_t count = read(offset);
        for (std::uint64_t child = 0; child < count && offset + 8 * (child + 2) <= bytes.size(); ++child) {
            fields.push_back(offset + 8 * (child + 1));
            pending.push_back(read(offset + 8 * (child + 1)));
        }
    }
    return fields;
}

std::vector<Mutator> ObjMutators(const std::string&) {
    // A file cut at the end of a line is a smaller mesh.
    return Join(std::vector{Truncation(0)}, ByteMutators({}), TextMutators());
}

std::vector<Mutator> OgawaMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())}, ByteMutators(FindOgawaFields));
}

std::vector<Mutator> Hdf5FileMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())}, Hdf5Mutators());
}

constexpr std::size_t SceneHeaderSize = 24;

/// Gives a scene file the checksum and length of its damaged contents, so that the damage reaches the nodes' readers.
std::string Reseal(std::string bytes) {
    Host::NativeFormat::Seal({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()});
    return bytes;
}

/// The values of what nodes store: each begins with a byte that names its kind.
std::vector<std::size_t> FindStoredFields(const std::string& bytes, std::size_t start = 0) {
    std::vector<std::size_t> fields;
    for (std::size_t at = start; at + 1 < bytes.size(); ++at) {
        if (std::string_view("ilbsp{d").find(bytes[at]) != std::string_view::npos) fields.push_back(at + 1);
    }
    return fields;
}

std::vector<Mutator> SceneMutators(const std::string& seed) {
    Mutator unsealed = ByteMutators({})[0];
    unsealed.name = "flip-unsealed";
    const auto flip = unsealed.apply;
    unsealed.apply = [flip](const std::string& path, Random& random) {
        const std::string before = ReadFile(path);
        flip(path, random);
        return ReadFile(path) != before;  // The checksum must give it away.
    };
    return Join(
        std::vector{Truncation(seed.size()), unsealed},
        ByteMutators([](const std::string& bytes) { return FindStoredFields(bytes, SceneHeaderSize); }, Reseal));
}

std::vector<Mutator> StoredMutators(const std::string& seed) {
    return Join(std::vector{Truncation(seed.size())},
                ByteMutators([](const std::string& bytes) { return FindStoredFields(bytes); }));
}

// The table --------------------------------------------------------------------------------------------------------

struct Row {
    const char* name;
    const char* fileName;
    bool (*write)(const std::string& path);
    bool (*load)(const std::string& path);
    std::vector<Mutator> (*mutators)(const std::string& seed);
    int casesPerMutator;
};

const Row Rows[] = {
    {"Groom", "groom.plgroom", WriteGroom, LoadGroom, XmlFileMutators, 500},
    {"Scene", "scene.c4d", WriteScene, LoadScene, SceneMutators, 500},
    {"SavedHair", "hair.chunks", WriteSavedHair, LoadSavedHair, ChunkMutators, 1500},
    {"Delta", "delta.chunks", WriteDelta, LoadDelta, ChunkMutators, 1000},
    {"StoredGuides", "guides.hyper", WriteStoredGuides, LoadStoredGuides, StoredMutators, 600},
    {"StoredDelta", "delta.hyper", WriteStoredDelta, LoadStoredDelta, StoredMutators, 600},
    {"Obj", "mesh.obj", WriteObj, LoadObj, ObjMutators, 500},
    {"Ogawa", "hair.abc", [](const std::string& path) { return WriteAlembic(path, Plumara::AlembicExporter::Ogawa); },
     LoadAlembic, OgawaMutators, 600},
    {"Hdf5", "hair.abc", [](const std::string& path) { return WriteAlembic(path, Plumara::AlembicExporter::Hdf5); },
     LoadAlembic, Hdf5FileMutators, 300},
    {"Capture", "capture.h5", WriteCapture, LoadCapture, Hdf5FileMutators, 300},
    {"Parameters", "parameters.py", WriteParameters, LoadParameters, TextFileMutators, 400},
};

std::uint64_t SeedOf(const Row& row, const Mutator& mutator, int index) {
    std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a over the names, then the index
    for (const std::string_view name : {std::string_view(row.name), std::string_view(mutator.name)}) {
        for (const char c : name) hash = (hash ^ std::uint8_t(c)) * 0x100000001b3;
    }
    return hash ^ (std::uint64_t(index) * 0x9E3779B97F4A7C15);
}

/// PLUMARA_MUTATION_SCALE multiplies the number of cases, for a longer search than the test's own.
int GetCaseCount(const Row& row) {
    const char* scale = std::getenv("PLUMARA_MUTATION_SCALE");
    return row.casesPerMutator * std::max(1, scale ? std::atoi(scale) : 1);
}

/// "mutator:index" from the environment: that case alone.
std::optional<std::pair<std::string, int>> GetChosenCase() {
    const char* chosen = std::getenv("PLUMARA_MUTATION_CASE");
    const char* colon = chosen ? std::strchr(chosen, ':') : nullptr;
    if (!colon) return std::nullopt;
    return std::pair(std::string(chosen, colon), std::atoi(colon + 1));
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

/// What came of one damaged file.
struct Outcome {
    bool mustBeRefused = false;
    bool isLoaded = false;
    std::string escaped;  ///< What the loader threw.
    std::size_t refusedAllocation = 0;
    double seconds = 0;
};

/// Damages a copy of the seed at `path` and loads it, under the guard.
Outcome RunCase(const Row& row, const Mutator& mutator, const std::string& path, std::uint64_t caseSeed,
                const std::string& seed, CaseGuard& guard, const std::string& label) {
    std::filesystem::remove(path);
    WriteFile(path, seed);
    Outcome outcome;
    guard.Begin(label);
    const auto start = std::chrono::steady_clock::now();
    Random random(caseSeed);
    outcome.mustBeRefused = mutator.apply(path, random);
    try {
        outcome.isLoaded = row.load(path);
    } catch (const std::exception& error) {
        outcome.escaped = error.what();
    } catch (...) {
        outcome.escaped = "an exception of another type";
    }
    outcome.refusedAllocation = guard.End();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

/// Reads every file in this process alone while it lives.
class ReadingHereAlone {
public:
    ReadingHereAlone() : reader_(IsolatedReading::GetReader()) { IsolatedReading::SetReader(""); }
    ~ReadingHereAlone() { IsolatedReading::SetReader(reader_.first, reader_.second); }
    ReadingHereAlone(const ReadingHereAlone&) = delete;
    ReadingHereAlone& operator=(const ReadingHereAlone&) = delete;

private:
    const std::pair<std::string, ChildLimits> reader_;
};

class LoaderMutation : public PluginTest, public testing::WithParamInterface<Row> {};

TEST_P(LoaderMutation, DamagedFilesAreRefusedOrLoadedWithoutHarm) {
    const Row& row = GetParam();
    const std::string seedPath = folder_.File(std::string("seed.") + row.fileName);
    const std::string path = folder_.File(row.fileName);
    // These files are damaged through libhdf5 itself, so that the library reads them and our checks must see the
    // damage; the plug-in's reading of each first in a process of its own is left out, as the fuzzing harnesses
    // leave it, and tested where the damage is to the library's own structures.
    const ReadingHereAlone readingHereAlone;
    ASSERT_TRUE(row.write(seedPath)) << "The sound file cannot be written";
    ASSERT_TRUE(row.load(seedPath)) << "The sound file does not load";
    const std::string seed = ReadFile(seedPath);
    TakeConsole();

    const std::optional<std::pair<std::string, int>> chosen = GetChosenCase();
    const std::vector<Mutator> mutators = row.mutators(seed);
    // A replay that names no case here must not pass as though the case had.
    if (chosen && (chosen->second < 0 || std::ranges::none_of(mutators, [&](const Mutator& mutator) {
                       return mutator.name == chosen->first;
                   })))
        GTEST_SKIP() << "PLUMARA_MUTATION_CASE=" << chosen->first << ":" << chosen->second << " names no case of "
                     << row.name;
    // Checks that fail on damaged data are reports of it; they are kept out of the output.
    LogCapture log;
    const AssertionCounter assertions;
    CaseGuard guard(std::chrono::seconds(20));
    std::string summary;
    for (const Mutator& mutator : mutators) {
        int loadedCount = 0, runCount = 0;
        std::pair<double, int> slowest{0, 0};
        const int caseCount = chosen ? chosen->second + 1 : GetCaseCount(row);
        for (int index = 0; index < caseCount; ++index) {
            if (chosen && (chosen->first != mutator.name || chosen->second != index)) continue;
            const std::uint64_t caseSeed = SeedOf(row, mutator, index);
            const std::string label =
                fmt::format("{} {}:{} (seed {:#x}; replay with PLUMARA_MUTATION_CASE={}:{} --gtest_filter=*/{})",
                            row.name, mutator.name, index, caseSeed, mutator.name, index, row.name);
            SCOPED_TRACE(label);
            const Outcome outcome = RunCase(row, mutator, path, caseSeed, seed, guard, label);
            EXPECT_EQ(outcome.refusedAllocation, 0u)
                << label << ": asked for " << outcome.refusedAllocation << " bytes at once";
            EXPECT_EQ(outcome.escaped, "") << label << ": the loader let an exception through";
            if (outcome.mustBeRefused) {
                EXPECT_FALSE(outcome.isLoaded) << label << ": the damage was not seen";
            }
            loadedCount += outcome.isLoaded;
            ++runCount;
            slowest = std::max(slowest, {outcome.seconds, index});
            log.Clear();
            TakeConsole();
        }
        summary += fmt::format("\n  {} {}/{}, slowest {:.1f} ms at {}", mutator.name, loadedCount, runCount,
                               slowest.first * 1000, slowest.second);
    }
    // How many damaged files still loaded: a mutator that never gets past the first check is of little use.
    std::cout << row.name << " loaded:" << summary << '\n';
}

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderMutation, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace Quorvel::Testing
