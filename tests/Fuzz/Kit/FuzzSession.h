#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Host/Application/Application.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {

/// The host with the plug-in started, in which a harness hands each input to a loader as the file that it opens.
/// What a loader logs of damage is kept quiet, unless PLUMARA_FUZZ_VERBOSE is set, which prints it after each
/// input: a replay then shows how each file was refused. A loaded hair that is not sound, and an exception that
/// leaves the loader, end the process, so that libFuzzer keeps the input.
class FuzzSession {
public:
    using Loader = bool (*)(const std::string& path);

    /// The one session of the process, made at the first input.
    static FuzzSession& Get();

    /// Writes the bytes to a file of the name and loads it.
    void Run(const std::uint8_t* data, std::size_t size, const std::string& fileName, Loader load);

private:
    FuzzSession();
    void Report(bool isLoaded);
    /// Runs a loader once on an empty file, before any case is judged.
    void WarmUp(const std::string& fileName, Loader load);

    TemporaryFolder folder_;
    ScopedVariable temporaryPath_{"TMPDIR", folder_.Path().c_str()};
    Host::Application application_;
    // Made once the plug-in has set up its own logging, which they stand in for.
    std::optional<LogCapture> log_;
    std::optional<AssertionCounter> assertions_;
    const bool isVerbose_;
    bool isWarm_ = false;
};

}  // namespace Quorvel::Testing
