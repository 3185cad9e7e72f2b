#include "NativeTools/ParallelFor.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <chrono>
#include <thread>

#include "NativeTools/Log/ErrorCapture.h"

namespace Quorvel {

std::atomic<bool> ParallelForEnabled = true;

namespace {

/// Lends the errors that a range logs to the capture of the thread that started the loop.
class LentCapture {
public:
    explicit LentCapture(Log::ErrorCapture* capture) : previous_(Log::ErrorCapture::Exchange(capture)) {}
    ~LentCapture() { Log::ErrorCapture::Exchange(previous_); }
    LentCapture(const LentCapture&) = delete;
    LentCapture& operator=(const LentCapture&) = delete;

private:
    Log::ErrorCapture* previous_;
};

}  // namespace

void Detail::RunInParallel(int begin, int end, RangeFunction function, void* body) {
    Log::ErrorCapture* const capture = Log::ErrorCapture::GetCurrent();
    // Without isolation a waiting thread could pick up an outer loop's task that wants a lock the thread holds.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int>(begin, end), [=](const tbb::blocked_range<int>& range) {
            const LentCapture lent(capture);
            function(body, range.begin(), range.end());
        });
    });
}

void StartLoopThreads() {
    // One task for each thread, and none ends before all have begun, so each runs on a thread of its own.
    const int count = tbb::this_task_arena::max_concurrency();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::atomic<int> begun = 0;
    tbb::parallel_for(
        0, count, 1,
        [&](int) {
            ++begun;
            while (begun.load() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        },
        tbb::simple_partitioner());
}

}  // namespace Quorvel
