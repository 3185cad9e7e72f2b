#pragma once

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <functional>

#include "Plumara/Python/PythonContext.h"
#include "Plumara/Python/ScriptEntry.h"
#include "Plumara/Python/ScriptObjects.h"

namespace Quorvel::Plumara::Testing {

/// A context that takes any script, and lets a test look into it.
class ProbeContext : public PythonContext {
public:
    /// Decides on each script; without it every script is taken.
    std::function<bool(pybind11::dict& globals)> accept;

    /// Calls a function of the script, inside an entry; the text of what it raises, or "" when it returns.
    std::string Call(const char* name) const {
        const ScriptEntry entry = Enter();
        try {
            GetScriptObjects().globals[name]();
            return "";
        } catch (const pybind11::error_already_set& error) {
            return error.what();
        }
    }

    /// Runs statements in the script's globals; the text of what they raise, or "" when they do not.
    std::string Execute(const char* statements) const {
        const ScriptEntry entry = Enter();
        try {
            pybind11::exec(statements, GetScriptObjects().globals);
            return "";
        } catch (const pybind11::error_already_set& error) {
            return error.what();
        }
    }

    /// Makes an object of the plug-in a global of the script: a reference that Python does not own.
    template <class T>
    void Share(const char* name, T& object) const {
        const ScriptEntry entry = Enter();
        GetScriptObjects().globals[name] = pybind11::cast(&object, pybind11::return_value_policy::reference);
    }

    /// A global of the script as text, or "<none>".
    std::string Global(const char* name) const {
        const ScriptEntry entry = Enter();
        const pybind11::dict& globals = GetScriptObjects().globals;
        return globals && globals.contains(name) ? pybind11::str(globals[name]).cast<std::string>() : "<none>";
    }

protected:
    bool InitializePythonObjects() override { return !accept || accept(GetScriptObjects().globals); }
};

}  // namespace Quorvel::Plumara::Testing
