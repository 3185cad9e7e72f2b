#pragma once

#include <memory>
#include <mutex>

namespace Quorvel::Core {

/// A container that copies of its holder share until one of them writes.
///
/// The mutex guards only the replacement of this holder's reference, never the value: call `Write` once before a
/// parallel loop and let the tasks write disjoint elements.
template <class T>
class Shared_ThreadSafe {
public:
    /// A private value together with the holder's lock.
    struct Locked {
        std::unique_lock<std::mutex> lock;
        T& value;

        T& operator*() const { return value; }
        T* operator->() const { return &value; }
    };

    Shared_ThreadSafe() : value_(std::make_shared<T>()) {}
    Shared_ThreadSafe(const Shared_ThreadSafe& other) : value_(other.value_) {}

    Shared_ThreadSafe& operator=(const Shared_ThreadSafe& other) {
        const std::lock_guard lock(mutex_);
        value_ = other.value_;
        return *this;
    }

    const T& Read() const { return *value_; }

    /// The value, copied first when another holder shares it. Takes no lock once it is private.
    T& Write() { return IsShared() ? *Lock() : *value_; }

    /// As `Write`, and keeps the holder locked for as long as the result lives.
    Locked Lock() {
        std::unique_lock lock(mutex_);
        EnsureUnique(lock);
        return {std::move(lock), *value_};
    }

    /// Replaces a shared value by a private copy; the caller holds a lock on `Mutex()`.
    void EnsureUnique(const std::unique_lock<std::mutex>&) {
        if (IsShared()) value_ = std::make_shared<T>(*value_);
    }

    /// Takes `value` in place of the current one, which is never copied.
    void Replace(T value) {
        const std::lock_guard lock(mutex_);
        if (IsShared()) {
            value_ = std::make_shared<T>(std::move(value));
        } else {
            *value_ = std::move(value);
        }
    }

    /// Empties the value and releases its storage. Other holders keep theirs.
    void Reset() {
        if (!value_->empty()) Replace(T());
    }

    bool IsShared() const { return value_.use_count() > 1; }

    std::mutex& Mutex() const { return mutex_; }

private:
    std::shared_ptr<T> value_;
    mutable std::mutex mutex_;
};

}  // namespace Quorvel::Core
