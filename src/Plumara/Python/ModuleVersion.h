#pragma once

// Brings in Python's headers: include it from the source files of script modules only.

#include <Python.h>

#include <cstdio>

namespace Quorvel::Plumara {

/// Whether the interpreter is the version that a module was built for; sets an ImportError when not.
inline bool CheckModulePythonVersion() {
    int major = 0, minor = 0;
    if (std::sscanf(Py_GetVersion(), "%i.%i", &major, &minor) != 2) {
        PyErr_SetString(PyExc_ImportError, "Can't parse Python version.");
        return false;
    }
    if (major != PY_MAJOR_VERSION || minor != PY_MINOR_VERSION) {
        PyErr_Format(PyExc_ImportError,
                     "Python version mismatch: module was compiled for version %i.%i, while the interpreter is "
                     "running version %i.%i.",
                     PY_MAJOR_VERSION, PY_MINOR_VERSION, major, minor);
        return false;
    }
    return true;
}

}  // namespace Quorvel::Plumara
