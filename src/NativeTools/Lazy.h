#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Quorvel {

/// A value that the first thread to ask for it builds. Readers of a built value take no lock.
/// It serves as a cache of its owner's data, so a copy starts empty.
template <class T>
class Lazy {
public:
    Lazy() = default;
    Lazy(const Lazy&) {}

    Lazy& operator=(const Lazy&) {
        Reset();
        return *this;
    }

    /// The value; when there is none yet, `factory(std::unique_ptr<T>& slot)` must store it.
    /// If the factory throws, the next call tries again.
    template <class Factory>
    T& GetValue(Factory&& factory) const {
        if (!HasValue()) [[unlikely]] {
            const std::lock_guard lock(mutex_);
            if (!present_.load(std::memory_order_relaxed)) {
                factory(value_);
                present_.store(true, std::memory_order_release);
            }
        }
        return *value_;
    }

    /// The value, default-constructed when there is none yet.
    T& GetValue() const {
        return GetValue([](std::unique_ptr<T>& slot) { slot = std::make_unique<T>(); });
    }

    bool HasValue() const { return present_.load(std::memory_order_acquire); }

    /// Drops the value, which no other thread may be using. Costs one flag test when there is none.
    void Reset() {
        if (!HasValue()) return;
        const std::lock_guard lock(mutex_);
        present_.store(false, std::memory_order_relaxed);
        value_.reset();
    }

private:
    mutable std::atomic<bool> present_ = false;
    mutable std::unique_ptr<T> value_;
    mutable std::mutex mutex_;
};

}  // namespace Quorvel
