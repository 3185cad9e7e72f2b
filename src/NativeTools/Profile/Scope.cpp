/*
 * Opens a profiler block on construction and closes it on destruction, but only if the profiler
 * accepted it.
 */
#include "NativeTools/Profile/Scope.h"

#include "NativeTools/Profile/Profiler.h"

namespace Quorvel::Profile {

Scope::Scope(const char* name, bool isFunction) : profiler_(&GetProfilerInstance()) {
    if (!profiler_->BeginBlock(name, isFunction)) profiler_ = nullptr;
}

Scope::~Scope() {
    if (profiler_ != nullptr) profiler_->EndBlock();
}

}  // namespace Quorvel::Profile
