#include "Plumara/Python/PythonRuntime.h"

#include <dlfcn.h>
#include <pybind11/pybind11.h>

#include <mutex>

#include "NativeTools/Log.h"
#include "Plumara/Python/PythonError.h"
#include "Plumara/Python/PythonLock.h"
#include "Plumara/Python/ScriptModules.h"

namespace Quorvel::Plumara {
namespace {

/// Extension modules that scripts import find Python's functions only in the global scope, and a host may have loaded
/// this plug-in, and with it the library, into a scope of its own.
void MakePythonLibraryGlobal() {
    Dl_info library;
    if (dladdr(reinterpret_cast<void*>(&Py_IsInitialized), &library) && library.dli_fname) {
        dlopen(library.dli_fname, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
    }
}

/// Starts the interpreter of this build, as a host would, and lets go of its lock.
bool StartInterpreter() {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.parse_argv = 0;
    // The standard library is found from the program's path, which must not be whichever Python is first on PATH.
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, PYTHON_EXECUTABLE);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) {
        QV_LOG_ERROR("Python cannot start: {}", status.err_msg ? status.err_msg : "unknown error");
        return false;
    }
    PyEval_SaveThread();
    return true;
}

bool InitializeModules() {
    const PythonLock lock;
    try {
        for (const ScriptModule& module : GetScriptModules()) {
            module.initialize();
            if (LogPythonError()) return false;
        }
        return true;
    } catch (const std::exception& error) {
        QV_LOG_ERROR("{}", DescribeScriptError(error));
        return false;
    }
}

}  // namespace

bool InitializePython() {
    static std::once_flag once;
    static bool initialized = false;
    // A thread that starts the modules needs the lock, so none may hold it while it waits here.
    const PythonUnlock unlock;
    std::call_once(once, [] {
        MakePythonLibraryGlobal();
        initialized = (Py_IsInitialized() || StartInterpreter()) && InitializeModules();
    });
    return initialized;
}

bool LogPythonError() {
    if (!PyErr_Occurred()) return false;
    const pybind11::error_already_set error;
    QV_LOG_ERROR("{}", DescribeScriptError(error));
    return true;
}

}  // namespace Quorvel::Plumara
