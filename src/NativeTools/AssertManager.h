#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "NativeTools/LineInfo.h"
#include "NativeTools/Log/ILogger.h"

namespace Quorvel {

/// A shared, NUL-terminated copy of a text.
std::shared_ptr<char[]> ToZstring(std::string_view text);

/// One failed check.
struct AssertInfo {
    /// Compares the address of the file name, the line and both texts.
    bool operator==(const AssertInfo& other) const;

    LineInfo location;
    int count = 1;                       ///< How often it has failed.
    std::shared_ptr<char[]> expression;  ///< Null when there is none.
    std::shared_ptr<char[]> message;     ///< Null when there is none.
};

/// Remembers and reports failed checks, from any thread.
class AssertManager {
public:
    /// Receives a failure and the text that was logged for it, less the stack trace.
    using Callback = void (*)(const AssertInfo& record, const char* text);

    /// Without a logger it takes the current one for good, or `DefaultLogger` while none has been set.
    explicit AssertManager(Log::ILogger* logger = nullptr, Callback failureCallback = nullptr);

    /// The manager that all checks of this module report to; assign to it to replace it.
    static AssertManager*& Instance();
    static AssertManager& DefaultManager();
    static Log::ILogger& DefaultLogger();
    static void DefaultCallback(const AssertInfo& record, const char* text);

    /// Counts a failure and, unless it has been reported nine times already, logs it.
    void AddAssert(const AssertInfo& info);

    /// The number of failures since the last reset, repeats included.
    std::uint32_t GetAssertsCount() const { return totalCount_; }

    /// The newest distinct failure, or null. The next failure may overwrite it.
    const AssertInfo* GetLatestAssert() const;

    void ResetAsserts();

    /// Called for each logged failure of the main thread; may be null.
    Callback callback;

    /// The line after a failure's text that starts the stack trace logged with its first report.
    static constexpr std::string_view StackTraceHeading = "Stack trace:";

private:
    static constexpr std::uint32_t RecordCapacity = 10;
    static constexpr int MaxReportCount = 9;
    static constexpr unsigned StackTraceDepth = 40;

    const AssertInfo& Remember(const AssertInfo& info);
    void Report(const AssertInfo& record);

    Log::ILogger* logger_;
    std::array<AssertInfo, RecordCapacity> records_;  // Oldest first.
    std::atomic<std::uint32_t> totalCount_ = 0;
    std::atomic<std::uint32_t> recordCount_ = 0;
    std::recursive_mutex mutex_;  // A callback that shows a dialog lets the host run code that may fail a check too.
};

/// Reports a failure to a manager. The manager and both texts may be null.
void AddAssert(AssertManager* manager, const LineInfo& location, const char* expression, const char* message);

}  // namespace Quorvel
