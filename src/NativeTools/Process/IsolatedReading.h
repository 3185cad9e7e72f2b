#pragma once

#include <optional>
#include <string>
#include <utility>

#include "NativeTools/Process/ChildProcess.h"

namespace Quorvel::IsolatedReading {

/// What a file from outside holds, as the reading program is told it.
enum class Kind { Hdf5Archive, Hdf5Capture };

/// The answers of the reading program.
enum ExitCode : int {
    ReadWhole = 0,  ///< The loader read the file, or would have, whole.
    Refused = 3,    ///< The loader refused the file, and the program wrote why on its standard output.
    BadArguments = 4,
};

/// Why a file may not be read in this process.
struct Refusal {
    enum Kind {
        Damaged,  ///< Its reading ended the reading program, or could not be done there.
        Refused,  ///< The loader refused it there: libhdf5 may be left unsound by what it read up to there, so the
                  ///< file is refused here for the same reason, unread.
    };
    Kind kind;
    std::string reason;  ///< "it is damaged: ...", or the loader's own words.

    bool operator==(const Refusal&) const = default;
};

/// The program that reads a file as its loader will, before a library that trusts what it reads (libhdf5) reads it in
/// this process: a file that ends that process by a signal, or makes it run past a limit, is refused here. Empty,
/// which is the default, reads every file in this process alone.
void SetReader(const std::string& program, const ChildLimits& limits = {});

/// The program that `SetReader` set, and its limits.
std::pair<std::string, ChildLimits> GetReader();

/// Whether a file may be read in this process: nothing when the reading program read it whole, or else why not. A
/// file is read once for each path, device, inode, size and times of change, and one that changes while it is read
/// there is refused; one that cannot be looked at is left to the loader, which then fails to open it.
std::optional<Refusal> Check(Kind kind, const std::string& path);

/// The limits for a file of this size: a loader that reads a larger file needs longer and more memory.
ChildLimits GetLimitsFor(const ChildLimits& base, uint64_t fileSize);

}  // namespace Quorvel::IsolatedReading
