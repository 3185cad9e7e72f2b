#pragma once

#include <atomic>

/// Lets long work learn that it should stop.
class BaseThread {
public:
    bool TestBreak() const { return shouldStop_; }
    /// May be called from any thread.
    void RequestBreak() { shouldStop_ = true; }

private:
    std::atomic<bool> shouldStop_ = false;
};

/// Whether this is the thread that the program started on.
bool GeIsMainThread();
