#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "NativeTools/PendingFile.h"

namespace Quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A destination that cannot be a file says why in words, and nothing is left in the folder.
TEST(PendingFile, ADestinationThatCannotBeAFileSaysWhy) {
    std::string folder = (std::filesystem::temp_directory_path() / "pending-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::pair<std::string, const char*> cases[] = {
        {folder + "/" + std::string(256, 'a'), "The name of the file is too long"},
        {folder, "The file cannot be replaced: it is a folder"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(reason);
        try {
            PendingFile file(path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), reason);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

/// A folder of its own, removed with the object.
class Folder {
public:
    Folder() : path_((std::filesystem::temp_directory_path() / "pending-XXXXXX").string()) {
        if (!mkdtemp(path_.data())) throw std::runtime_error("no folder");
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::ranges::sort(names);
        return names;
    }

private:
    std::string path_;
};

std::string Read(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

void Write(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// The reasons are those of the system, in words; what was there before stays as it was.
TEST(PendingFile, AFileThatCannotBeWrittenSaysWhyAndStaysAsItWas) {
    const Folder folder;
    Write(folder.File("plain"), "old");
    ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("missing/new"), "No file can be created in " + folder.File("missing") + ": no such folder"},
        {folder.File("plain/new"), ": a file stands where a folder should be"},
        {folder.File("pipe"), "The file cannot be replaced: it is not a regular file but a device or pipe"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.first);
        EXPECT_THAT(ErrorOf([&] { WriteFileContent(test.first, {"new"}); }), HasSubstr(test.second));
    }
    EXPECT_THAT(folder.Names(), ElementsAre("pipe", "plain"));

    // A write that the system cuts short, as a full disk does.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = ErrorOf([&] { WriteFileContent(folder.File("plain"), {"longer", "than four"}); });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(error, "The file cannot be written: the file would be larger than allowed");
    EXPECT_EQ(Read(folder.File("plain")), "old");
    EXPECT_THAT(folder.Names(), ElementsAre("pipe", "plain"));
}

// The scratch file is written through the descriptor that made it: a link put at its name meanwhile, in a folder that
// others can write, leads no write elsewhere, and is not put in the destination's place.
TEST(PendingFile, WritesOnlyTheScratchFileThatItMade) {
    const Folder folder;
    Write(folder.File("victim"), "victim");
    Write(folder.File("saved"), "old");
    {
        PendingFile file(folder.File("saved"));
        ASSERT_EQ(unlink(file.GetPath().c_str()), 0);
        std::filesystem::create_symlink(folder.File("victim"), file.GetPath());
        ASSERT_EQ(write(file.GetDescriptor(), "new", 3), 3);
        EXPECT_EQ(ErrorOf([&] { file.Commit(); }),
                  "The file cannot be replaced: its scratch file was changed meanwhile");
    }
    EXPECT_EQ(Read(folder.File("victim")), "victim");
    EXPECT_EQ(Read(folder.File("saved")), "old");
    EXPECT_THAT(folder.Names(), ElementsAre("saved", "victim"));
}

TEST(PendingFile, ALinkIsWrittenThroughToItsFile) {
    const Folder folder;
    Write(folder.File("target"), "old");
    std::filesystem::create_symlink("target", folder.File("link"));
    std::filesystem::create_symlink("link", folder.File("chain"));
    std::filesystem::create_symlink(folder.File("later"), folder.File("dangling"));
    WriteFileContent(folder.File("chain"), {"new", "er"});
    WriteFileContent(folder.File("dangling"), {"made"});
    EXPECT_EQ(Read(folder.File("target")), "newer");
    EXPECT_EQ(Read(folder.File("later")), "made");
    for (const char* link : {"link", "chain", "dangling"}) EXPECT_TRUE(std::filesystem::is_symlink(folder.File(link)));
    EXPECT_THAT(folder.Names(), ElementsAre("chain", "dangling", "later", "link", "target"));
}

// A save killed midway leaves its scratch file; the next save to that path removes it, and leaves alone those of
// saves that still run and those of other files.
TEST(PendingFile, TheNextSaveRemovesWhatAKilledOneLeft) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string running = std::to_string(getppid()), gone = std::to_string(ended);

    const Folder folder;
    const std::vector<std::string> left = {".fur.abc." + gone + "-0.partial", ".fur.abc." + gone + "-12.partial",
                                           "." + gone + "-3.partial", "fur.abc." + gone + ".tmp"};
    const std::vector<std::string> kept = {".fur.abc." + running + "-0.partial", ".other.abc." + gone + "-0.partial",
                                           "." + gone + ".partial", "fur.abc." + gone + "-1.tmp"};
    for (const std::string& name : left) Write(folder.File(name), "part");
    for (const std::string& name : kept) Write(folder.File(name), "part");
    WriteFileContent(folder.File("fur.abc"), {"whole"});

    std::vector<std::string> expected = kept;
    expected.push_back("fur.abc");
    std::ranges::sort(expected);
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(Read(folder.File("fur.abc")), "whole");
}

}  // namespace
}  // namespace Quorvel
