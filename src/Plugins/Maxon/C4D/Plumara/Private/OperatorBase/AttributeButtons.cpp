/*
 * Ties icon buttons to the integer parameters that they set. The callbacks share one table of
 * buttons, found by the first level of the id in question. A press writes the parameter, and a
 * reported change of such a parameter raises a count that is handed out with the buttons' own
 * values. The pictures are drawn from the parameter as it stands at that moment, so no pressed
 * state is kept here.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/AttributeButtons.h"

#include <algorithm>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// A parameter in the tri-state counts as not selected, so none of its buttons looks pressed and a
// press sets the value outright.
bool IsSelected(const GeListNode* node, const ButtonDescription& button) {
    return !GetNodeTriState(node, button.modeParameterId) && GetNodeInt32(node, button.modeParameterId) == button.value;
}

void Press(GeListNode* node, const ButtonDescription& button) {
    // With value 2 and toggleValue 0, a press takes the parameter from 1 to 2 and the next one
    // from 2 to 0. With toggleValue -1 the second press leaves it at 2.
    if (!IsSelected(node, button))
        SetNodeInt32(node, button.modeParameterId, button.value);
    else if (button.toggleValue >= 0)
        SetNodeInt32(node, button.modeParameterId, button.toggleValue);
}

}  // namespace

// The result points into the table, so it holds only until Initialize replaces the buttons. Null
// tells the callbacks that the id belongs to something else.
const ButtonDescription* AttributeButtons::FindButton(int buttonId) const {
    const auto found = std::ranges::find(buttons_, buttonId, &ButtonDescription::buttonId);
    return found == buttons_.end() ? nullptr : &*found;
}

bool AttributeButtons::GetDParameter(const GeListNode* node, const DescID& id, GeData& value,
                                     DESCFLAGS_GET& flags) const {
    if (FindButton(id[0].id)) BitmapButton_GetDParameter(node, id, value, flags, refreshCount_);
    return true;
}

bool AttributeButtons::GetDDescription(Description* description) const {
    for (const ButtonDescription& button : buttons_) {
        // A parameter that is missing from the description, or has no cycle of named values,
        // leaves its button without a tooltip.
        const BaseContainer* mode = description->GetParameterI(button.modeParameterId);
        if (const BaseContainer* cycle = mode ? mode->GetContainerInstance(DESC_CYCLE) : nullptr)
            C4DGUISetBitmapButtonTooltip(description, button.buttonId, cycle->GetString(button.value));
    }
    return true;
}

bool AttributeButtons::Message(GeListNode* node, int type, void* data) {
    if (!data) return true;
    if (type == MSG_DESCRIPTION_GETBITMAP) {
        auto* request = static_cast<DescriptionGetBitmap*>(data);
        if (const ButtonDescription* button = FindButton(request->id[0].id))
            AutoIcon::BitmapButton_GetBitmap(request, button->buttonId, button->iconName, IsSelected(node, *button));
    } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
        // This message names the parameter that was set, not a button, so it is matched against
        // the mode parameters. Several buttons may share one, yet the count goes up once.
        const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
        if (id && std::ranges::count(buttons_, GetDescriptionId(*id), &ButtonDescription::modeParameterId) != 0)
            ++refreshCount_;
    } else if (type == MSG_DESCRIPTION_COMMAND) {
        if (const ButtonDescription* button = FindButton(static_cast<DescriptionCommand*>(data)->id[0].id))
            Press(node, *button);
    }
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
