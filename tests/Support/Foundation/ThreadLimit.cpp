/*
 * Holds a oneTBB global_control, which caps parallelism until the object is destroyed.
 */
#include "Support/Foundation/ThreadLimit.h"

#include <oneapi/tbb/global_control.h>

namespace Quorvel::Testing {

struct ThreadLimit::Control : tbb::global_control {
    using global_control::global_control;
};

ThreadLimit::ThreadLimit(int threadCount)
    : control_(std::make_unique<Control>(tbb::global_control::max_allowed_parallelism, threadCount)) {}

// Defaulted here because unique_ptr needs the complete Control to delete it.
ThreadLimit::~ThreadLimit() = default;

}  // namespace Quorvel::Testing
