#pragma once

#include <map>
#include <mutex>
#include <thread>

namespace Quorvel {

/// One value for each thread. Unlike `thread_local` values these end with the holder, so a module that has one can be
/// unloaded while the host's threads live on.
template <class T>
class ThreadLocal {
public:
    /// The calling thread's value, made on first use. The reference is valid as long as the holder lives.
    T& Get() {
        const std::lock_guard lock(mutex_);
        return values_[std::this_thread::get_id()];
    }

private:
    std::map<std::thread::id, T> values_;
    std::mutex mutex_;
};

}  // namespace Quorvel
