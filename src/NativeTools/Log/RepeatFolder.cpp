/*
 * Holds back entries equal to the last one and counts them, then reports the count before the next
 * different entry goes out. One mutex guards the kept entry and the count, and stays locked while
 * the target runs, so the target must not log back into this folder.
 */
#include "NativeTools/Log/RepeatFolder.h"

#include <string>
#include <string_view>

namespace Quorvel::Log {
namespace {

std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// File and function are compared as text, since equal names may lie at different addresses.
bool Repeats(const Entry& entry, const Entry& earlier) {
    return entry.level == earlier.level && entry.message == earlier.message &&
           entry.location.line == earlier.location.line && View(entry.location.file) == View(earlier.location.file) &&
           View(entry.location.function) == View(earlier.location.function);
}

}  // namespace

RepeatFolder::RepeatFolder(ILogger& target) : ILogger(target.level), target_(target) {}

RepeatFolder::~RepeatFolder() {
    Flush();
}

void RepeatFolder::AddEntry(Entry& entry) {
    // Asks the target rather than the copied level, so a later change of the target's level
    // counts.
    if (!target_.Passes(entry.level)) return;
    const std::lock_guard lock(mutex_);
    if (last_ && Repeats(entry, *last_)) {
        ++repeats_;
        last_->ticks = entry.ticks;
        last_->thread = entry.thread;
        last_->memory = entry.memory;
        last_->time = entry.time;
        return;
    }
    SayRepeats();
    // Copied before the target sees it, because the target may rewrite the message and the next
    // comparison needs the original.
    last_ = entry;
    target_.AddEntry(entry);
}

void RepeatFolder::Flush() {
    const std::lock_guard lock(mutex_);
    SayRepeats();
    last_.reset();
}

// Call with the mutex held and before `last_` is replaced. Three equal entries in a row leave
// `repeats_` at 2, which gives " (said 2 more times)".
void RepeatFolder::SayRepeats() {
    if (repeats_ == 0) return;
    Entry count = *last_;
    count.message += L" (said " + std::to_wstring(repeats_) + (repeats_ == 1 ? L" more time)" : L" more times)");
    repeats_ = 0;
    target_.AddEntry(count);
}

}  // namespace Quorvel::Log
