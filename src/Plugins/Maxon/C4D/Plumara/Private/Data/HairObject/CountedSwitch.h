#pragma once

#include <atomic>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A switch that keeps count, over all the switches of its `Tag`, of those that are on, so that whether any is on is
/// known without a search. A copy starts as the switch that it copies, and a switch that goes is off.
template <class Tag>
class CountedSwitch {
public:
    CountedSwitch() = default;
    CountedSwitch(const CountedSwitch& other) { Set(other.isOn_); }
    CountedSwitch& operator=(const CountedSwitch& other) {
        Set(other.isOn_);
        return *this;
    }
    ~CountedSwitch() { Set(false); }

    void Set(bool on) {
        if (on == isOn_) return;
        isOn_ = on;
        onCount_.fetch_add(on ? 1 : -1, std::memory_order_relaxed);
    }
    bool IsOn() const { return isOn_; }
    static bool IsAnyOn() { return onCount_.load(std::memory_order_relaxed) > 0; }

private:
    static inline std::atomic<int> onCount_{0};
    bool isOn_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
