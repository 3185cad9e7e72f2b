#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "NativeTools/Log/ILogger.h"

namespace Quorvel::Testing {

/// A logger that keeps the bare messages it is given, from any thread, as UTF-8.
class RecordingLogger : public Log::ILogger {
public:
    explicit RecordingLogger(Log::Level maximumLevel = Log::Level::Debug) : ILogger(maximumLevel) {}

    void AddEntry(Log::Entry& entry) override;

    /// The messages of one level in the order they came; `Undefined` selects all levels.
    std::vector<std::string> Messages(Log::Level only = Log::Level::Undefined) const;
    std::vector<std::string> Errors() const { return Messages(Log::Level::Error); }
    std::vector<std::string> Warnings() const { return Messages(Log::Level::Warning); }

    /// Whether any message holds the text.
    bool Contains(std::string_view text, Log::Level only = Log::Level::Undefined) const;

    void Clear();

private:
    std::vector<std::pair<Log::Level, std::string>> messages_;
    mutable std::mutex mutex_;
};

/// The current logger for as long as it lives. Failed checks do not reach it: see `AssertionCounter`.
class LogCapture : public RecordingLogger {
public:
    explicit LogCapture(Log::Level maximumLevel = Log::Level::Debug);
    ~LogCapture() override;

private:
    Log::ILogger& previous_;
};

}  // namespace Quorvel::Testing
