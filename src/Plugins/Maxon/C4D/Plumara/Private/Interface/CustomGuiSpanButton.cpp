/*
 * Draws a boolean parameter as one wide button with a text for each state. SetText copies the
 * texts into the button's settings, the constructor hands them to the user area, and a click there
 * comes back as Command with the id of the bar. The state is held here and pushed to the area
 * whenever the host sets it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"

#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// The keys of the texts among the parameter's settings.
constexpr int OnTextSetting = 2001, OffTextSetting = 2002;

constexpr int Width = 300, Height = 20;

}  // namespace

void CustomGuiSpanButton::SetText(Description* description, int buttonId, int onNameId, int offNameId) {
    BaseContainer* button = GetWantedSettings(description, buttonId);
    if (!button) return;

    const auto copyName = [&](int id, int setting) {
        // Separators have the id 0.
        if (const DescriptionEntry* named = id > 0 ? description->Find(id) : nullptr)
            button->SetString(setting, named->settings.GetString(DESC_NAME));
    };
    // The order matters: the on name fills both texts, then the off name replaces the second if
    // that parameter exists. With offNameId 0 the last call writes nothing and the on name stays.
    copyName(onNameId, OnTextSetting);
    copyName(onNameId, OffTextSetting);
    copyName(offNameId, OffTextSetting);
}

CustomGuiSpanButton::CustomGuiSpanButton(const BaseContainer& settings) {
    area_.SetText(settings.GetString(OnTextSetting), settings.GetString(OffTextSetting));
}

bool CustomGuiSpanButton::CreateLayout() {
    GroupBegin(Group, BFH_SCALEFIT, 1, 1);
    GroupSpace(0, 0);
    AddUserArea(Bar, BFH_SCALEFIT | BFV_SCALEFIT, Width, Height);
    AttachUserArea(area_, Bar);
    GroupEnd();
    SetupButton();
    return ValueGui::CreateLayout();
}

bool CustomGuiSpanButton::Command(int id, const BaseContainer& message) {
    if (id != Bar) return ValueGui::Command(id, message);
    // The state stays as it is until the host answers through SetData, so a request alone does not
    // change the bar.
    RequestValue(!isOn_);
    return true;
}

bool CustomGuiSpanButton::SetData(const TriState<GeData>& data) {
    isOn_ = data.GetValue().GetBool();
    isMixed_ = data.GetTri();
    SetupButton();
    return true;
}

bool RegisterCustomGuiSpanButton() {
    return CustomGuiSpanButtonData::Register(StringId::CustomGuiSpanButton);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
