#pragma once

#include <memory>

#include "Plumara/Python/PythonContext.h"
#include "Plumara/Python/PythonLock.h"

namespace Quorvel::Plumara {

/// A call into a context's script: while it lives the thread holds the interpreter lock, and what the script writes
/// to `sys.stdout` and `sys.stderr` goes to the context's redirectors, where it has them. Entries nest.
class ScriptEntry : Noncopyable {
public:
    ScriptEntry(std::shared_ptr<const PythonContext::OutputRedirector> output,
                std::shared_ptr<const PythonContext::OutputRedirector> error);
    ~ScriptEntry();

private:
    struct Streams;

    /// Puts back the streams that were in `sys` before, once.
    void RestoreStreams() noexcept;

    PythonLock lock_;
    std::unique_ptr<Streams> streams_;  // Those that were in `sys` before, and those put there.
};

}  // namespace Quorvel::Plumara
