/*
 * Collects formatted messages from any thread into one shared list, guarded by one mutex, until
 * TakeMessages empties it. The three variadic functions differ in the severity they hand to Log.
 */
#include "Platform/Arnold/Renderer/Messages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

using Arnold::Message;

namespace {

constexpr std::size_t LineCapacity = 1024;

std::mutex mutex;
std::vector<Message> messages;

void Log(Message::Severity severity, const char* format, std::va_list arguments) {
    char text[LineCapacity] = {};
    // Text beyond 1023 characters is cut to leave room for the terminator. Formatting into a local
    // buffer keeps this work outside the lock.
    std::vsnprintf(text, sizeof text, format, arguments);

    const std::lock_guard lock(mutex);
    // Messages logged as a, a, b, a become three entries with counts 2, 1 and 1.
    if (!messages.empty() && messages.back().severity == severity && messages.back().text == text)
        ++messages.back().count;
    else
        messages.push_back({severity, text});
}

}  // namespace

void AiMsgInfo(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Log(Message::Info, format, arguments);
    va_end(arguments);
}

void AiMsgError(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Log(Message::Error, format, arguments);
    va_end(arguments);
}

void AiMsgFatal(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Log(Message::Fatal, format, arguments);
    va_end(arguments);
}

std::vector<Message> Arnold::TakeMessages() {
    const std::lock_guard lock(mutex);
    return std::exchange(messages, {});
}
