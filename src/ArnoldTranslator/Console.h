#pragma once

/// Prints a line on the host's console, cut to 1023 bytes.
[[gnu::format(printf, 1, 2)]] void GePrintF(const char* format, ...);
