#pragma once

// The interpreter that all script contexts share. It is the host's when the host runs one, and otherwise one that the
// first context starts; either way it is never stopped, and its lock is free between calls into scripts.

namespace Quorvel::Plumara {

/// Starts the interpreter if nobody has, and then makes the modules of `GetScriptModules`, once a process; later calls
/// only give the answer again. True when every module was made. Any thread may call it, holding the lock or not.
bool InitializePython();

/// Logs a pending Python error at Error, with its type and message, and clears it. False when none was pending. The
/// caller holds the interpreter lock.
bool LogPythonError();

}  // namespace Quorvel::Plumara
