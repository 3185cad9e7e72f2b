#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvel::Testing {

/// The most that a loader may ask for in one allocation. A larger request is refused and recorded, and fails the case.
inline constexpr std::size_t AllocationLimit = std::size_t(384) << 20;

/// Watches one case at a time: it ends the process, naming the case, when the case outlives its time limit or the
/// process crashes, and it records the allocations that went beyond `AllocationLimit`.
class CaseGuard {
public:
    explicit CaseGuard(std::chrono::milliseconds timeLimit);
    ~CaseGuard();
    CaseGuard(const CaseGuard&) = delete;
    CaseGuard& operator=(const CaseGuard&) = delete;

    /// Starts the clock of a case.
    void Begin(const std::string& label);

    /// Stops it, and gives the largest allocation that was refused since `Begin`, or 0.
    std::size_t End();

private:
    void Watch();

    const std::chrono::milliseconds timeLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point deadline_;
    bool isRunning_ = false;
    bool isStopping_ = false;
    std::thread watchdog_;
};

}  // namespace Quorvel::Testing
