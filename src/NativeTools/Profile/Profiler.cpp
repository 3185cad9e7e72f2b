#include "NativeTools/Profile/Profiler.h"

#include <algorithm>

#include "NativeTools/Assert.h"
#include "NativeTools/Platform.h"

namespace Quorvel::Profile {
namespace {

constexpr std::uint32_t NoThread = 0;

std::atomic<Profiler*> currentProfiler = nullptr;

Microseconds GetTimeSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

std::string FormatBlockTime(Microseconds time) {
    return fmt::format("{}.{:02}", time / 1000, time % 1000 / 10);
}

/// The position of the last `wanted` character outside template brackets; an outermost "<" counts as outside.
std::size_t FindLastOutsideBrackets(std::string_view text, char wanted) {
    int depth = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '>') ++depth;
        if (text[i] == '<' && depth > 0) --depth;
        if (text[i] == wanted && depth == 0) return i;
    }
    return text.npos;
}

}  // namespace

void Profiler::Statistics::Add(const Statistics& other) {
    calls += other.calls;
    inclusive += other.inclusive;
    exclusive += other.exclusive;
    slowest = std::max(slowest, other.slowest);
    fastest = std::min(fastest, other.fastest);
}

Profiler::Profiler(bool enabled, LogCallback logCallback)
    : enabled_(enabled), cells_(MaxLocationCount * MaxLocationCount), frames_(1), logCallback_(std::move(logCallback)) {
    names_.reserve(MaxLocationCount);
    frames_.reserve(MaxDepth);
    names_.push_back({"Start", "Start"});
}

void Profiler::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabledTime_ = GetEnabledTime();
    enablingTime_ = Clock::now();
    enabled_ = enabled;
}

bool Profiler::Reset() {
    if (recordingThread_ != NoThread) return false;
    std::ranges::fill(cells_, Statistics());
    frames_.front().childTime = 0;
    enabledTime_ = 0;
    enablingTime_ = Clock::now();
    maxDepthReached_ = maxLocationsReached_ = false;
    workerThreadsIgnored_ = false;
    return true;
}

int Profiler::AddLocation(std::string_view name, bool isFunction) {
    const int location = GetLocationCount();
    if (location == MaxLocationCount) {
        maxLocationsReached_ = true;
        return -1;
    }
    // The names are copied because the module whose literals they are may be unloaded before the report is made.
    names_.push_back({std::string(name), std::string(isFunction ? GetShortFunctionName(name) : name)});
    locationsByName_.emplace(name, location);
    return location;
}

bool Profiler::BeginBlock(const char* name, bool isFunction) {
    if (!enabled_ || !ClaimForThisThread()) return false;
    if (frames_.size() == MaxDepth) {
        maxDepthReached_ = true;
        return false;
    }
    const int location = FindOrAddLocation(name, isFunction);
    if (location < 0) {
        ReleaseIfIdle();
        return false;
    }
    LogBeginBlock(names_[location].brief.c_str());
    frames_.push_back({location, Clock::now(), 0});
    return true;
}

void Profiler::EndBlock() {
    if (!QV_VERIFY(frames_.size() > 1)) return;
    const Frame frame = frames_.back();
    frames_.pop_back();
    const Microseconds inclusive = GetTimeSince(frame.start);
    const Microseconds exclusive = inclusive - frame.childTime;
    Frame& caller = frames_.back();
    caller.childTime += inclusive;
    cells_[frame.location * MaxLocationCount + caller.location].Add({1, inclusive, exclusive, exclusive, exclusive});
    LogEndBlock(names_[frame.location].brief.c_str(), inclusive, exclusive);
    ReleaseIfIdle();
}

int Profiler::FindOrAddLocation(std::string_view name, bool isFunction) {
    const auto found = locationsByName_.find(name);
    return found != locationsByName_.end() ? found->second : AddLocation(name, isFunction);
}

bool Profiler::ClaimForThisThread() {
    const std::uint32_t thread = GetCurrentThreadId();
    std::uint32_t owner = NoThread;
    if (recordingThread_.compare_exchange_strong(owner, thread) || owner == thread) return true;
    workerThreadsIgnored_ = true;
    return false;
}

void Profiler::ReleaseIfIdle() {
    if (frames_.size() == 1) recordingThread_ = NoThread;
}

void Profiler::AddNamespacePrefixToRemove(std::string_view prefix) {
    namespacePrefixes_.push_back(std::string(prefix) + "::");
}

std::string_view Profiler::RemoveNamespacesPrefix(std::string_view name) const {
    for (const std::string& prefix : namespacePrefixes_) {
        if (name.starts_with(prefix)) return name.substr(prefix.size());
    }
    return name;
}

std::string_view Profiler::GetShortFunctionName(std::string_view signature) const {
    const std::size_t parameters = signature.find('(');
    if (parameters == signature.npos) return signature;
    std::string_view name = signature.substr(0, parameters);
    if (name.ends_with('>')) name = name.substr(0, FindLastOutsideBrackets(name, '<'));
    if (const std::size_t blank = FindLastOutsideBrackets(name, ' '); blank != name.npos) name.remove_prefix(blank + 1);
    return RemoveNamespacesPrefix(name);
}

Profiler::Location Profiler::GetTotal(int location) const {
    QV_REQUIRE_RANGE(0 <= location && location < GetLocationCount());
    Location total{{}, names_[location].full, names_[location].brief};
    for (int caller = 0; caller < GetLocationCount(); ++caller) total.Add(GetCell(location, caller));
    return total;
}

std::vector<Profiler::Location> Profiler::GetTotals() const {
    std::vector<Location> totals;
    for (int location = 1; location < GetLocationCount(); ++location) totals.push_back(GetTotal(location));
    return totals;
}

Profiler::Location Profiler::GetTotals(std::string_view name) const {
    for (int location = 1; location < GetLocationCount(); ++location) {
        if (names_[location].full == name || names_[location].brief == name) return GetTotal(location);
    }
    return {{.fastest = 0}, {}, {}};
}

Microseconds Profiler::GetEnabledTime() const {
    return enabledTime_ + (enabled_ ? GetTimeSince(enablingTime_) : 0);
}

void Profiler::LogBeginBlock(const char* name) const {
    if (logCallback_) WriteLogLine(fmt::format(">>> {}", name));
}

void Profiler::LogEndBlock(const char* name, Microseconds inclusive, Microseconds exclusive) const {
    if (!logCallback_) return;
    WriteLogLine(fmt::format("<<< {}: {} / {}", name, FormatBlockTime(exclusive), FormatBlockTime(inclusive)));
}

void Profiler::WriteLogLine(std::string_view text) const {
    logCallback_(fmt::format("{:{}}{}\n", "", 2 * (frames_.size() - 1), text).c_str());
}

Profiler& GetProfilerInstance() {
    if (Profiler* profiler = currentProfiler.load(std::memory_order_acquire)) return *profiler;
    static Profiler defaultProfiler;
    return defaultProfiler;
}

void SetProfilerInstance(Profiler* profiler) {
    currentProfiler.store(profiler, std::memory_order_release);
}

}  // namespace Quorvel::Profile
