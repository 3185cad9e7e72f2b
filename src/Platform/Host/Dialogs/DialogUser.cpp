#include "Platform/Host/Dialogs/DialogUser.h"

#include <algorithm>

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/DialogDesk.h"
#include "Platform/Host/Dialogs/GeUserArea.h"

namespace Host {
namespace {

using Kind = Gadget::Kind;

bool IsEnabled(const Gadget& gadget) {
    return gadget.isEnabled && (!gadget.parent || IsEnabled(*gadget.parent));
}

bool FailAt(String* error, int id, const String& problem) {
    return Fail(error, "Gadget " + String::IntToString(id) + " " + problem);
}

Gadget* FindUsable(GeDialog& dialog, int id, String* error) {
    Gadget* gadget = dialog.FindGadget(id);
    if (!gadget)
        FailAt(error, id, "does not exist");
    else if (!dialog.IsOpen() && !dynamic_cast<iCustomGui*>(&dialog))
        FailAt(error, id, "is in a dialog that is closed");
    else if (!IsEnabled(*gadget))
        FailAt(error, id, "is disabled");
    else
        return gadget;
    return nullptr;
}

/// The dialog may free the gadget while it acts.
void SendAction(GeDialog& dialog, int id, GeData value, bool isDoubleClick = false) {
    BaseContainer action(BFM_ACTION), result;
    action.SetInt32(BFM_ACTION_ID, id);
    action.SetData(BFM_ACTION_VALUE, std::move(value));
    action.SetBool(BFM_INPUT_DOUBLECLICK, isDoubleClick);
    dialog.Activate(id);
    dialog.Message(action, result);
}

bool SendClick(GeDialog& dialog, int id, bool isDoubleClick, String* error) {
    Gadget* gadget = FindUsable(dialog, id, error);
    if (!gadget) return false;
    if (!GetCaption(*gadget)) return FailAt(error, id, "cannot be clicked");

    if (gadget->userArea) {
        BaseContainer input(BFM_INPUT);
        input.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
        input.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSELEFT);
        input.SetBool(BFM_INPUT_DOUBLECLICK, isDoubleClick);
        gadget->userArea->InputEvent(input);
        return true;
    }
    if (gadget->kind == Kind::Checkbox) gadget->value = !gadget->value.GetBool();
    if (gadget->kind == Kind::RadioText) gadget->value = true;
    SendAction(dialog, id, gadget->value, isDoubleClick);
    return true;
}

/// A dialog may close or free others as it goes.
void ForEachOpenDialog(const std::function<void(GeDialog&)>& visit) {
    for (GeDialog* dialog : GetOpenDialogs())
        if (std::ranges::count(DialogDesk::Get().open, dialog) > 0) visit(*dialog);
}

}  // namespace

std::vector<GeDialog*> GetOpenDialogs() {
    return DialogDesk::Get().open;
}

GeDialog* FindDialog(const String& title) {
    const std::vector<GeDialog*>& open = DialogDesk::Get().open;
    const auto found = std::ranges::find(open, title, &GeDialog::GetWindowTitle);
    return found == open.end() ? nullptr : *found;
}

std::optional<String> GetCaption(const Gadget& gadget) {
    const auto* picture = dynamic_cast<const BitmapButtonCustomGui*>(gadget.customGui.get());
    if (picture && picture->IsButton()) return picture->GetTooltip();
    const bool isButton =
        gadget.kind == Kind::Button || gadget.kind == Kind::Checkbox || gadget.kind == Kind::RadioText;
    return isButton || gadget.userArea ? std::optional(gadget.text) : std::nullopt;
}

int FindButton(const GeDialog& dialog, const String& caption) {
    int firstDisabled = NOTOK;
    for (const Gadget& gadget : dialog.GetGadgets()) {
        if (GetCaption(gadget) != caption) continue;
        if (IsEnabled(gadget)) return gadget.id;
        if (firstDisabled == NOTOK) firstDisabled = gadget.id;
    }
    return firstDisabled;
}

bool Click(GeDialog& dialog, int id, String* error) {
    return SendClick(dialog, id, false, error);
}

bool DoubleClick(GeDialog& dialog, int id, String* error) {
    return Click(dialog, id, error) && SendClick(dialog, id, true, error);
}

bool EnterValue(GeDialog& dialog, int id, const GeData& value, String* error) {
    Gadget* gadget = FindUsable(dialog, id, error);
    if (!gadget) return false;
    const bool isNumber = (value.GetType() == DA_LONG || value.GetType() == DA_REAL) && !std::isnan(value.GetFloat());

    if (gadget->kind == Kind::EditText && value.GetType() == DA_STRING && !(gadget->style & DR_MULTILINE_READONLY))
        gadget->text = value.GetString();
    else if (gadget->kind == Kind::Slider && isNumber)
        gadget->value = std::max(gadget->minimum, std::min(value.GetFloat(), gadget->maximum));
    else if (gadget->kind == Kind::Checkbox && isNumber)
        gadget->value = value.GetBool();
    else
        return FailAt(error, id, "does not take such a value");
    SendAction(dialog, id, gadget->kind == Kind::EditText ? value : gadget->value);
    return true;
}

void TakeFocusFrom(GeDialog& dialog) {
    BaseContainer result;
    dialog.Message(BaseContainer(BFM_LOSTFOCUS), result);
}

void SetModalHandler(std::function<void(GeDialog&)> handler) {
    DialogDesk::Get().modalHandler = std::move(handler);
}

void QueueName(std::optional<String> name) {
    DialogDesk::Get().names.push_back(std::move(name));
}

void TickDialogTimers() {
    ForEachOpenDialog([](GeDialog& dialog) {
        if (dialog.GetTimer() > 0) dialog.Timer({});
    });
}

void SendToDialogs(int coreMessage, const BaseContainer& message) {
    ForEachOpenDialog([&](GeDialog& dialog) { dialog.CoreMessage(coreMessage, message); });
}

void ResetDialogs() {
    ForEachOpenDialog([](GeDialog& dialog) { dialog.Close(); });
    DialogDesk::Get() = {};
}

}  // namespace Host
