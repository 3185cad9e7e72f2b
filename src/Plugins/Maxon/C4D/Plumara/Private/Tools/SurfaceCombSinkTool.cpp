/*
 * Makes the surface drag tool serve the surface comb modifier by supplying the tool's id and
 * operator type, while the inherited MouseInput carries out the drag.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/SurfaceCombSinkTool.h"

#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

int SurfaceCombSinkTool::GetToolPluginId() {
    return PluginId::SurfaceCombSinkTool;
}

// InitTool copies this list only at the first initialisation, so it must not depend on the scene.
// A type added here also has to implement IPlumaraSurfaceDragToolUser before its drags are
// accepted.
const std::vector<int>& SurfaceCombSinkTool::GetOperatorPluginIds() const {
    static const std::vector<int> ids = {PluginId::SurfaceCombModifier};
    return ids;
}

bool RegisterSurfaceCombSinkTool() {
    return RegisterToolPlugin(PluginId::SurfaceCombSinkTool, GeLoadString(StringId::SurfaceCombSinkTool), 0x10000000,
                              AutoIcon("EditSinksMode"), GeLoadString(StringId::SurfaceCombSinkToolHelp),
                              std::make_unique<GuardedTool<SurfaceCombSinkTool>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
