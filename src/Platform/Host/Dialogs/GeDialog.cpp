#include "Platform/Host/Dialogs/GeDialog.h"

#include <algorithm>
#include <utility>

#include "Platform/Host/Dialogs/CustomGui.h"
#include "Platform/Host/Dialogs/DialogDesk.h"
#include "Platform/Host/Dialogs/GeUserArea.h"
#include "Platform/Host/Plugins/Registry.h"

using Host::DialogDesk;
using Host::Gadget;
using Kind = Gadget::Kind;

namespace {

bool LiesIn(const Gadget& gadget, const Gadget* group) {
    return gadget.parent && (gadget.parent == group || LiesIn(*gadget.parent, group));
}

}  // namespace

GeDialog::~GeDialog() {
    Close();
}

int GeDialog::Message(const BaseContainer& message, BaseContainer&) {
    return message.GetId() == BFM_ACTION && Command(message.GetInt32(BFM_ACTION_ID), message);
}

bool GeDialog::Open(DLG_TYPE type, int pluginId, int x, int y, int width, int height) {
    if (isOpen_) return true;
    pluginId_ = pluginId;
    bounds_ = {x, y, width, height};
    isOpen_ = true;
    DialogDesk::Get().open.push_back(this);
    if (!BuildLayout()) {
        Close();
        return false;
    }
    if (type == DLG_TYPE::MODAL) {
        const std::unique_ptr<GeDialog, void (*)(GeDialog*)> closer(this, [](GeDialog* dialog) { dialog->Close(); });
        RunModal();
    }
    return true;
}

bool GeDialog::Close() {
    std::erase(DialogDesk::Get().open, this);
    timerInterval_ = 0;
    return std::exchange(isOpen_, false);
}

bool GeDialog::BuildLayout() {
    openGroups_.clear();
    gadgets_.clear();
    activeGadget_ = NOTOK;
    return CreateLayout() && InitValues();
}

void GeDialog::RunModal() {
    if (const auto handler = DialogDesk::Get().modalHandler) handler(*this);
}

Gadget& GeDialog::Add(Kind kind, int id, int flags, int width, int height, const String& text) {
    return gadgets_.emplace_back(Gadget{.kind = kind,
                                        .id = id,
                                        .parent = openGroups_.empty() ? nullptr : openGroups_.back(),
                                        .flags = flags,
                                        .width = width,
                                        .height = height,
                                        .text = text});
}

const Gadget* GeDialog::FindGadget(int id) const {
    const auto found = std::ranges::find(gadgets_, id, &Gadget::id);
    return found == gadgets_.end() ? nullptr : &*found;
}

Gadget* GeDialog::FindGadget(int id) {
    return const_cast<Gadget*>(std::as_const(*this).FindGadget(id));
}

bool GeDialog::GroupBegin(int id, int flags, int columns, int rows, const String& title, int width, int height) {
    Gadget& group = Add(Kind::Group, id, flags, width, height, title);
    group.columns = columns;
    group.rows = rows;
    openGroups_.push_back(&group);
    return true;
}

bool GeDialog::ScrollGroupBegin(int id, int flags, int scrollFlags, int width, int height) {
    openGroups_.push_back(&Add(Kind::ScrollGroup, id, flags, width, height));
    openGroups_.back()->style = scrollFlags;
    return true;
}

bool GeDialog::GroupEnd() {
    if (openGroups_.empty()) return false;
    openGroups_.pop_back();
    return true;
}

bool GeDialog::GroupBorderSpace(int left, int top, int right, int bottom) {
    if (!openGroups_.empty()) openGroups_.back()->borderSpace = {left, top, right, bottom};
    return !openGroups_.empty();
}

bool GeDialog::GroupSpace(int x, int y) {
    if (!openGroups_.empty()) openGroups_.back()->cellSpace = {x, y};
    return !openGroups_.empty();
}

bool GeDialog::GroupBorderNoTitle(int border) {
    if (!openGroups_.empty()) openGroups_.back()->style = border;
    return !openGroups_.empty();
}

bool GeDialog::LayoutFlushGroup(int id) {
    Gadget* group = FindGadget(id);
    if (!group || (group->kind != Kind::Group && group->kind != Kind::ScrollGroup)) return false;
    openGroups_ = {group};
    // From the back, so that no gadget outlives the group that holds it.
    for (auto next = gadgets_.end(); next != gadgets_.begin();)
        if (LiesIn(*--next, group)) next = gadgets_.erase(next);
    return true;
}

bool GeDialog::LayoutChanged(int id) {
    openGroups_.clear();
    return FindGadget(id) != nullptr;
}

