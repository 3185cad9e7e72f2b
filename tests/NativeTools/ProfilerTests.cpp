/*
 * Drives a Profiler through nested Scope blocks and checks its totals, log lines, text report and
 * call graph, and what it leaves out when depth, locations or memory run out. The fixture installs
 * its own profiler as the current instance, so a Scope made in a test records there without being
 * handed it. Recorded blocks add to their location's totals and send a line to the callback as
 * they begin and end.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>
#include <thread>
#include <utility>

#include "NativeTools/Platform.h"
#include "NativeTools/Profile/Profiler.h"
#include "NativeTools/Profile/Scope.h"
#include "Support/Foundation/MemoryHoard.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Profile {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::EndsWith;
using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

class ProfilerTest : public testing::Test {
protected:
    // Members are constructed before this body runs and destroyed after the destructor's body, so
    // the installed pointer is cleared while the profiler still exists.
    ProfilerTest() { SetProfilerInstance(&profiler); }
    ~ProfilerTest() override { SetProfilerInstance(nullptr); }

    // Leaves one call of Outer around two of Inner, each Inner lasting at least 1 ms. Reset is
    // refused here because Outer is still open.
    void RecordNestedBlocks() {
        const Scope outer("void N::Outer(int)", true);
        EXPECT_FALSE(profiler.Reset());
        for (int i = 0; i < 2; ++i) {
            const Scope inner("Inner");
            Sleep(1);
        }
    }

    // Declared before the profiler, whose callback appends here, so that the list is destroyed
    // after it.
    std::vector<std::string> lines;
    Profiler profiler{true, [this](const char* line) { lines.push_back(line); }};
};

TEST_F(ProfilerTest, ScopesShareTheTimeOutAmongLocations) {
    profiler.AddNamespacePrefixToRemove("N");
    RecordNestedBlocks();
    // The next block opens while recording is off, so Inner stays at two calls and the log at six
    // lines.
    profiler.SetEnabled(false);
    { const Scope ignored("Inner"); }

    const Profiler copy = profiler;
    EXPECT_TRUE(profiler.Reset());
    EXPECT_EQ(profiler.GetTotals("Inner").calls, 0);
    EXPECT_EQ(profiler.GetCallGraph(), "");

    const Profiler::Location outer = copy.GetTotals("Outer"), inner = copy.GetTotals("Inner");
    EXPECT_EQ(inner.calls, 2);
    EXPECT_GE(inner.fastest, 1000);
    // With exactly two calls, the fastest and the slowest add up to the whole inclusive time.
    // Outer's exclusive time is what remains without them.
    EXPECT_EQ(inner.fastest + inner.slowest, inner.inclusive);
    EXPECT_EQ(outer.exclusive + inner.inclusive, outer.inclusive);
    EXPECT_EQ(copy.GetProfiledTime(), outer.inclusive);
    EXPECT_GE(copy.GetEnabledTime(), outer.inclusive);
    EXPECT_EQ(copy.GetTotals("Start").fastest, 0);
    EXPECT_THAT(lines, ElementsAre(">>> Outer\n", "  >>> Inner\n", StartsWith("  <<< Inner: "), "  >>> Inner\n",
                                   StartsWith("  <<< Inner: "), StartsWith("<<< Outer: ")));
}

TEST_F(ProfilerTest, BlockLinesHoldTimesBeyondThirtyTwoBits) {
    // Microseconds go in and milliseconds come out: 7'200'000'000, which is above 2^32, prints as
    // 7200000.00. The time passed last is printed first.
    profiler.LogEndBlock("A", 7'200'000'000, 12'045);
    EXPECT_THAT(lines, ElementsAre("<<< A: 12.04 / 7200000.00\n"));
}

TEST_F(ProfilerTest, ReportsHaveTheirLayout) {
    RecordNestedBlocks();
    const std::string time = "[0-9]+\\.[0-9]{2}";
    const std::string times = "(\t" + time + "){7}\n";
    EXPECT_THAT(profiler.Dump(true),
                MatchesRegex("Short Name\t.*\tSlowest\nN::Outer\tvoid N::Outer\\(int\\)\t1" + times +
                             "Inner\tInner\t2" + times + "Revision\t[0-9]+\tProfiled time(\t" + time +
                             "){2}\nChangeset\t[0-9a-z]+\tEnabled time\t" + time + "\n"));
    EXPECT_THAT(profiler.GetCallGraph(),
                MatchesRegex("strict digraph \\{\n.*\t0 \\[label=\"Profiled Time: .*\t2 \\[label=\"Inner\n2: [^=]* = " +
                             time + " / .*\", fillcolor=\"#ff[0-9a-f]{4}\"\\]\n\t0 -> 1 .*\t1 -> 2 \\[label=\"2 / " +
                             time + "\", color=\"#[0-9a-f]{2}0000\"\\]\n\\}\n"));
}

TEST_F(ProfilerTest, WhatIsLeftOutIsWarnedOf) {
    int depth = 0;
    while (profiler.BeginBlock("Deep", false)) ++depth;
    // The main thread still has blocks open, so this worker's block is ignored. The second worker
    // runs after they have ended and gives the single call expected below.
    std::thread([] { const Scope ignored("Worker"); }).join();
    EXPECT_EQ(depth, Profiler::MaxDepth - 1);
    while (depth-- > 0) profiler.EndBlock();
    std::thread([] { const Scope alone("Worker"); }).join();
    EXPECT_EQ(profiler.GetTotals("Worker").calls, 1);

    while (profiler.AddLocation("Filler", false) >= 0) continue;
    { const Scope homeless("Homeless"); }
    EXPECT_EQ(profiler.GetTotals().size(), 99u);
    EXPECT_THAT(profiler.Dump(false),
                EndsWith("\nMax Depth Reached!\nMax Locations Reached!\nWorker threads ignored!\n"));
    EXPECT_THAT(profiler.GetCallGraph(), HasSubstr("for warnings!\", fillcolor=\"#ffff00\""));
    EXPECT_TRUE(profiler.Reset());
}

// The address sanitizer ends the program where an allocation fails, so this runs in the release build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
// An out-of-memory error thrown inside blocks reaches the caller as it is: the blocks that it leaves end without
// memory, are recorded and logged, blocks opened meanwhile at known locations are recorded too, and a block that finds
// no memory for its location is left out. A copy of a profiler keeps room as the profiler does. Memory runs out in a
// process of its own.
TEST_F(ProfilerTest, AnOutOfMemoryErrorInsideBlocksReachesTheCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // ASSERT_TRUE returns from the function around it, hence a lambda without a result; failures
    // inside reach the parent process through the exit code.
    const auto run = [&] {
        ASSERT_TRUE(LeaveLittleMemory());
        Profiler copy = profiler;
        for (Profiler* recorder : {&profiler, &copy}) {
            SetProfilerInstance(recorder);
            // A fixed array, because the callback also runs while no memory is left. The bound
            // given to strncat keeps one byte for the terminator.
            char log[1024] = {};
            recorder->SetLogCallback(
                [&log](const char* line) { std::strncat(log, line, sizeof log - std::strlen(log) - 1); });
            MemoryHoard hoard;
            bool caught = false, lateThrew = false;
            try {
                const Scope outer("Outer");
                const Scope inner("Inner");
                hoard.Take();
                const Scope again("Inner"), deeper("Inner"), deepest("Inner");
                // Throws with five blocks open. Unwinding ends them from the innermost outwards,
                // so Inner counts its first call and the three opened after Take, four in all.
                hoard.Fill();
            } catch (const std::bad_alloc&) {
                caught = true;
            }
            try {
                const Scope late("Late");
            } catch (...) {
                lateThrew = true;
            }
            // The expectations allocate, so memory has to be given back before them.
            hoard.Free();

            EXPECT_TRUE(caught);
            EXPECT_FALSE(lateThrew);
            EXPECT_EQ(recorder->GetTotals("Inner").calls, 4);
            EXPECT_EQ(recorder->GetTotals("Outer").calls, 1);
            EXPECT_EQ(recorder->GetTotals("Late").calls, 0);
            EXPECT_THAT(log, MatchesRegex(">>> Outer\n  >>> Inner\n    >>> Inner\n      >>> Inner\n        >>> "
                                          "Inner\n        <<< Inner: .*<<< Outer: [^\n]*\n"));
            EXPECT_TRUE(recorder->Reset());
            { const Scope late("Late"); }
            EXPECT_EQ(recorder->GetTotals("Late").calls, 1);
        }
    };
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}
#endif

TEST_F(ProfilerTest, SignaturesAreShortened) {
    profiler.AddNamespacePrefixToRemove("N");
    // The return type holds a space inside its template arguments, so the name does not simply
    // start after the first space. The class keeps its arguments, while the function loses its
    // own.
    EXPECT_EQ(profiler.GetShortFunctionName("A<b, c> N::C<int, D<e> >::F<G<h>, i>(int) const"), "C<int, D<e> >::F");
    EXPECT_EQ(profiler.GetShortFunctionName("bool M::operator<(A, A)"), "M::operator<");
    EXPECT_EQ(profiler.GetShortFunctionName("N::C::C()"), "C::C");
    EXPECT_EQ(profiler.GetShortFunctionName("no parameters"), "no parameters");
}

TEST_F(ProfilerTest, SavesBothReportsAndRendersWithoutAShell) {
    const TemporaryFolder folder;
    // A shell would split or expand these characters. No renderer exists at this path yet, and the
    // first save succeeds all the same.
    const std::string prefix = folder.File("a b;$x"), renderer = folder.File("dot");
    RecordNestedBlocks();
    EXPECT_TRUE(profiler.SaveToFiles(prefix, renderer.c_str()));
    EXPECT_THAT(ReadFile(prefix + "_Results.txt"), StartsWith("Short Name"));

    // Copies the third argument to the path attached to -o in the second, so the picture receives
    // the graph's text and the argument order is checked too.
    WriteFile(renderer, "#!/bin/sh\n[ $1 = -Tpng ] && cp \"$3\" \"${2#-o}\"\n");
    chmod(renderer.c_str(), S_IRWXU);
    EXPECT_TRUE(profiler.SaveToFiles(prefix, renderer.c_str()));
    EXPECT_THAT(ReadFile(prefix + "_CallGraph.png"), StartsWith("strict digraph"));
    EXPECT_FALSE(profiler.SaveToFiles(prefix, "/bin/false"));
    EXPECT_FALSE(profiler.SaveToFilesWithTimestamp(folder.File("missing/a")));
}

}  // namespace
}  // namespace Quorvel::Profile
