/*
 * Stores log messages under a lock, converted to UTF-8 as they arrive, and lets a capture take the
 * place of the current logger until it is destroyed.
 */
#include "Support/Foundation/LogCapture.h"

#include <algorithm>

#include "NativeTools/AssertManager.h"
#include "NativeTools/Log/Entry.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Testing {

void RecordingLogger::AddEntry(Log::Entry& entry) {
    const std::lock_guard lock(mutex_);
    if (Passes(entry.level)) messages_.emplace_back(entry.level, ToUtf8(entry.message));
}

std::vector<std::string> RecordingLogger::Messages(Log::Level only) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> selected;
    for (const auto& [messageLevel, text] : messages_) {
        if (only == Log::Level::Undefined || messageLevel == only) selected.push_back(text);
    }
    return selected;
}

bool RecordingLogger::Contains(std::string_view text, Log::Level only) const {
    // Takes no lock here, because `Messages` does and the mutex is not recursive. The search runs
    // on the copy it returns.
    return std::ranges::any_of(Messages(only),
                               [&](const std::string& message) { return message.find(text) != text.npos; });
}

void RecordingLogger::Clear() {
    const std::lock_guard lock(mutex_);
    messages_.clear();
}

LogCapture::LogCapture(Log::Level maximumLevel) : RecordingLogger(maximumLevel), previous_(Log::GetCurrentLogger()) {
    // The default manager keeps the logger that is current when it is first used, which must not be this one.
    AssertManager::Instance();
    Log::SetCurrentLogger(this);
}

LogCapture::~LogCapture() {
    // Puts back the logger found at construction, so nested captures must end in reverse order.
    Log::SetCurrentLogger(&previous_);
}

}  // namespace Quorvel::Testing
