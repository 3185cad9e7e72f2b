/*
 * Checks the path, folder, file and library helpers against the real system, then processes, the
 * clipboard and HTTP requests. Environment variables are replaced through ScopedVariable, and
 * files live in a TemporaryFolder. The ExternalTool tests put small shell scripts on PATH in place
 * of xclip and curl; these exchange data with the test through files in the same folder, so a test
 * sees what the program was given and chooses what it answers.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "NativeTools/StringTools.h"
#include "NativeTools/System/Http.h"
#include "NativeTools/SystemTools.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

TEST(SystemTools, PathsSplitIntoFolderNameAndStem) {
    // Each row holds the path, then its folder, name and stem. A root keeps its slash as the
    // folder, and a leading dot counts as the start of an extension, which leaves no stem.
    const wchar_t* cases[][4] = {{L"a.b.c", L"", L"a.b.c", L"a.b"},
                                 {L"/a", L"/", L"a", L"a"},
                                 {L"a.d/b", L"a.d", L"b", L"b"},
                                 {L"a/b/", L"a/b", L"", L""},
                                 {L"C:/.x", L"C:/", L".x", L""},
                                 {L"C:a", L"C:", L"a", L"a"},
                                 {L"", L"", L"", L""}};
    for (const auto& [path, folder, name, stem] : cases) {
        EXPECT_EQ(GetDirectoryName(path), folder);
        EXPECT_EQ(GetFileName(path), name);
        EXPECT_EQ(GetFileNameWithoutExtension(path), stem);
    }
    EXPECT_EQ(GetExtension(L"a.b.c"), L".c");
    // Only the leading ./ is dropped; the .. stays in the path unresolved.
    EXPECT_EQ(GetFullPath(L"./a/../b"), PathCombine_(GetCurrentPath(), L"a/../b"));
    EXPECT_EQ(GetFullPath(L"C:a"), L"C:a");
}

TEST(SystemTools, FoldersFollowTheEnvironment) {
    const TemporaryFolder folder;
    // A null value leaves the variable unset, so the defaults apply. The relative XDG_DATA_HOME is
    // passed over in favour of the folder under HOME.
    const ScopedVariable home("HOME", "/h"), temporary("TMPDIR", nullptr), data("XDG_DATA_HOME", "relative"),
        documents("XDG_DOCUMENTS_DIR", nullptr), settings("XDG_CONFIG_HOME", folder.Path().c_str());
    EXPECT_EQ(GetTempPath(), L"/tmp");
    // The second call reports success but does not replace the value that is already there.
    EXPECT_TRUE(SetEnvironmentVariable("TMPDIR", "/first") && SetEnvironmentVariable("TMPDIR", "/second"));
    EXPECT_EQ(GetTempPath(), L"/first");
    EXPECT_EQ(GetUserAppDataPath(), L"/h/.local/share");
    EXPECT_EQ(GetUserDataPath(), L"/h/Documents");
    WriteFile(folder.File("user-dirs.dirs"), "# Folders\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(GetUserDataPath(), L"/h/Papers");
    EXPECT_EQ(GetCommonAppDataPath(L"", L"b"), L"/usr/local/share/b");
}

TEST(SystemTools, FilesAndFolders) {
    const TemporaryFolder folder;
    const std::wstring file = folder.WideFile("\xc3\xa9"), child = folder.WideFile("child");
    WriteFile(folder.File("\xc3\xa9"), "abc");
    EXPECT_TRUE(DirectoryCreate(child) && DirectoryCreate(child));
    // An existing folder counts as created, but a file of that name does not, and missing parents
    // are not made.
    EXPECT_FALSE(DirectoryCreate(file) || DirectoryCreate(child + L"/a/b"));
    EXPECT_EQ(FileSize(file), 3);
    EXPECT_EQ(FileSize(child), 0);

    // A folder lists its entries in no fixed order; the map sorts them for the comparison.
    std::map<std::wstring, bool> entries;
    for (const DirectoryEntry& entry : DirectoryIterator(FromUtf8(folder.Path()))) {
        entries[entry.GetPath()] = entry.IsDirectory();
    }
    EXPECT_THAT(entries,
                ElementsAre(Pair(L".", true), Pair(L"..", true), Pair(L"child", true), Pair(L"\u00e9", false)));

    EXPECT_TRUE(FileExists(file) && FileRemove(file) && DirectoryRemove(child));
    EXPECT_FALSE(FileExists(file) || FileRemove(file) || DirectoryExists(child));
    EXPECT_TRUE(DirectoryIterator(child) == DirectoryIterator());
}

TEST(SystemTools, LibraryErrorsGoToTheCallerOrTheLog) {
    const LogCapture log;
    std::string error;
    EXPECT_EQ(LoadDynamicLibrary(L"/missing.so", &error), nullptr);
    EXPECT_EQ(LoadDynamicLibrary(L"/missing.so"), nullptr);
    // The first call passed a place for its error and logged nothing, so the one warning comes
    // from the second.
    EXPECT_THAT(log.Warnings(), ElementsAre("Could not load /missing.so, error: " + error));

    void* library = LoadDynamicLibrary(L"libm.so.6");
    EXPECT_NE(GetDynamicLibraryFunction(library, "cos"), nullptr);
    FreeDynamicLibrary(library);
}

TEST(SystemTools, CallStackHasTheFramesAskedFor) {
    EXPECT_EQ(std::ranges::count(PrintCallStack(3), '\n'), 3);
}

TEST(Process, OutputComesInPiecesWithTheExitCode) {
    std::vector<std::size_t> sizes;
    const auto measure = [](void* list, const char* piece) {
        static_cast<std::vector<std::size_t>*>(list)->push_back(std::string_view(piece).size());
    };
    int exitCode = -1;
    std::string output = "stale";
    // The cat ends at once only if its input is closed, and the callback gets the list through its
    // untyped pointer.
    EXPECT_TRUE(ExecuteProcess("cat; echo one; printf %1030s; exit 3", &exitCode, &output, measure, &sizes));
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(output, "one\n" + std::string(1030, ' '));
    // A line end closes the first piece, and longer text is cut after 1023 characters: 1030 is
    // 1023 and 7.
    EXPECT_THAT(sizes, ElementsAre(4, 1023, 7));

    EXPECT_TRUE(ExecuteProcess("kill -9 $$", &exitCode));
    // A shell killed by a signal has no exit code, so the 3 from the earlier run stays.
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(RunProgram({"no-such-program"}).started);
}

TEST(Process, NeitherLargeInputNorALingeringChildBlocks) {
    // More than a pipe holds by default on Linux. Writing all of it before reading would leave
    // both sides waiting, as cat stops reading once its own output is full.
    const std::string input(200'000, 'x');
    EXPECT_EQ(RunProgram({"cat"}, input).output, input);

    std::string lingering;
    // The sleep inherits the output pipe and keeps it open, so waiting for its end would take 100
    // seconds. The kill below succeeds only if the sleep is still there, and then ends it.
    ASSERT_TRUE(ExecuteProcess("sleep 100 2>&1 & echo $!", nullptr, &lingering));
    EXPECT_EQ(kill(StringToInt(lingering), SIGTERM), 0);
}

/// Leaves nothing on PATH but the scripts that a test installs.
class ExternalTool : public testing::Test {
protected:
    void Install(const std::string& name, const std::string& script) {
        // The script restores a normal PATH for itself, because the test's own PATH would not lead
        // it to cat.
        WriteFile(folder.File(name), "#!/bin/sh\nPATH=/usr/bin:/bin\ncd '" + folder.Path() + "'\n" + script);
        chmod(folder.File(name).c_str(), S_IRWXU);
    }

    // Must come before the variable, whose initial value is this folder's path.
    TemporaryFolder folder;
    ScopedVariable path{"PATH", folder.Path().c_str()};
};

TEST_F(ExternalTool, ClipboardTextIsNeverInterpreted) {
    std::string pasted;
    EXPECT_FALSE(CopyToClipboard("x") || PasteFromClipboard(pasted));
    Install("xclip", "if [ \"$3\" = -out ]; then cat clipboard; else cat > clipboard; fi");
    EXPECT_TRUE(CopyToClipboard("'; $(exit) \"\n") && PasteFromClipboard(pasted));
    EXPECT_EQ(pasted, "'; $(exit) \"\n");
}

TEST_F(ExternalTool, HttpGivesTheFinalAnswerAndHidesThePassword) {
    std::string body;
    EXPECT_EQ(HttpRequest("http://host", body), HttpResult::Failed);

    // Keeps the arguments and the standard input in separate files, which lets the test tell what
    // went by which way.
    Install("curl", "echo \"$@\" > arguments; cat > settings; cat answer");
    const std::pair<const char*, HttpResult> cases[] = {
        {"HTTP/1.1 304 Same\r\n\r\n", HttpResult::Redirected},
        {"HTTP/1.0 404 No\r\n\r\n", HttpResult::NotFound},
        {"HTTP/1.1 401 Who\r\n\r\n", HttpResult::Unauthorized},
        {"HTTP/1.1 500 Oh\r\n\r\n", HttpResult::Failed},
        {"HTTP/1.1 200 OK\r\n", HttpResult::Failed},
        {"HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\n\r\nbody\r\n\r\n", HttpResult::Success}};
    for (const auto& [answer, expected] : cases) {
        WriteFile(folder.File("answer"), answer);
        // The address begins like an option and the data like a file reference, and both must
        // arrive as plain text.
        EXPECT_EQ(HttpRequest("-o/$(x)", body, "@file", "me", "se\"cret\n"), expected) << answer;
    }
    EXPECT_EQ(body, "body\r\n\r\n");
    EXPECT_THAT(ReadFile(folder.File("arguments")), AllOf(HasSubstr("--url -o/$(x)"), Not(HasSubstr("cret"))));
    // Quote and newline are escaped, or they would end the quoted value in curl's settings early.
    EXPECT_EQ(ReadFile(folder.File("settings")), "data-raw = \"@file\"\nuser = \"me:se\\\"cret\\n\"\n");
    EXPECT_TRUE(HttpResourceExists("http://host"));
}

}  // namespace
}  // namespace Quorvel
