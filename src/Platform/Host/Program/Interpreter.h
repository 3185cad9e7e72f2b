#pragma once

#include <vector>

#include "Platform/Host/Values/Filename.h"

namespace Host {

/// Starts the interpreter, with the module `host`, and lets go of its lock. Plug-ins may hold Python objects until the
/// process ends, so it is never stopped. Throws when it cannot be started.
void StartPython();

struct ScriptResult {
    /// That of `sys.exit`; 1 after an error.
    int exitCode = 0;
    /// One line; empty when there was no error.
    String error = {};
};

/// Whether a script's error prints its whole traceback before the one line that names the innermost frame in the
/// user's own files.
void SetFullTracebacks(bool full);
bool GetFullTracebacks();

/// Runs a file as `__main__`, in globals of its own.
ScriptResult RunPythonScript(const Filename& file, const std::vector<std::string>& arguments);

}  // namespace Host
