#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

/// Receives a program's output as it comes: a line at a time, or 1023 bytes of a longer one.
using ProcessOutputCallback = void (*)(void* userData, const char* piece);

struct ProgramResult {
    bool started = false;
    std::optional<int> exitCode;  ///< None when the program did not start or a signal ended it.
    std::string output;
};

/// Runs `arguments[0]`, which is looked for on PATH unless it holds a slash, and waits for it to end.
/// No shell sees the arguments. The program reads `input` and shares the caller's standard error.
ProgramResult RunProgram(const std::vector<std::string>& arguments, std::string_view input = {},
                         ProcessOutputCallback callback = nullptr, void* userData = nullptr);

/// Runs a shell command with an empty input; false when it cannot be started.
/// `exitCode` is left alone when a signal ends the shell.
bool ExecuteProcess(std::string_view command, int* exitCode = nullptr, std::string* output = nullptr,
                    ProcessOutputCallback callback = nullptr, void* userData = nullptr);

}  // namespace Quorvel
