/*
 * Passes the registration of all the module's parts to MakeScriptModule as a template argument,
 * behind an entry point with C linkage.
 */
#include "Plugins/Ruvo/Python/RuvoModule.h"

#include "Plugins/Ruvo/Python/RuvoBindings.h"
#include "Plumara/Python/ScriptModuleMaker.h"

namespace Quorvel::Plugins::Ruvo {
namespace {

constexpr const char* ModuleName = "quorvel_ruvo";

/// In the order in which default values need the classes.
void Register(py::module_& module) {
    BindValueTypes(module);
    // Kept because BindKernelsAndCaptures takes the solver's class object by reference, so it must
    // run after this.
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
    Quorvel::Plumara::MakeScriptModule<Register>(ModuleName, "Quorvel Ruvo Solver");
}
