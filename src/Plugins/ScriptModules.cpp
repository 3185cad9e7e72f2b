#include "Plumara/Python/ScriptModules.h"

namespace Quorvel::Plumara {

Span<const ScriptModule> GetScriptModules() {
    return {};
}

}  // namespace Quorvel::Plumara
