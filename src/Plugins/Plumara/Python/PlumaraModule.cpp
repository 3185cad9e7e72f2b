#include "Plugins/Plumara/Python/PlumaraModule.h"

#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Python/ModuleVersion.h"
#include "Plumara/Python/WrapMatrix.h"
#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Plugins::Plumara {
namespace {

constexpr const char* ModuleName = "quorvel_plumara";

/// In the order in which signatures need the classes.
void Register(py::module_& module) {
    Geometry::Python::WrapMatrix<Vector3f>(module, "Vector3");
    BindSimulator(module);
    BindHair(module);
    BindDataGenerator(module);
    BindFunctionsAndVectors(module);
    BindEditing(module);
}

}  // namespace

std::vector<Vector3f> GetVectorFromList(const py::handle& list) {
    std::vector<Vector3f> values;
    values.reserve(py::len(list));
    for (const py::handle item : list) {
        // The vectors of either module are taken as they are; only other sequences go through a conversion.
        py::detail::make_caster<Vector3f> own;
        py::detail::make_caster<Ruvo_Vector3> solvers;
        if (own.load(item, false)) {
            values.push_back(py::detail::cast_op<Vector3f&>(own));
        } else if (solvers.load(item, false)) {
            values.emplace_back(py::detail::cast_op<Ruvo_Vector3&>(solvers));
        } else {
            values.push_back(item.cast<Vector3f>());
        }
    }
    return values;
}

}  // namespace Quorvel::Plugins::Plumara

extern "C" void initquorvel_plumara() {
    using namespace Quorvel::Plugins::Plumara;
    // Classes are registered once a process; a second call, from a host that made the module itself, finds them.
    static bool made = false;
    if (made || !Quorvel::Plumara::CheckModulePythonVersion()) return;
    made = true;
    static PyModuleDef definition;
    try {
        py::module_ module = py::module_::create_extension_module(ModuleName, nullptr, &definition);
        // Made by hand rather than imported, since the interpreter may be the host's and already running.
        py::module_::import("sys").attr("modules")[ModuleName] = module;
        Register(module);
    } catch (const py::error_already_set& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_ImportError, error.what());
    }
}
