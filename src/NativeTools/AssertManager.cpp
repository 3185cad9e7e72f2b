/*
 * Turns failed checks into a short table of distinct failures and a limited number of reports. The
 * free `AddAssert` copies the texts into a record; the member of that name then counts it, merges
 * it with an equal one in the table and reports it, all under one lock. The default manager and
 * logger are made on first use, so a check may fail while other statics are still being
 * initialised.
 */
#include "NativeTools/AssertManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "NativeTools/Log/Logger.h"
#include "NativeTools/Log/TemplateFormatter.h"
#include "NativeTools/Log/Writers.h"
#include "NativeTools/Platform.h"

namespace Quorvel {
namespace {

std::string_view View(const std::shared_ptr<char[]>& text) {
    return text ? text.get() : "";
}

std::shared_ptr<char[]> CopyUnlessEmpty(const char* text) {
    return text != nullptr && *text != '\0' ? ToZstring(text) : nullptr;
}

// A third failure of `a < b` with the message `low` gives "Assert failed (3): a < b, low"; a
// missing part takes its separator with it.
std::string Describe(const AssertInfo& record) {
    std::string text = record.count > 1 ? fmt::format("Assert failed ({})", record.count) : "Assert failed";
    const char* separator = ": ";
    for (const std::string_view part : {View(record.expression), View(record.message)}) {
        if (part.empty()) continue;
        text.append(separator).append(part);
        separator = ", ";
    }
    return text;
}

Log::ILogger& ChooseLogger() {
    Log::ILogger& current = Log::GetCurrentLogger();
    return &current == &Log::GetDefaultLogger() ? AssertManager::DefaultLogger() : current;
}

}  // namespace

std::shared_ptr<char[]> ToZstring(std::string_view text) {
    // The parentheses zero the array, so the extra element is the terminator and `text` need not
    // have one.
    std::shared_ptr<char[]> copy(new char[text.size() + 1]());
    text.copy(copy.get(), text.size());
    return copy;
}

// The count is left out, so a repeat matches its record. A check whose formatted message varies
// gets a record for each text.
bool AssertInfo::operator==(const AssertInfo& other) const {
    return location.file == other.location.file && location.line == other.location.line &&
           View(expression) == View(other.expression) && View(message) == View(other.message);
}

AssertManager::AssertManager(Log::ILogger* logger, Callback failureCallback)
    : callback(failureCallback), logger_(logger != nullptr ? logger : &ChooseLogger()) {}

AssertManager*& AssertManager::Instance() {
    static AssertManager* instance = &DefaultManager();
    return instance;
}

AssertManager& AssertManager::DefaultManager() {
    static AssertManager manager(nullptr, &DefaultCallback);
    return manager;
}

Log::ILogger& AssertManager::DefaultLogger() {
    static Log::Logger logger = Log::Logger(Log::Level::Info)
                                    .AddWriter<Log::SystemDebugWriter>()
                                    .AddModifier<Log::TemplateFormatter>("[fileline]error: {message}");
    return logger;
}

void AssertManager::DefaultCallback(const AssertInfo&, const char*) {}

void AssertManager::AddAssert(const AssertInfo& info) {
    const std::lock_guard lock(mutex_);
    ++totalCount_;
    // A copy, since the callback in `Report` may fail a check on this thread, pass the recursive
    // lock and shift the table under a reference.
    const AssertInfo record = Remember(info);
    if (record.count <= MaxReportCount) Report(record);
}

const AssertInfo* AssertManager::GetLatestAssert() const {
    const std::uint32_t count = recordCount_;
    return count > 0 ? &records_[count - 1] : nullptr;
}

void AssertManager::ResetAsserts() {
    const std::lock_guard lock(mutex_);
    totalCount_ = 0;
    // The old records stay in the array but are no longer searched, so a known failure starts
    // again from one.
    recordCount_ = 0;
}

const AssertInfo& AssertManager::Remember(const AssertInfo& info) {
    const auto end = records_.begin() + recordCount_;
    if (const auto known = std::find(records_.begin(), end, info); known != end) {
        if (known->count < std::numeric_limits<int>::max()) ++known->count;
        return *known;
    }
    if (recordCount_ < RecordCapacity) {
        ++recordCount_;
    } else {
        // Drops the oldest record; if that check fails again, it is reported as a first failure.
        std::shift_left(records_.begin(), records_.end(), 1);
    }
    return records_[recordCount_ - 1] = info;
}

void AssertManager::Report(const AssertInfo& record) {
    const bool isFirst = record.count == 1;
    const std::string text = Describe(record);
    // The level silences the message alone: the callback and the debugger break do not depend on
    // it.
    if (logger_->Passes(Log::Level::Error)) {
        const std::string trace = isFirst ? PrintCallStack(StackTraceDepth) : std::string();
        const std::string heading(StackTraceHeading);
        logger_->AddMessage(Log::Level::Error, trace.empty() ? text : text + "\n" + heading + "\n" + trace,
                            record.location);
    }
    if (callback != nullptr && GetCurrentThreadId() == GetMainThreadId()) callback(record, text.c_str());
    if (isFirst) BreakIfDebugger();
}

void AddAssert(AssertManager* manager, const LineInfo& location, const char* expression, const char* message) {
    if (manager != nullptr) manager->AddAssert({location, 1, CopyUnlessEmpty(expression), CopyUnlessEmpty(message)});
}

}  // namespace Quorvel
