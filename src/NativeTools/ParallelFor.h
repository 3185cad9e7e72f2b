#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace Quorvel {

/// While false, every loop runs on its calling thread.
extern std::atomic<bool> ParallelForEnabled;

namespace Detail {
using RangeFunction = void (*)(void* body, int first, int last);
void RunInParallel(int begin, int end, RangeFunction function, void* body);
}  // namespace Detail

/// Starts every thread that loops may run on and returns once each of them runs, or after a second at most. A program
/// calls it first, so that no loop needs a new thread later, when the system may have no room left for one: a thread
/// that cannot be started there would end the program.
void StartLoopThreads();

/// Calls `function(first, last)` for sub-ranges that cover [begin, end) once, and returns when all are done.
///
/// The sub-ranges differ from run to run, so no result may depend on them. The first exception of a body reaches the
/// caller. Loops may nest, and a thread that waits for a loop takes no work from outside it, so it may hold a lock.
template <class Function>
void ParallelFor(int begin, int end, Function&& function, bool parallel = true) {
    if (begin >= end) return;
    if (!parallel || begin + 1 == end || !ParallelForEnabled.load(std::memory_order_relaxed)) {
        function(begin, end);
        return;
    }
    auto body = [&function](int first, int last) { function(first, last); };
    Detail::RunInParallel(
        begin, end, [](void* erased, int first, int last) { (*static_cast<decltype(body)*>(erased))(first, last); },
        &body);
}

/// Calls `function(index)` for every index of [begin, end).
template <class Function>
void ParallelForEach(int begin, int end, Function&& function, bool parallel = true) {
    const auto range = [&function](int first, int last) {
        for (int index = first; index < last; ++index) function(index);
    };
    ParallelFor(begin, end, range, parallel);
}

/// The number of blocks that `ParallelForBlocks` cuts a range into.
constexpr int GetBlockCount(int begin, int end, int blockSize) {
    return begin < end ? (end - begin - 1) / blockSize + 1 : 0;
}

/// Calls `function(block, first, last)` for consecutive blocks of `blockSize` indices, the last one possibly shorter.
/// The blocks are the same on any number of threads, so output that is kept by block can be joined in index order.
template <class Function>
void ParallelForBlocks(int begin, int end, int blockSize, Function&& function, bool parallel = true) {
    const auto runBlock = [&](int block) {
        const int first = begin + block * blockSize;
        function(block, first, end - first > blockSize ? first + blockSize : end);
    };
    ParallelForEach(0, GetBlockCount(begin, end, blockSize), runBlock, parallel);
}

inline constexpr int DefaultReductionBlockSize = 1024;

/// Folds the results of `reduceBlock(first, last)` over fixed blocks into `initial` with `combine(total, result)`, in
/// index order. The result is therefore the same, bit for bit, on any number of threads.
template <class T, class ReduceBlock, class Combine>
T ParallelReduce(int begin, int end, T initial, ReduceBlock&& reduceBlock, Combine&& combine,
                 int blockSize = DefaultReductionBlockSize) {
    const int blockCount = GetBlockCount(begin, end, blockSize);
    const auto results = std::make_unique<T[]>(blockCount);
    ParallelForBlocks(begin, end, blockSize,
                      [&](int block, int first, int last) { results[block] = reduceBlock(first, last); });
    for (int block = 0; block < blockCount; ++block) initial = combine(std::move(initial), std::move(results[block]));
    return initial;
}

}  // namespace Quorvel
