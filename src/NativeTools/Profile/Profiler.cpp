#include "NativeTools/Profile/Profiler.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "NativeTools/Assert.h"
#include "NativeTools/Platform.h"

namespace Quorvel::Profile {
namespace {

constexpr std::uint32_t NoThread = 0;

std::atomic<Profiler*> currentProfiler = nullptr;

Microseconds GetTimeSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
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
    // The names are copied because the module whose literals they are may be unloaded before the report is made. What
    // may throw comes first, so that a location is either added whole or not at all; the room for it is kept.
    Names names{std::string(name), std::string(isFunction ? GetShortFunctionName(name) : name)};
    names_.reserve(MaxLocationCount);
    locationsByName_.emplace(name, location);
    names_.push_back(std::move(names));
    return location;
}

bool Profiler::BeginBlock(const char* name, bool isFunction) noexcept {
    if (!enabled_ || !ClaimForThisThread()) return false;
    if (frames_.size() == MaxDepth) {
        maxDepthReached_ = true;
        return false;
    }
    int location = -1;
    try {
        // A copy holds what was recorded but not the room kept for more.
        frames_.reserve(MaxDepth);
        location = FindOrAddLocation(name, isFunction);
    } catch (const std::bad_alloc&) {
        // Left out below, as a location that finds no room is.
    }
    if (location < 0) {
        ReleaseIfIdle();
        return false;
    }
    LogBeginBlock(names_[location].brief.c_str());
    frames_.push_back({location, Clock::now(), 0});
    return true;
}

void Profiler::EndBlock() noexcept {
    if (frames_.size() == 1) {
        // Only a caller that ends more blocks than it began gets here; the report must not throw either.
        try {
            QV_FAIL("frames_.size() > 1");
        } catch (...) {
        }
        return;
    }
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

template <class Write>
void Profiler::WriteLogLine(Write write) const noexcept {
    if (!logCallback_) return;
    // The line is written into the room kept for it, which needs no memory while it fits. A line that needs more when
    // there is none, or a callback that throws, is left out: the block goes on or ends all the same.
    try {
        std::string& line = logLine_.text;
        line.clear();
        write(fmt::format_to(std::back_inserter(line), "{:{}}", "", 2 * (frames_.size() - 1)));
        logCallback_(line.c_str());
        line.clear();
    } catch (...) {
    }
}

void Profiler::LogBeginBlock(const char* name) const {
    WriteLogLine([&](auto out) { fmt::format_to(out, ">>> {}\n", name); });
}

void Profiler::LogEndBlock(const char* name, Microseconds inclusive, Microseconds exclusive) const {
    // Times in milliseconds with two decimals.
    WriteLogLine([&](auto out) {
        fmt::format_to(out, "<<< {}: {}.{:02} / {}.{:02}\n", name, exclusive / 1000, exclusive % 1000 / 10,
                       inclusive / 1000, inclusive % 1000 / 10);
    });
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
