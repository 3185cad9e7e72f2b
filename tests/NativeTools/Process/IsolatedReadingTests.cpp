#include "NativeTools/Process/IsolatedReading.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace Quorvel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using namespace std::chrono_literals;

/// A folder of its own, with a reading program of a few lines of shell that stands in for the real one.
class IsolatedReadingTest : public testing::Test {
protected:
    IsolatedReadingTest() { std::filesystem::create_directories(folder); }
    ~IsolatedReadingTest() override {
        IsolatedReading::SetReader("");
        std::filesystem::remove_all(folder);
    }

    /// A reader that counts its runs in a file, then does `then` (with the file to read as $3).
    std::string MakeReader(const std::string& then) {
        const std::string path = folder + "/reader";
        std::ofstream(path) << "#!/bin/sh\necho \"$1 $2 $3\" >> " << runs << "\n" << then << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    int CountRuns() const {
        std::ifstream file(runs);
        int count = 0;
        for (std::string line; std::getline(file, line);) ++count;
        return count;
    }

    void Write(const std::string& text) const { std::ofstream(file) << text; }

    const std::string folder =
        std::filesystem::temp_directory_path() / ("isolated-reading-" + std::to_string(getpid()));
    const std::string runs = folder + "/runs.txt";
    const std::string file = folder + "/a file; rm -rf $HOME.h5";
};

std::string GetReason(const std::optional<IsolatedReading::Refusal>& refusal) {
    return refusal ? refusal->reason : "";
}

TEST_F(IsolatedReadingTest, AFileThatEndsTheReaderIsRefusedAsDamaged) {
    const struct {
        const char* then;
        const char* answer;  ///< Empty when the file may be read.
    } cases[] = {
        {"exit 0", ""},
        {"echo 'not read'; exit 0", ""},
        {"echo 'A group is reached twice'; kill -SEGV $$",
         "it is damaged: the process that read it first was ended by signal 11 (Segmentation fault)"},
        {"kill -ABRT $$", "it is damaged: the process that read it first was ended by signal 6 (Aborted)"},
        {"exit 1", "it is damaged: the process that read it first exited with 1"},
        {"sleep 10", "it is damaged: the process that read it first ran past 1 s"},
        {"exec python3 -c 'b = b\"x\" * (300 << 20); import time; time.sleep(10)'",
         "it is damaged: the process that read it first took more than 64 MB"},
    };
    Write("bytes");
    for (const auto& [then, answer] : cases) {
        SCOPED_TRACE(then);
        IsolatedReading::SetReader(MakeReader(then), {1s, uint64_t(64) << 20});
        const auto start = std::chrono::steady_clock::now();
        const std::optional<IsolatedReading::Refusal> refusal =
            IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
        EXPECT_EQ(GetReason(refusal), answer);
        if (refusal) {
            EXPECT_EQ(refusal->kind, IsolatedReading::Refusal::Damaged);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the reader was not killed in time";
    }
}

// The loader refused the file there; libhdf5 may be unsound after such a refusal, so it is refused here unread with
// the loader's words, and once for each state of the file as any other answer.
TEST_F(IsolatedReadingTest, AFileThatTheLoaderRefusesThereIsRefusedHereWithItsReason) {
    const struct {
        const char* then;
        std::string reason;
    } cases[] = {
        {"echo 'A group is reached twice'; echo 'and more'; exit 3", "A group is reached twice"},
        {"exit 3", "it cannot be read"},
        // More than a pipe holds, which the reader must never wait on.
        {"head -c 1000000 /dev/zero | tr '\\0' x; exit 3", std::string(ChildOutputLimit, 'x')},
    };
    Write("bytes");
    for (const auto& [then, reason] : cases) {
        SCOPED_TRACE(then);
        IsolatedReading::SetReader(MakeReader(then), {5s, uint64_t(64) << 20});
        const auto refusal = IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->kind, IsolatedReading::Refusal::Refused);
        EXPECT_EQ(refusal->reason, reason);
        EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file), refusal);
    }
    EXPECT_EQ(CountRuns(), 3);
}

TEST_F(IsolatedReadingTest, TheReaderIsGivenTheFileAsOneArgumentWithNothingElseOpen) {
    // A descriptor that the caller left open, not closed on exec, must not reach the reader.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    IsolatedReading::SetReader(MakeReader("[ -e /proc/self/fd/" + std::to_string(open) + " ] && exit 1; exit 0"));
    Write("bytes");
    EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Capture, file), std::nullopt);
    ::close(open);
    std::ifstream read(runs);
    std::string line;
    std::getline(read, line);
    EXPECT_EQ(line, "capture -- " + file);
    EXPECT_TRUE(std::filesystem::exists(folder)) << "the file's name was run as a command";
}

TEST_F(IsolatedReadingTest, AFileIsReadOnceUntilItChanges) {
    IsolatedReading::SetReader(MakeReader("kill -SEGV $$"));
    Write("bytes");
    const auto first = IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
    EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file), first);
    EXPECT_EQ(CountRuns(), 1);
    // Another kind of reading, another size, and the same size written later are each read again.
    IsolatedReading::Check(IsolatedReading::Kind::Hdf5Capture, file);
    EXPECT_EQ(CountRuns(), 2);
    Write("more bytes");
    IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
    EXPECT_EQ(CountRuns(), 3);
    Write("MORE BYTES");
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
    EXPECT_EQ(CountRuns(), 4);
}

TEST_F(IsolatedReadingTest, AFileThatChangesWhileItIsReadFirstIsRefusedAndReadAgainNextTime) {
    IsolatedReading::SetReader(MakeReader("echo more >> \"$3\"; exit 0"));
    Write("bytes");
    EXPECT_EQ(GetReason(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file)),
              "it changed while it was read first");
    IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
    EXPECT_EQ(CountRuns(), 2);
}

TEST_F(IsolatedReadingTest, AReaderThatCannotStartRefusesEveryFileAndIsTriedAgain) {
    Write("bytes");
    IsolatedReading::SetReader(folder + "/missing");
    const auto refusal = IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file);
    EXPECT_THAT(GetReason(refusal), StartsWith("it cannot be checked before it is read: the program "));
    EXPECT_THAT(GetReason(refusal), HasSubstr("No such file or directory"));
    IsolatedReading::SetReader(MakeReader("exit 0"));
    EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file), std::nullopt);
    // With no reader, and for a file that is not there, the loader decides alone.
    IsolatedReading::SetReader("");
    EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, file), std::nullopt);
    IsolatedReading::SetReader(MakeReader("kill -SEGV $$"));
    EXPECT_EQ(IsolatedReading::Check(IsolatedReading::Kind::Hdf5Archive, folder + "/none.h5"), std::nullopt);
}

}  // namespace
}  // namespace Quorvel
