/*
 * Stamps a new entry on the logging thread itself; `message` and `object` keep their defaults
 * until `ILogger::AddMessage` fills them.
 */
#include "NativeTools/Log/Entry.h"

#include "NativeTools/Platform.h"

namespace Quorvel::Log {

Entry::Entry(Level entryLevel, std::uint32_t elapsedTicks, const LineInfo& callSite)
    : level(entryLevel),
      ticks(elapsedTicks),
      thread(GetCurrentThreadId()),
      memory(GetMemoryUsage()),
      location(callSite),
      time(DateTime::LocalNow()) {}

}  // namespace Quorvel::Log
