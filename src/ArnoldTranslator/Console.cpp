/*
 * Formats a message into a fixed buffer, which bounds its length, and passes it to the host.
 */
#include "ArnoldTranslator/Console.h"

#include "Platform/Host/Application/Console.h"

#include <cstdarg>
#include <cstdio>

void GePrintF(const char* format, ...) {
    char text[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    GePrint(text);
}
