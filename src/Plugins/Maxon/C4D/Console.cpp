#include "Plugins/Maxon/C4D/Console.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/Host/Application/Console.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

constexpr std::string_view Prefix = "--- Plumara: ";
constexpr std::size_t LineCapacity = 1024;

void PrintLine(const char* format, std::va_list arguments) {
    if (!format) return;
    char line[LineCapacity] = {};
    Prefix.copy(line, Prefix.size());
    if (std::vsnprintf(line + Prefix.size(), LineCapacity - Prefix.size(), format, arguments) < 0) GePrint("Stop");
    line[LineCapacity - 1] = '\0';
    GePrint(line);
}

}  // namespace

void PlPrintf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    PrintLine(format, arguments);
    va_end(arguments);
}

void PlPrintf(const String& text) {
    GePrint(text);
}

void PlAssert(bool condition, const char* format, ...) {
    if (condition) return;
    std::va_list arguments;
    va_start(arguments, format);
    PrintLine(format, arguments);
    va_end(arguments);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
