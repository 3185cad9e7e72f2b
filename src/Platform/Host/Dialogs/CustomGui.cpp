#include "Platform/Host/Dialogs/CustomGui.h"

#include "Platform/Host/Plugins/Registry.h"

bool iCustomGui::SendParentMessage(const BaseContainer& message) {
    BaseContainer result;
    return parent_ && parent_->Message(message, result);
}

bool RegisterCustomGuiPlugin(const String& name, int info, std::unique_ptr<CustomGuiData> data) {
    if (!data) return false;
    const int id = data->GetId();
    return RegisterPlugin(
        {.id = id, .type = PLUGINTYPE::CUSTOMGUI, .name = name, .info = info, .instance = std::move(data)});
}
