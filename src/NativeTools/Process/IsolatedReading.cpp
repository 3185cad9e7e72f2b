#include "NativeTools/Process/IsolatedReading.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

#include <fmt/format.h>

namespace Quorvel::IsolatedReading {
namespace {

/// A file as it stands: another file at the path, or the same file changed, is read again.
struct FileState {
    Kind kind;
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    int64_t modified;  ///< In nanoseconds: the time that a writer gives the file, and may set back.
    int64_t changed;   ///< And the time at which the file or its status last changed, which none can set.

    auto Tie() const { return std::tie(kind, path, device, inode, size, modified, changed); }
    bool operator<(const FileState& other) const { return Tie() < other.Tie(); }
    bool operator==(const FileState& other) const { return Tie() == other.Tie(); }
};

struct Settings {
    std::mutex mutex;
    std::string program;
    ChildLimits limits;
    std::map<FileState, std::optional<Refusal>> answers;  ///< Each file's answer, once read.
};

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

/// The file at the path as it stands now; nothing when it cannot be looked at or is not a regular file.
std::optional<FileState> LookAt(Kind kind, const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const auto nanoseconds = [](const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileState{kind,
                     path,
                     status.st_dev,
                     status.st_ino,
                     status.st_size,
                     nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim)};
}

const char* GetKindArgument(Kind kind) {
    return kind == Kind::Hdf5Archive ? "archive" : "capture";
}

/// The first line that the reading program wrote, without its end.
std::string GetFirstLine(const std::string& output) {
    return output.substr(0, output.find_first_of("\r\n"));
}

/// Why a file may not be read here; nothing when the reading program read it whole.
std::optional<Refusal> Explain(const ChildOutcome& outcome, const ChildLimits& limits, const std::string& program) {
    if (outcome.kind == ChildOutcome::Exited && outcome.code == ReadWhole) return std::nullopt;
    if (outcome.kind == ChildOutcome::Exited && outcome.code == Refused) {
        const std::string reason = GetFirstLine(outcome.output);
        return Refusal{Refusal::Refused, reason.empty() ? "it cannot be read" : reason};
    }
    if (outcome.kind == ChildOutcome::NotStarted) {
        return Refusal{Refusal::Damaged, fmt::format("it cannot be checked before it is read: the program {} {}",
                                                     program, outcome.Describe(limits))};
    }
    return Refusal{Refusal::Damaged, "it is damaged: the process that read it first " + outcome.Describe(limits)};
}

}  // namespace

void SetReader(const std::string& program, const ChildLimits& limits) {
    Settings& settings = GetSettings();
    const std::lock_guard lock(settings.mutex);
    settings.program = program;
    settings.limits = limits;
    settings.answers.clear();
}

std::pair<std::string, ChildLimits> GetReader() {
    Settings& settings = GetSettings();
    const std::lock_guard lock(settings.mutex);
    return {settings.program, settings.limits};
}

ChildLimits GetLimitsFor(const ChildLimits& base, uint64_t fileSize) {
    // A second, and 16 bytes of memory, for each 10 MB and each byte read.
    const auto extraTime = std::chrono::milliseconds(fileSize / 10'000);
    return {base.time + extraTime, base.memoryBytes + std::min<uint64_t>(fileSize, uint64_t(1) << 40) * 16};
}

std::optional<Refusal> Check(Kind kind, const std::string& path) {
    Settings& settings = GetSettings();
    std::unique_lock lock(settings.mutex);
    if (settings.program.empty()) return std::nullopt;
    const std::optional<FileState> state = LookAt(kind, path);
    if (!state) return std::nullopt;
    if (const auto found = settings.answers.find(*state); found != settings.answers.end()) return found->second;

    const std::string program = settings.program;
    const ChildLimits limits = GetLimitsFor(settings.limits, uint64_t(state->size));
    // Other files are looked up meanwhile; a file read twice at once gets the same answer twice.
    lock.unlock();
    const ChildOutcome outcome = RunChild(program, {GetKindArgument(kind), "--", path}, limits);
    std::optional<Refusal> answer = Explain(outcome, limits, program);
    // What was read first is not what would be read here: the answer holds for neither.
    if (!answer && LookAt(kind, path) != state) return Refusal{Refusal::Damaged, "it changed while it was read first"};
    lock.lock();
    // A program that could not start is asked again next time.
    if (outcome.kind != ChildOutcome::NotStarted && settings.program == program)
        settings.answers.emplace(*state, answer);
    return answer;
}

}  // namespace Quorvel::IsolatedReading
