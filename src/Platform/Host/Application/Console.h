#pragma once

#include <functional>
#include <vector>

#include "Platform/Host/Values/String.h"

/// Prints one line on the console. Any thread may call it.
void GePrint(const String& line);

/// Replaces the text of the status bar. Any thread may call it.
void StatusSetText(const String& text);

namespace Host {

/// The lines that were printed since the last call.
std::vector<std::string> TakeConsoleLines();

/// Sends all later lines to `sink`, one at a time, instead of keeping them. An empty function undoes that.
void SetConsoleSink(std::function<void(const std::string& line)> sink);

String GetStatusText();

/// Drops the lines, the sink and the status text.
void ResetConsole();

}  // namespace Host
