/*
 * Holds what is shared by the whole process: the version, the logger and the profiler. Log entries
 * go from the current logger to `ClientWriter`, and from there to the callback that the client has
 * set, if any.
 */
#include <atomic>

#include "NativeTools/Log/Logger.h"
#include "NativeTools/Profile/Profiler.h"
#include "NativeTools/StringTools.h"
#include "Ruvo/RuvoApi.h"

namespace Quorvel::Ruvo {
namespace {

constexpr int LibraryVersion = 10000;

/// Hands the bare messages to the client's callback.
class ClientWriter final : public Log::IWriter {
public:
    void Write(const Log::Entry& entry) override {
        // The callback is loaded once, so the pointer that is tested is the one that is called,
        // even if another thread replaces it in between.
        if (const Ruvo_LogCallback receiver = callback) {
            // The converted text is a temporary that dies after the call, so a receiver must copy
            // what it wants to keep.
            receiver(static_cast<Ruvo_LogLevel>(entry.level), ToMultiByteChar(entry.message).c_str());
        }
    }

    std::atomic<Ruvo_LogCallback> callback = nullptr;
};

/// The library's current logger from its loading to the end of the process.
class LibraryLogger final : public Log::Logger {
public:
    LibraryLogger() : Logger(Log::Level::Info) {
        // The writer is a member and so already constructed when this body runs.
        AddWriter(writer);
        Log::SetCurrentLogger(this);
    }
    // Runs before the writer is destroyed, so the current logger never points to a half-destroyed
    // object.
    ~LibraryLogger() override { Log::SetCurrentLogger(nullptr); }

    ClientWriter writer;
};

LibraryLogger libraryLogger;

}  // namespace
}  // namespace Quorvel::Ruvo

int Ruvo_Version() {
    return Quorvel::Ruvo::LibraryVersion;
}

void Ruvo_SetLogCallback(Ruvo_LogCallback callback) {
    Quorvel::Ruvo::libraryLogger.writer.callback = callback;
}

void Ruvo_SetProfilerInstance(void* profiler) {
    Quorvel::Profile::SetProfilerInstance(static_cast<Quorvel::Profile::Profiler*>(profiler));
}
