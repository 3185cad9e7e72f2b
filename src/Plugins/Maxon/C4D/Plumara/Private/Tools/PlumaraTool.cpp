#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraTool.h"

#include <algorithm>
#include <map>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// By tool id. Filled as the tools are first initialised, so that `GetState` needs no instance of another tool.
std::map<int, std::vector<int>>& GetPluginsIdMap() {
    static std::map<int, std::vector<int>> map;
    return map;
}

}  // namespace

std::vector<int> PlumaraTool::GetOperatorPluginIds(int toolId) {
    const auto found = GetPluginsIdMap().find(toolId);
    return found == GetPluginsIdMap().end() ? std::vector<int>{} : found->second;
}

bool PlumaraTool::InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* thread) {
    if (!DescriptionToolData::InitTool(doc, data, thread)) return false;
    GetPluginsIdMap().try_emplace(GetToolPluginId(), GetOperatorPluginIds());
    return GetSelectedOperator(doc) != nullptr;
}

int PlumaraTool::GetState(BaseDocument* doc) {
    return GetSelectedOperator(doc) ? CMD_ENABLED : 0;
}

BaseObject* PlumaraTool::GetSelectedOperatorNode(const BaseDocument* doc) const {
    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    if (!active) return nullptr;
    const auto found = GetPluginsIdMap().find(const_cast<PlumaraTool*>(this)->GetToolPluginId());
    if (found == GetPluginsIdMap().end()) return nullptr;
    return std::ranges::find(found->second, active->GetType()) != found->second.end() ? active : nullptr;
}

PlOperator* PlumaraTool::GetSelectedOperator(const BaseDocument* doc) const {
    return PlOperator::FromObject(GetSelectedOperatorNode(doc));
}

String PlumaraTool::GetToolName() {
    const auto plugin = FindPlugin(GetToolPluginId(), PLUGINTYPE::TOOL);
    return plugin ? plugin->name : String("Plumara Tool");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
