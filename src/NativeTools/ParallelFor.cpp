#include "NativeTools/ParallelFor.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

namespace Quorvel {

std::atomic<bool> ParallelForEnabled = true;

void Detail::RunInParallel(int begin, int end, RangeFunction function, void* body) {
    // Without isolation a waiting thread could pick up an outer loop's task that wants a lock the thread holds.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int>(begin, end),
                          [=](const tbb::blocked_range<int>& range) { function(body, range.begin(), range.end()); });
    });
}

}  // namespace Quorvel
