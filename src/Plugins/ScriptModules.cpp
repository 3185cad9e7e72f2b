#include "Plumara/Python/ScriptModules.h"

#include "Plugins/Plumara/Python/PlumaraModule.h"
#include "Plugins/Ruvo/Python/RuvoModule.h"

namespace Quorvel::Plumara {
namespace {

// The hair engine's first: its classes hand out the solver's.
constexpr ScriptModule Modules[] = {{"quorvel_plumara", initquorvel_plumara}, {"quorvel_ruvo", initquorvel_ruvo}};

}  // namespace

Span<const ScriptModule> GetScriptModules() {
    return Modules;
}

}  // namespace Quorvel::Plumara
