#include "Plugins/Ruvo/Python/RuvoModule.h"

#include "Plugins/Ruvo/Python/RuvoBindings.h"
#include "Plumara/Python/ModuleVersion.h"

namespace Quorvel::Plugins::Ruvo {
namespace {

constexpr const char* ModuleName = "quorvel_ruvo";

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
    if (made || !Quorvel::Plumara::CheckModulePythonVersion()) return;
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
