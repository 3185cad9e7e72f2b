#pragma once

#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

/// A Python module that the plug-in makes itself, so that scripts can import it.
struct ScriptModule {
    const char* name;
    /// Creates the module in `sys.modules`, with the interpreter lock held. Reports failure by leaving a Python error
    /// set; it may also throw.
    void (*initialize)();
};

/// The modules to make when the interpreter starts, in order. The layer that holds the modules defines it.
Span<const ScriptModule> GetScriptModules();

}  // namespace Quorvel::Plumara
