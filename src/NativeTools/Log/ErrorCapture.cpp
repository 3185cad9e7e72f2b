#include "NativeTools/Log/ErrorCapture.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "NativeTools/AssertManager.h"
#include "NativeTools/Format.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Log {
namespace {

/// Past this many different messages, only their number is kept: a loop over strands may say one for each.
constexpr std::size_t KeptMessages = 3;

thread_local ErrorCapture* currentCapture = nullptr;

/// A message as one line of a failure: its lines joined by spaces, without the stack trace that an assertion carries.
std::string JoinLines(std::string_view message) {
    std::string text;
    while (!message.empty()) {
        const std::size_t end = std::min(message.find('\n'), message.size());
        std::string_view line = message.substr(0, end);
        message.remove_prefix(std::min(end + 1, message.size()));
        while (!line.empty() && (line.front() == ' ' || line.front() == '\r')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        if (line == AssertManager::StackTraceHeading) break;
        if (line.empty()) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

}  // namespace

ErrorCapture::ErrorCapture() : outer_(Exchange(this)) {}

ErrorCapture::~ErrorCapture() {
    Exchange(outer_);
}

ErrorCapture* ErrorCapture::GetCurrent() {
    return currentCapture;
}

ErrorCapture* ErrorCapture::Exchange(ErrorCapture* capture) {
    return std::exchange(currentCapture, capture);
}

void ErrorCapture::Add(std::wstring_view message) {
    std::string line = JoinLines(ToUtf8(message));
    const std::lock_guard lock(mutex_);
    if (std::ranges::find(messages_, line) != messages_.end()) return;
    if (messages_.size() < KeptMessages) {
        messages_.push_back(std::move(line));
    } else {
        ++leftOut_;
    }
}

bool ErrorCapture::IsEmpty() const {
    const std::lock_guard lock(mutex_);
    return messages_.empty();
}

std::string ErrorCapture::Describe() const {
    return Describe({});
}

std::string ErrorCapture::Describe(const std::string& failure) const {
    const std::lock_guard lock(mutex_);
    std::string text = failure;
    for (const std::string& message : messages_) {
        if (!failure.empty() && failure.find(message) != std::string::npos) continue;
        // After a sentence the cause is the next; after a phrase it follows a colon.
        const char* separator = text.empty() ? "" : text != failure ? "; " : text.ends_with('.') ? " " : ": ";
        text += separator + message;
    }
    if (leftOut_ > 0) text += Format(" (and {} more error{})", leftOut_, leftOut_ == 1 ? "" : "s");
    return text;
}

}  // namespace Quorvel::Log
