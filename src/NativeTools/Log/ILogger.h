#pragma once

#include <cstdint>
#include <string_view>

#include "NativeTools/LineInfo.h"
#include "NativeTools/Log/Level.h"

namespace Quorvel::Log {

struct Entry;

/// Stands in an entry for "no object".
inline const void* const NoObject = reinterpret_cast<const void*>(1);

/// Takes log entries from any thread. Loggers are set up before other threads log and are not changed afterwards.
class ILogger {
public:
    /// `Undefined` stands for `Info`.
    explicit ILogger(Level maximumLevel = Level::Undefined);

    /// May rewrite the entry's message.
    virtual void AddEntry(Entry& entry) = 0;
    virtual ~ILogger() = default;

    /// Makes an entry and adds it, whatever its level; an error goes to the thread's `ErrorCapture` instead, if any.
    void AddMessage(Level messageLevel, std::wstring_view text, const LineInfo& location,
                    const void* object = NoObject);
    void AddMessage(Level messageLevel, std::string_view text, const LineInfo& location, const void* object = NoObject);

    bool Passes(Level messageLevel) const { return messageLevel <= level; }

    /// Milliseconds of processor time since the logger was made.
    std::uint32_t GetTicksElapsed() const;

    Level level;

private:
    std::uint32_t startTime_;
};

/// The logger that is current until another is set. It drops what it is given.
ILogger& GetDefaultLogger();

/// The logger that all call sites of this module write to.
ILogger& GetCurrentLogger();

/// The logger is not owned. Null makes the default logger current again.
void SetCurrentLogger(ILogger* logger);

}  // namespace Quorvel::Log
