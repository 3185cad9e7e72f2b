#pragma once

#include <mutex>
#include <optional>

#include "NativeTools/Log/Entry.h"
#include "NativeTools/Log/ILogger.h"

namespace Quorvel::Log {

/// Hands entries on to a logger, which must outlive it, saying an entry that repeats the one before once: how many
/// more times it came is said, as the entry with " (said N more times)" behind it, when another entry comes, on
/// `Flush`, or when the folder goes. An entry repeats another when its level, text and place in the code are the same.
class RepeatFolder : public ILogger {
public:
    explicit RepeatFolder(ILogger& target);
    ~RepeatFolder() override;

    /// Entries that the target would drop neither reach it nor end a run of repeats.
    void AddEntry(Entry& entry) override;

    /// Says how many times the last entry came again, if it did; the next entry is handed on whatever it is.
    void Flush();

private:
    void SayRepeats();

    ILogger& target_;
    std::mutex mutex_;
    /// The last entry handed on, as it was logged, with the time of its latest repeat; and how often it came again.
    std::optional<Entry> last_;
    int repeats_ = 0;
};

}  // namespace Quorvel::Log
