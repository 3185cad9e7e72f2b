#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "NativeTools/AssertManager.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Testing {

/// Receives all failed checks, from any thread, for as long as it lives.
class AssertionCounter {
public:
    AssertionCounter() : previous_(std::exchange(AssertManager::Instance(), &manager_)) {}
    ~AssertionCounter() { AssertManager::Instance() = previous_; }

    /// The number of failures, repeats included.
    int Count() const { return static_cast<int>(manager_.GetAssertsCount()); }

    /// The texts of the newest distinct failure; empty when there is none.
    std::string LastExpression() const { return LastText(&AssertInfo::expression); }
    std::string LastMessage() const { return LastText(&AssertInfo::message); }

    /// Whether the report of any failure holds the text.
    bool Contains(std::string_view text) const { return log_.Contains(text); }

    void Reset() {
        manager_.ResetAsserts();
        log_.Clear();
    }

private:
    std::string LastText(std::shared_ptr<char[]> AssertInfo::*text) const {
        const AssertInfo* latest = manager_.GetLatestAssert();
        return latest != nullptr && latest->*text ? (latest->*text).get() : "";
    }

    RecordingLogger log_;
    AssertManager manager_{&log_};
    AssertManager* previous_;
};

}  // namespace Quorvel::Testing
