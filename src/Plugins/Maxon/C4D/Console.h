#pragma once

#include "Platform/Host/Values/String.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Prints one line on the host's console, behind "--- Plumara: " and cut to 1023 bytes. Any thread may call it.
[[gnu::format(printf, 1, 2)]] void PlPrintf(const char* format, ...);

/// Prints a text as it is.
void PlPrintf(const String& text);

/// Prints like `PlPrintf` when the condition is false.
[[gnu::format(printf, 2, 3)]] void PlAssert(bool condition, const char* format, ...);

// These print nothing. They mark a diagnostic line that is switched off.
inline void PlPrintf() {}
[[gnu::format(printf, 1, 2)]] inline void PlPrintfNull(const char*, ...) {}
inline void PlPrintfNull(const String&) {}

}  // namespace Quorvel::Plugins::Maxon::C4D
