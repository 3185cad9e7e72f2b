#pragma once

#include <cstdint>
#include <string>

#include "NativeTools/DateTime.h"
#include "NativeTools/LineInfo.h"
#include "NativeTools/Log/ILogger.h"

namespace Quorvel::Log {

/// A message and the circumstances in which it was logged.
struct Entry {
    Entry() = default;

    /// Takes the thread, the memory figure and the time from the moment of the call.
    Entry(Level entryLevel, std::uint32_t elapsedTicks, const LineInfo& callSite);

    Level level = Level::Undefined;
    std::wstring message;
    std::uint32_t ticks = 0;  ///< Milliseconds of processor time since the logger was made.
    std::uint32_t thread = 0;
    std::uint32_t memory = 0;
    LineInfo location;
    DateTime time;
    const void* object = NoObject;  ///< The object that logs.
};

}  // namespace Quorvel::Log
