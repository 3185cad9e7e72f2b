#pragma once

#include <atomic>
#include <mutex>

namespace Quorvel {

/// A mutex that can tell whether it is held.
class LightMutex {
public:
    void Lock() {
        mutex_.lock();
        isLocked_ = true;
    }

    void Unlock() {
        isLocked_ = false;
        mutex_.unlock();
    }

    /// Only a hint: another thread may change it at any time.
    bool IsLocked() const { return isLocked_; }

private:
    std::mutex mutex_;
    std::atomic<bool> isLocked_ = false;
};

}  // namespace Quorvel
