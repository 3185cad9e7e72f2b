#include "FuzzSession.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "NativeTools/Process/IsolatedReading.h"
#include "Platform/Host/Application/Console.h"
#include "Support/Hdf5/Hdf5Identifiers.h"
#include "Support/Loaders/Loaders.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {

FuzzSession& FuzzSession::Get() {
    static FuzzSession session;
    return session;
}

FuzzSession::FuzzSession() : isVerbose_(std::getenv("PLUMARA_FUZZ_VERBOSE") != nullptr) {
    if (!PluginTest::StartPlugin()) throw std::runtime_error("The plug-in does not start");
    // The plug-in reads an HDF5 file from outside first in a process of its own; a harness reads each case here
    // alone, so that a fault inside libhdf5 is seen, and told from ours.
    IsolatedReading::SetReader("");
    log_.emplace();
    assertions_.emplace();
    SetMisfitHandler([](const std::string& message) {
        std::fprintf(stderr, "*** %s\n", message.c_str());
        std::abort();
    });
    Host::TakeConsoleLines();
}

void FuzzSession::Run(const std::uint8_t* data, std::size_t size, const std::string& fileName, Loader load) {
    WarmUp(fileName, load);
    const std::string path = folder_.File(fileName);
    const Hdf5Identifiers before = Hdf5Identifiers::Count();
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    bool isLoaded = false;
    try {
        isLoaded = load(path);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "*** The loader let an exception through: %s\n", error.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "*** The loader let an exception of another type through\n");
        std::abort();
    }
    Report(isLoaded);
    // An identifier of any kind left open on any path stays open for every later case, and one of an object keeps
    // its file open too.
    if (const std::string change = Hdf5Identifiers::Count().DescribeChangeSince(before); !change.empty()) {
        std::fprintf(stderr, "*** HDF5 identifiers are left open after the case: %s\n", change.c_str());
        std::abort();
    }
}

// libhdf5's C++ interface makes its constant types and property lists at its first use and keeps them, as do other
// libraries of what they set up once: what the first run of a loader makes is no case's.
void FuzzSession::WarmUp(const std::string& fileName, Loader load) {
    if (std::exchange(isWarm_, true)) return;
    const std::string path = folder_.File(fileName);
    WriteFile(path, "");
    try {
        load(path);
    } catch (...) {
    }
    Report(false);
}

void FuzzSession::Report(bool isLoaded) {
    const std::vector<std::string> console = Host::TakeConsoleLines();
    const std::string refusal = TakeRefusal();
    if (isVerbose_) {
        std::fprintf(stderr, "%s\n", isLoaded ? "Loaded" : "Refused");
        if (!refusal.empty()) std::fprintf(stderr, "  host: %s\n", refusal.c_str());
        for (const std::string& message : log_->Messages()) std::fprintf(stderr, "  log: %s\n", message.c_str());
        for (const std::string& line : console) std::fprintf(stderr, "  console: %s\n", line.c_str());
        if (assertions_->Count() > 0) std::fprintf(stderr, "  failed checks: %d\n", assertions_->Count());
    }
    log_->Clear();
    assertions_->Reset();
}

}  // namespace Quorvel::Testing
