/*
 * Ties one node parameter to one custom GUI, in both directions. `CreateLayout` picks the GUI from
 * the parameter's description, `InitValues` reads the node's value into it, and `Command` writes a
 * reported value to the node. Each of them looks the node up again through its link and copes with
 * a null.
 */
#include "Platform/Host/Dialogs/ParameterGui.h"

#include <algorithm>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {
namespace {

constexpr int GuiId = 1;

}  // namespace

ParameterGui::ParameterGui(BaseList2D& node, DescID id) : node_(&node), id_(std::move(id)) {
    BuildLayout();
}

bool ParameterGui::CreateLayout() {
    // Cleared first, so that an early return leaves no pointer to the GUI of an earlier layout.
    gui_ = nullptr;
    BaseList2D* node = node_.ForceGetLink();
    Description description(id_);
    const DescriptionEntry* entry = node && node->GetDescription(&description) ? description.Find(id_) : nullptr;
    const auto plugin = entry ? FindPlugin(entry->settings.GetInt32(DESC_CUSTOMGUI), PLUGINTYPE::CUSTOMGUI) : nullptr;
    if (!plugin) return false;

    const std::vector<int> types = static_cast<const CustomGuiData&>(*plugin->instance).GetResourceDataType();
    if (std::ranges::count(types, entry->GetType()) == 0) return false;
    gui_ = AddCustomGui(GuiId, plugin->id, entry->settings.GetString(DESC_NAME), BFH_SCALEFIT, 0, 0, entry->settings);
    return gui_ != nullptr;
}

bool ParameterGui::InitValues() {
    const BaseList2D* node = node_.ForceGetLink();
    if (!node || !gui_) return false;
    const GeData value = node->GetParameter(id_);
    return gui_->SetData({value, value.GetType() == DA_TRISTATE});
}

bool ParameterGui::Command(int id, const BaseContainer& message) {
    BaseList2D* node = node_.ForceGetLink();
    const bool isWritten = id == GuiId && node && EditParameter(*node, id_, message.GetData(BFM_ACTION_VALUE));
    // `InitValues` comes first in the condition, so the GUI shows the node's own value again even
    // when the write failed.
    return InitValues() && isWritten;
}

}  // namespace Host
