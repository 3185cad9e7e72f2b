/*
 * Runs the parallel loops and Lazy under the conditions that could break them: nesting, empty
 * ranges, exceptions, changing thread counts and a factory that itself starts a loop. Loop bodies
 * write to atomics or to separate elements, except where a serial path is expected and a plain
 * vector records the calls.
 */
#include <gmock/gmock.h>

#include "NativeTools/Lazy.h"
#include "NativeTools/ParallelFor.h"
#include "Support/Foundation/ThreadLimit.h"

namespace Quorvel {
namespace {

using Testing::WithThreads;

TEST(ParallelFor, NestedLoopsVisitEveryIndexOnce) {
    std::vector<std::atomic<int>> visits(10'000);
    ParallelForBlocks(3, 10'000, 64, [&](int block, int first, int last) {
        EXPECT_EQ(first, 3 + 64 * block);
        ParallelForEach(first, last, [&](int index) { ++visits[index]; });
    });
    // Indices 0 to 2 lie before the range and stay at zero. Block 1 starts at 67, and the last
    // one, 156, holds only 13 indices.
    for (int index = 0; index < 10'000; ++index) ASSERT_EQ(visits[index], index >= 3) << index;
}

TEST(ParallelFor, SerialPathsMakeOneCallAndEmptyRangesNone) {
    std::vector<std::pair<int, int>> calls;
    const auto record = [&](int first, int last) { calls.emplace_back(first, last); };
    ParallelFor(5, 5, record);
    ParallelFor(5, 2, record, false);
    ParallelFor(0, 1000, record, false);
    // The switch is global, so it is set back before the test ends.
    ParallelForEnabled = false;
    ParallelFor(1, 1000, record);
    ParallelForEnabled = true;
    EXPECT_THAT(calls, testing::ElementsAre(std::pair(0, 1000), std::pair(1, 1000)));
}

TEST(ParallelFor, ExceptionsReachTheCaller) {
    const auto body = [](int index) {
        if (index == 777) throw std::range_error("777");
    };
    for (const bool parallel : {true, false}) EXPECT_THROW(ParallelForEach(0, 1000, body, parallel), std::range_error);
}

TEST(ParallelFor, ReductionIsTheSameOnAnyNumberOfThreads) {
    const auto sumBlock = [](int first, int last) {
        float sum = 0;
        for (int i = first; i < last; ++i) sum += 1.0f / i;
        return sum;
    };
    const auto harmonic = [&] { return ParallelReduce(1, 100'001, 0.0f, sumBlock, std::plus()); };
    // Float addition depends on grouping, so exact equality needs the same blocks, joined in the
    // same order, whatever the number of threads.
    EXPECT_EQ(WithThreads(1, harmonic), WithThreads(8, harmonic));
    EXPECT_NEAR(harmonic(), 12.0901f, 1e-3f);
    EXPECT_EQ(ParallelReduce(0, 0, 5.0f, sumBlock, std::plus()), 5);
}

TEST(Lazy, IsBuiltOnceEvenByAParallelFactoryInsideAParallelLoop) {
    Lazy<std::vector<int>> lazy;
    std::atomic<int> builds = 0;
    const auto build = [&](auto& slot) {
        ++builds;
        slot = std::make_unique<std::vector<int>>(10'000);
        // A thread that waits in this inner loop could pick up work of the outer one and ask for
        // the value again; that must neither deadlock nor build twice.
        ParallelForEach(0, 10'000, [&](int i) { (*slot)[i] = i; });
    };
    for (int round = 1; round <= 20; ++round, lazy.Reset()) {
        ParallelForEach(0, 1000, [&](int i) { EXPECT_EQ(lazy.GetValue(build)[i], i); });
        EXPECT_EQ(builds, round);
    }
}

TEST(Lazy, FailedFactoryLeavesItEmpty) {
    Lazy<int> lazy;
    EXPECT_THROW(lazy.GetValue(std::function<void(std::unique_ptr<int>&)>()), std::bad_function_call);
    EXPECT_FALSE(lazy.HasValue());
    EXPECT_EQ(lazy.GetValue(), 0);
    // The value 0 exists by now, but a copy starts empty and does not take it over.
    EXPECT_FALSE(Lazy<int>(lazy).HasValue());
}

}  // namespace
}  // namespace Quorvel
