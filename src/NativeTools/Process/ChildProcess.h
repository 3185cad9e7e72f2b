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
    std::string output;  ///< What it wrote to its standard output, up to `ChildOutputLimit` bytes.

    /// "exited with 3", "ended by signal 11 (Segmentation fault)", "ran past 30 s", ...
    std::string Describe(const ChildLimits& limits) const;
};

/// How much of a child's standard output is kept; the rest is read and dropped.
constexpr std::size_t ChildOutputLimit = 4096;

/// Runs `program` with these arguments, each passed as it is (no shell), with no input, its standard output kept in
/// the outcome and its errors discarded, none of our other files open in it and the signals at their defaults; waits
/// for it, and kills it when it runs past a limit.
ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildLimits& limits);

}  // namespace Quorvel
