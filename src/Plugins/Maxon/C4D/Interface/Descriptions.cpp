/*
 * Edits the settings of single parameters in a description and makes the attribute manager show
 * the result. The typed setters and most of the GUI helpers end in `SetSetting`, which finds the
 * parameter's container and writes one key. The toggle button instead composes complete settings
 * and hands them to the description. Switching the manager's mode is followed by a refresh.
 */
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

/// The group of an object's own properties.
constexpr int ObjectPropertiesGroup = 803;

// Taking `GeData` by value lets bools, numbers and strings convert at the call, so one function
// serves all the typed setters.
void SetSetting(Description* description, int id, int key, GeData value) {
    if (BaseContainer* settings = description ? description->GetParameterI(id) : nullptr)
        settings->SetData(key, std::move(value));
}

}  // namespace

void RefreshAttributeManager() {
    SendCoreMessage(COREMSG_CINEMA, BaseContainer(COREMSG_CINEMA_FORCE_AM_UPDATE));
    EventAdd();
}

void SetAttributesManagerToObjectMode() {
    ActiveObjectManager_SetMode(ACTIVEOBJECTMODE::OBJECT, false);
    RefreshAttributeManager();
}

void SetAttributesManagerToTagMode() {
    ActiveObjectManager_SetMode(ACTIVEOBJECTMODE::TAG, false);
    RefreshAttributeManager();
}

bool DescriptionContainsParameter(const Description* description, int id) {
    return description && description->Find(id);
}

BaseContainer* GetWantedSettings(Description* description, int id) {
    if (!description) return nullptr;
    const DescID* wanted = description->GetSingleDescID();
    // A null wanted id means that the whole description is being asked for. Otherwise only the
    // first level is compared: for id 1000, a request for one component of parameter 1000 still
    // matches, and a request for 1001 gives null.
    return !wanted || (*wanted)[0].id == id ? description->GetParameterI(id) : nullptr;
}

void SetGUIDescriptionBool(Description* description, int id, int key, bool value) {
    SetSetting(description, id, key, value);
}

void SetGUIDescriptionInt32(Description* description, int id, int key, int value) {
    SetSetting(description, id, key, value);
}

void SetGUIDescriptionFloat(Description* description, int id, int key, double value) {
    SetSetting(description, id, key, value);
}

void SetGUIDescriptionString(Description* description, int id, int key, const String& value) {
    SetSetting(description, id, key, value);
}

void C4DGUISetParameterLabel(Description* description, int id, const String& label) {
    SetSetting(description, id, DESC_NAME, label);
    SetSetting(description, id, DESC_SHORT_NAME, label);
}

void C4DGUISetBitmapButtonTooltip(Description* description, int id, const String& tooltip) {
    SetSetting(description, id, BITMAPBUTTON_BUTTON, true);
    SetSetting(description, id, BITMAPBUTTON_TOOLTIP, tooltip);
}

void C4DGUIHideAttribute(Description* description, int id, bool hide) {
    SetSetting(description, id, DESC_HIDE, hide);
}

void C4DGUIHideAttributes(Description* description, const std::vector<int>& ids, bool hide) {
    // Each id is looked up on its own, so one that is missing does not keep the rest from being
    // changed.
    for (const int id : ids) C4DGUIHideAttribute(description, id, hide);
}

void C4DGUISetInExcludeListSize(Description* description, int id, int size) {
    SetSetting(description, id, IN_EXCLUDE_FLAG_LIST_SIZE, size);
}

void C4DGUISetInExcludeListSelectable(Description* description, int id) {
    SetSetting(description, id, IN_EXCLUDE_FLAG_SELECTABLE, true);
}

bool C4DGUIMakeToggleButton(const GeListNode* node, Description* description, int id, const String& offLabel,
                            const String& onLabel) {
    if (!description) return false;
    // The caption is chosen from the value at this moment, so it follows a later change only when
    // the description is built again.
    const String& label = GetNodeBool(node, id) ? onLabel : offLabel;
    // Starting from the defaults for a bool keeps the parameter's data type; only the names and
    // the GUI are replaced below, so the stored value stays a bool although a button shows it.
    BaseContainer settings = GetCustomDataTypeDefault(DTYPE_BOOL);
    settings.SetString(DESC_NAME, label);
    settings.SetString(DESC_SHORT_NAME, label);
    settings.SetInt32(DESC_CUSTOMGUI, DTYPE_BUTTON);
    return description->SetParameter(DescLevel(id, DTYPE_BOOL), std::move(settings), ObjectPropertiesGroup);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
