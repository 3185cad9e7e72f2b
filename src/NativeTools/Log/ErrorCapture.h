#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "NativeTools/Noncopyable.h"

namespace Quorvel::Log {

/// While it lives, the errors that its thread logs, and those of the parallel loops that the thread starts, are kept
/// here in place of reaching the logger: the work that it spans is failed with them, and says them once as its own
/// failure. Scopes nest; the innermost one takes the errors.
class ErrorCapture : Noncopyable {
public:
    ErrorCapture();
    ~ErrorCapture();

    /// The capture that takes the calling thread's errors; null outside all.
    static ErrorCapture* GetCurrent();
    /// Makes `capture` take the calling thread's errors, and gives the one that took them before.
    static ErrorCapture* Exchange(ErrorCapture* capture);

    /// Keeps a message as one line, its lines joined and an assertion's stack trace left out; one said before is kept
    /// once. Any thread may add.
    void Add(std::wstring_view message);

    bool IsEmpty() const;
    /// The messages in the order first said, joined by "; ", with a count of those left out past a few.
    std::string Describe() const;
    /// `failure`, followed by what was captured that it does not already say: after a colon, or a space when `failure`
    /// ends a sentence.
    std::string Describe(const std::string& failure) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    int leftOut_ = 0;
    ErrorCapture* outer_;
};

}  // namespace Quorvel::Log