bool GeDialog::AddStaticText(int id, int flags, int width, int height, const String& text, int border) {
    Add(Kind::StaticText, id, flags, width, height, text).style = border;
    return true;
}

bool GeDialog::AddButton(int id, int flags, int width, int height, const String& caption) {
    Add(Kind::Button, id, flags, width, height, caption);
    return true;
}

bool GeDialog::AddCheckbox(int id, int flags, int width, int height, const String& caption) {
    Add(Kind::Checkbox, id, flags, width, height, caption).value = false;
    return true;
}

bool GeDialog::AddRadioText(int id, int flags, int width, int height, const String& caption) {
    Add(Kind::RadioText, id, flags, width, height, caption).value = false;
    return true;
}

bool GeDialog::AddEditText(int id, int flags, int width, int height) {
    return AddMultiLineEditText(id, flags, width, height, 0);
}

bool GeDialog::AddMultiLineEditText(int id, int flags, int width, int height, int style) {
    Add(Kind::EditText, id, flags, width, height).style = style;
    return true;
}

bool GeDialog::AddEditSlider(int id, int flags, int width, int height) {
    Add(Kind::Slider, id, flags, width, height).value = 0.0;
    return true;
}

bool GeDialog::AddUserArea(int id, int flags, int width, int height) {
    Add(Kind::UserArea, id, flags, width, height);
    return true;
}

bool GeDialog::AttachUserArea(GeUserArea& area, int id) {
    Gadget* gadget = FindGadget(id);
    if (!gadget || gadget->kind != Kind::UserArea) return false;
    gadget->userArea = &area;
    area.dialog_ = this;
    area.id_ = id;
    area.width_ = gadget->width;
    area.height_ = gadget->height;
    area.Redraw();
    return true;
}

iCustomGui* GeDialog::AddCustomGui(int id, int type, const String& name, int flags, int width, int height,
                                   const BaseContainer& settings) {
    const auto plugin = FindPlugin(type, PLUGINTYPE::CUSTOMGUI);
    const std::shared_ptr<iCustomGui> gui =
        plugin ? static_cast<CustomGuiData&>(*plugin->instance).Alloc(settings) : nullptr;
    if (!gui) return nullptr;
    gui->parent_ = this;
    gui->id_ = id;
    if (!gui->BuildLayout()) return nullptr;
    Add(Kind::Custom, id, flags, width, height, name).customGui = gui;
    return gui.get();
}

bool GeDialog::SetString(int id, const String& text) {
    Gadget* gadget = FindGadget(id);
    if (gadget) gadget->text = text;
    return gadget != nullptr;
}

bool GeDialog::SetBool(int id, bool value) {
    Gadget* gadget = FindGadget(id);
    if (gadget) gadget->value = value;
    return gadget != nullptr;
}

bool GeDialog::SetFloat(int id, double value, double minimum, double maximum, double step, double typedMaximum) {
    Gadget* gadget = FindGadget(id);
    if (!gadget) return false;
    gadget->value = value;
    gadget->minimum = minimum;
    gadget->maximum = std::max(maximum, typedMaximum);
    gadget->step = step;
    return true;
}

bool GeDialog::GetString(int id, String& text) const {
    const Gadget* gadget = FindGadget(id);
    if (gadget) text = gadget->text;
    return gadget != nullptr;
}

bool GeDialog::GetBool(int id, bool& value) const {
    const Gadget* gadget = FindGadget(id);
    if (gadget) value = gadget->value.GetBool();
    return gadget != nullptr;
}

bool GeDialog::GetFloat(int id, double& value) const {
    const Gadget* gadget = FindGadget(id);
    if (gadget) value = gadget->value.GetFloat();
    return gadget != nullptr;
}

bool GeDialog::Enable(int id, bool isEnabled) {
    Gadget* gadget = FindGadget(id);
    if (gadget) gadget->isEnabled = isEnabled;
    return gadget != nullptr;
}

bool GeDialog::Activate(int id) {
    if (!FindGadget(id)) return false;
    activeGadget_ = id;
    return true;
}

bool GeDialog::SendMessage(int id, const BaseContainer& message) {
    const Gadget* gadget = FindGadget(id);
    BaseContainer result;
    return gadget && gadget->customGui && gadget->customGui->Message(message, result);
}

bool RenameDialog(String* name) {
    auto& names = DialogDesk::Get().names;
    if (names.empty()) return false;
    const std::optional<String> answer = std::move(names.front());
    names.pop_front();
    if (answer) *name = *answer;
    return answer.has_value();
}
