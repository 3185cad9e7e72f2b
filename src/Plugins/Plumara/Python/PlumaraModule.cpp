#include "Plugins/Plumara/Python/PlumaraModule.h"

#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Python/ScriptModuleMaker.h"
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
    Quorvel::Plumara::MakeScriptModule<Register>(ModuleName, nullptr);
}
