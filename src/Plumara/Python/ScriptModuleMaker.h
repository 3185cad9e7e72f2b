#pragma once

// Brings in Python's headers: include it from the source files of script modules only.

#include <pybind11/pybind11.h>

#include <exception>

#include "Plumara/Python/ModuleVersion.h"

namespace Quorvel::Plumara {

/// Makes the script module `name` and registers its classes with `Register`. The module is put into `sys.modules` by
/// hand rather than imported, since the interpreter may be the host's and already running. Classes are registered
/// once a process: a second call, from a host that made the module itself, finds them. A failure is left set as an
/// ImportError.
template <void (*Register)(pybind11::module_&)>
void MakeScriptModule(const char* name, const char* documentation) {
    static bool made = false;
    if (made || !CheckModulePythonVersion()) return;
    made = true;
    static PyModuleDef definition;
    try {
        pybind11::module_ module = pybind11::module_::create_extension_module(name, documentation, &definition);
        pybind11::module_::import("sys").attr("modules")[name] = module;
        Register(module);
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
    }
}

}  // namespace Quorvel::Plumara
