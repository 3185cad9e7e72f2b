#pragma once

#include "NativeTools/Log/Entry.h"
#include "NativeTools/Platform.h"

namespace Quorvel::Log {

/// Hands entries to a managed host. The texts are made by `CopyStringToClr`, so they are null on this platform.
class ClrLogger : public ILogger {
public:
    struct FlatEntry {
        Level level;
        const wchar_t* message;
        std::uint32_t ticks;
        std::uint32_t thread;
        const char* file;
        const char* function;
        int line;
    };

    using Callback = void (*)(const FlatEntry& entry);

    ClrLogger(Level maximumLevel, Callback callback) : ILogger(maximumLevel), callback_(callback) {}

    void AddEntry(Entry& entry) override {
        if (callback_ == nullptr || !Passes(entry.level)) return;
        const auto copy = [](const char* text) { return text != nullptr ? CopyStringToClr(text) : nullptr; };
        callback_({entry.level, CopyStringToClr(entry.message), entry.ticks, entry.thread, copy(entry.location.file),
                   copy(entry.location.function), entry.location.line});
    }

private:
    Callback callback_;
};

}  // namespace Quorvel::Log
