#include "Plugins/Ruvo/Python/RuvoModule.h"

#include <cstdio>

#include "Plugins/Ruvo/Python/RuvoBindings.h"

namespace Quorvel::Plugins::Ruvo {
namespace {

constexpr const char* ModuleName = "quorvel_ruvo";

/// Whether the interpreter is the version that the module was built for; sets an ImportError when not.
bool CheckVersion() {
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

/// In the order in which default values need the classes.
void Register(py::module_& module) {
    BindValueTypes(module);
    auto solver = BindSolver(module);
    BindSets(module);
    BindKernelsAndCaptures(module, solver);
    BindProfiler(module);
    BindRodFrames(module);
}

}  // namespace
}  // namespace Quorvel::Plugins::Ruvo

extern "C" void initquorvel_ruvo() {
    using namespace Quorvel::Plugins::Ruvo;
    // Classes are registered once a process; a second call, from a host that made the module itself, finds them.
    static bool made = false;
    if (made || !CheckVersion()) return;
    made = true;
    static PyModuleDef definition;
    try {
        py::module_ module = py::module_::create_extension_module(ModuleName, "Quorvel Ruvo Solver", &definition);
        // Made by hand rather than imported, since the interpreter may be the host's and already running.
        py::module_::import("sys").attr("modules")[ModuleName] = module;
        Register(module);
    } catch (const py::error_already_set& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
    }
}
