#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Profile {

using Microseconds = std::int64_t;

/// Times nested blocks (see `Scope`) by location and caller, and reports them as a table and as a Graphviz graph.
///
/// The thread that opens an outermost block has the profiler until it closes that block; blocks of other threads are
/// left out meanwhile. The controls and reports take no lock and are for times when no other thread records.
class Profiler {
public:
    static constexpr int MaxLocationCount = 100;
    static constexpr int MaxDepth = 1000;

    using LogCallback = std::function<void(const char* line)>;

    struct Statistics {
        void Add(const Statistics& other);

        std::int64_t calls = 0;
        Microseconds inclusive = 0;
        Microseconds exclusive = 0;  ///< Without the blocks inside.
        Microseconds slowest = 0;    ///< The exclusive time of one call, as is `fastest`.
        Microseconds fastest = std::numeric_limits<Microseconds>::max();
    };

    /// The statistics of a location over all its callers.
    struct Location : Statistics {
        std::string fullName;
        std::string shortName;
    };

    /// The callback, if any, receives a line whenever a block opens or closes.
    explicit Profiler(bool enabled = false, LogCallback logCallback = nullptr);

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void SetLogCallback(LogCallback logCallback) { logCallback_ = std::move(logCallback); }

    /// Starts a new measurement with the same locations; refused while a block is open.
    bool Reset();

    /// The index of a new location, or -1 when there is no room. `isFunction` says that the name is a signature.
    int AddLocation(std::string_view name, bool isFunction);

    /// Opens a block at the location of that name. False when it is not recorded, and must then not be ended.
    /// Never throws: a block that finds no memory for its location is left out, as one that finds no room.
    bool BeginBlock(const char* name, bool isFunction) noexcept;

    /// Needs no memory, for a block may end while an out-of-memory error unwinds it. A log line that does not fit the
    /// room kept for it, and finds no memory, is left out.
    void EndBlock() noexcept;

    void AddNamespacePrefixToRemove(std::string_view prefix);
    std::string_view RemoveNamespacesPrefix(std::string_view name) const;

    /// The qualified name in a signature, without the function's template arguments and a registered namespace.
    std::string_view GetShortFunctionName(std::string_view signature) const;

    Location GetTotal(int location) const;

    /// Of all locations but the root.
    std::vector<Location> GetTotals() const;

    /// Of the location with that full or short name; all zero when there is none.
    Location GetTotals(std::string_view name) const;

    Microseconds GetEnabledTime() const;

    /// The time spent inside blocks.
    Microseconds GetProfiledTime() const { return frames_.front().childTime; }

    void LogBeginBlock(const char* name) const;
    void LogEndBlock(const char* name, Microseconds inclusive, Microseconds exclusive) const;

    /// A table with tabs between its columns, and times in milliseconds.
    std::string Dump(bool header = true) const;

    /// In the DOT language; empty when the profiler has not been enabled.
    std::string GetCallGraph() const;

    /// Writes "<prefix>_Results.txt" and "<prefix>_CallGraph.txt" and, where Graphviz's `dot` is at the given path,
    /// "<prefix>_CallGraph.png". Writes nothing when the profiler has not been enabled.
    bool SaveToFiles(const std::string& pathAndFileNamePrefix, const char* pathToDotExe = nullptr) const;

    /// Adds the local date and time to the prefix.
    bool SaveToFilesWithTimestamp(const std::string& pathAndFileNamePrefix, const char* pathToDotExe = nullptr) const;

private:
    using Clock = std::chrono::steady_clock;

    /// An atomic that does not keep the profiler from being copied.
    template <class T>
    struct Atomic : std::atomic<T> {
        Atomic(T value = T()) : std::atomic<T>(value) {}
        Atomic(const Atomic& other) : std::atomic<T>(other.load()) {}
        Atomic& operator=(const Atomic& other) {
            this->store(other.load());
            return *this;
        }
    };

    struct Names {
        std::string full;
        std::string brief;
    };

    /// Text that keeps room for a log line of a block at any depth, in a copy too.
    struct LineBuffer {
        static constexpr std::size_t Capacity = 2 * MaxDepth + 256;
        LineBuffer() { text.reserve(Capacity); }
        LineBuffer(const LineBuffer&) : LineBuffer() {}
        LineBuffer& operator=(const LineBuffer&) { return *this; }
        std::string text;
    };

    struct Frame {
        int location = 0;
        Clock::time_point start;
        Microseconds childTime = 0;
    };

    int GetLocationCount() const { return static_cast<int>(names_.size()); }
    const Statistics& GetCell(int location, int caller) const { return cells_[location * MaxLocationCount + caller]; }
    int FindOrAddLocation(std::string_view name, bool isFunction);
    bool ClaimForThisThread();
    void ReleaseIfIdle();
    /// Hands the callback a line that `write` puts behind the indent of the depth; leaves it out when it cannot be
    /// written.
    template <class Write>
    void WriteLogLine(Write write) const noexcept;
    std::string GetWarnings() const;

    Atomic<bool> enabled_;
    Clock::time_point enablingTime_ = Clock::now();
    Microseconds enabledTime_ = 0;  // Up to `enablingTime_`.

    std::vector<Names> names_;  // By location; the first is the root.
    std::map<std::string, int, std::less<>> locationsByName_;
    std::vector<Statistics> cells_;
    std::vector<Frame> frames_;  // The root, then the open blocks.
    Atomic<std::uint32_t> recordingThread_;

    bool maxDepthReached_ = false;
    bool maxLocationsReached_ = false;
    Atomic<bool> workerThreadsIgnored_;

    std::vector<std::string> namespacePrefixes_;
    LogCallback logCallback_;
    mutable LineBuffer logLine_;
};

/// The profiler that this module's scopes record in.
Profiler& GetProfilerInstance();

/// The profiler is not owned. Null makes the module's own current again, which starts disabled.
void SetProfilerInstance(Profiler* profiler);

}  // namespace Quorvel::Profile
