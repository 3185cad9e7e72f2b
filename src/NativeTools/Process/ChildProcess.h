#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {

/// What a child process may take before it is ended.
struct ChildLimits {
    std::chrono::milliseconds time{30'000};
    uint64_t memoryBytes = uint64_t(4) << 30;  ///< Of its resident memory.
};

/// How a child process ended.
struct ChildOutcome {
    enum Kind {
        Exited,      ///< With `code`.
        Signalled,   ///< By signal `code`.
        TimedOut,    ///< It ran past the time limit and was killed.
        TooLarge,    ///< It took more memory than the limit and was killed.
        NotStarted,  ///< `error` says why.
    };
    Kind kind = NotStarted;
    int code = 0;
    std::string error;

    /// "exited with 3", "ended by signal 11 (Segmentation fault)", "ran past 30 s", ...
    std::string Describe(const ChildLimits& limits) const;
};

/// Runs `program` with these arguments, each passed as it is (no shell), with no input, its output discarded, none of
/// our other files open in it and the signals at their defaults; waits for it, and kills it when it runs past a
/// limit.
ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildLimits& limits);

}  // namespace Quorvel
