/*
 * Binds the surface drag tool to the hair-from-guides modifier by supplying the tool's id and
 * operator type, while picking, dragging and undo come from the base class.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PartingTool.h"

#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

int PartingTool::GetToolPluginId() {
    return PluginId::PartingTool;
}

// The active object's type is compared with this list. The modifier also has to implement
// IPlumaraSurfaceDragToolUser, or the inherited MouseInput finds no user and returns false.
const std::vector<int>& PartingTool::GetOperatorPluginIds() const {
    static const std::vector<int> ids = {PluginId::HairFromGuidesModifier};
    return ids;
}

bool RegisterPartingTool() {
    return RegisterToolPlugin(PluginId::PartingTool, GeLoadString(StringId::PartingTool), 0x10000000,
                              AutoIcon("EditPartingsMode"), GeLoadString(StringId::PartingToolHelp),
                              std::make_unique<GuardedTool<PartingTool>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
