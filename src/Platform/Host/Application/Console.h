#pragma once

#include <functional>
#include <vector>

#include "Platform/Host/Values/String.h"

/// Prints one line on the console. Any thread may call it. A line that repeats the one before is counted instead, and
/// the count is said once another line comes, or the console is flushed.
void GePrint(const String& line);

/// Replaces the text of the status bar. Any thread may call it.
void StatusSetText(const String& text);

namespace Host {

/// The lines that were printed since the last call.
std::vector<std::string> TakeConsoleLines();

/// Whether the last line printed, since the console was last flushed, is `text` or ends with it after a colon, as a
/// log line that said it does.
bool HasJustSaid(const std::string& text);

/// Says how often the last line has come again, if it has; the next line is printed whatever it is.
void FlushConsole();

/// Sends all later lines to `sink`, one at a time, instead of keeping them. An empty function undoes that.
void SetConsoleSink(std::function<void(const std::string& line)> sink);

String GetStatusText();

/// Drops the lines, the sink and the status text.
void ResetConsole();

}  // namespace Host
