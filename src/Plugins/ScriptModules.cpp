#include "Plumara/Python/ScriptModules.h"

#include "Plugins/Ruvo/Python/RuvoModule.h"

namespace Quorvel::Plumara {
namespace {

constexpr ScriptModule Modules[] = {{"quorvel_ruvo", initquorvel_ruvo}};

}  // namespace

Span<const ScriptModule> GetScriptModules() {
    return Modules;
}

}  // namespace Quorvel::Plumara
