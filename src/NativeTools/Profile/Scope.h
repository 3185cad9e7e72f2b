#pragma once

#include "NativeTools/Noncopyable.h"

namespace Quorvel::Profile {

class Profiler;

/// Records the time until its end as a block of the current profiler. It costs a flag test while that is disabled.
/// Meant for whole operations, not for the bodies of parallel loops.
class Scope : Noncopyable {
public:
    /// `isFunction` says that the name is a signature, which reports shorten.
    explicit Scope(const char* name, bool isFunction = false);
    ~Scope();

private:
    Profiler* profiler_;  // Null when the block is not recorded.
};

}  // namespace Quorvel::Profile

/// Times the rest of the enclosing function under that function's name.
#define QV_PROFILE_FUNCTION() const ::Quorvel::Profile::Scope qvProfileScope(__PRETTY_FUNCTION__, true)
