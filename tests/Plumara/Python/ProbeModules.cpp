#include <pybind11/pybind11.h>

#include <cstdlib>

#include "Plumara/Python/ScriptModules.h"

// The module that the runtime makes in this test program. It refuses when PLUMARA_PROBE_REFUSES is set.

namespace Quorvel::Plumara {
namespace {

void InitializeProbe() {
    if (std::getenv("PLUMARA_PROBE_REFUSES")) {
        PyErr_SetString(PyExc_ImportError, "probe refused");
        return;
    }
    pybind11::module_ module = pybind11::reinterpret_steal<pybind11::module_>(PyModule_New("script_probe"));
    module.def("answer", [] { return 42; });
    pybind11::module_::import("sys").attr("modules")["script_probe"] = module;
}

constexpr ScriptModule Modules[] = {{"script_probe", InitializeProbe}};

}  // namespace

Span<const ScriptModule> GetScriptModules() {
    return Modules;
}

}  // namespace Quorvel::Plumara
