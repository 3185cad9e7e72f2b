/*
 * Turns a logged text into an `Entry` for the virtual `AddEntry`, unless the thread's
 * `ErrorCapture` takes it first, and holds the pointer to the module's current logger. The level
 * is not tested here, so each `AddEntry` must do that itself.
 */
#include "NativeTools/Log/ILogger.h"

#include <atomic>

#include "NativeTools/Log/ErrorCapture.h"
#include "NativeTools/Log/Logger.h"
#include "NativeTools/Log/TemplateFormatter.h"
#include "NativeTools/Platform.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Log {
namespace {
// Null means that the default logger is in use.
std::atomic<ILogger*> currentLogger = nullptr;
}  // namespace

ILogger::ILogger(Level maximumLevel)
    : level(maximumLevel > Level::Undefined ? maximumLevel : Level::Info), startTime_(GetMilliseconds()) {}

void ILogger::AddMessage(Level messageLevel, std::wstring_view text, const LineInfo& location, const void* object) {
    // A captured error returns before an entry is made, so no logger, writer or counter sees it.
    if (ErrorCapture* capture = ErrorCapture::GetCurrent(); capture && messageLevel == Level::Error)
        return capture->Add(text);
    Entry entry(messageLevel, GetTicksElapsed(), location);
    entry.message = text;
    entry.object = object;
    AddEntry(entry);
}

void ILogger::AddMessage(Level messageLevel, std::string_view text, const LineInfo& location, const void* object) {
    AddMessage(messageLevel, ToWideChar(text), location, object);
}

std::uint32_t ILogger::GetTicksElapsed() const {
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    return GetMilliseconds() - startTime_;
}

ILogger& GetDefaultLogger() {
    // `AddModifier` returns a reference, so the static is a copy that shares the modifier. It has
    // no writers.
    static Logger logger = Logger(Level::Info).AddModifier<TemplateFormatter>("[{level:{0}}] {message}");
    return logger;
}

ILogger& GetCurrentLogger() {
    ILogger* logger = currentLogger.load(std::memory_order_acquire);
    return logger != nullptr ? *logger : GetDefaultLogger();
}

void SetCurrentLogger(ILogger* logger) {
    // Release pairs with the acquire in `GetCurrentLogger`, so a thread that sees the pointer also
    // sees the logger's finished setup.
    currentLogger.store(logger, std::memory_order_release);
}

}  // namespace Quorvel::Log
