/*
 * Lets scripts find the open dialogs, read and fill in their gadgets and click their buttons. A
 * `Dialog` is a plain pointer that is looked up among the open dialogs before it is used, so a
 * script that holds one after it closed gets an error. Gadgets are addressed by id or by a label
 * that `GetLabel` works out from the layout. Clicks and typed values go through `Act`, while reads
 * take the gadgets as they stand. Answers to questions, file dialogs and rename dialogs are queued
 * before the step that asks for them.
 */
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/CustomGui.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Program/Binding.h"

namespace Host {
namespace {

using namespace py::literals;

/// `host.Dialog`.
struct Dialog {
    // Compares addresses only and does not follow the pointer, so it can be asked after the dialog
    // is gone.
    bool IsOpen() const { return std::ranges::count(GetOpenDialogs(), dialog) > 0; }

    GeDialog& Get() const {
        if (!IsOpen()) throw ScriptError("The dialog is closed");
        return *dialog;
    }

    // Not owned, and possibly dangling once the dialog has closed; go through `Get` to use it.
    GeDialog* dialog;
};

Dialog GetDialog(const std::optional<std::string>& title) {
    // Pending events run first, so that a dialog which an earlier step has yet to open is found.
    Settle();
    const std::vector<GeDialog*> open = GetOpenDialogs();
    // Without a title, the last in the list is taken, which is the one opened last.
    GeDialog* dialog = title ? FindDialog(*title) : open.empty() ? nullptr : open.back();
    if (!dialog) throw ScriptError(title ? "No dialog \"" + *title + "\" is open" : "No dialog is open");
    return {dialog};
}

std::map<int, std::string> ListButtons(const Dialog& dialog) {
    std::map<int, std::string> captions;
    // Disabled buttons are left out, and so are missing from the choices that `ClickButton` offers
    // in its error.
    for (const Gadget& gadget : dialog.Get().GetGadgets())
        if (const auto caption = GetCaption(gadget); caption && gadget.isEnabled)
            captions[gadget.id] = caption->EscapedBytes().Utf8();
    return captions;
}

void ClickButton(const Dialog& dialog, const IdOrName& button, bool isDouble) {
    Act([&](String* error) {
        const auto* caption = std::get_if<std::string>(&button);
        // The caption is first read with its escapes undone, as `ListButtons` spells it, and then
        // tried as it stands on the next line. An id is passed on unchecked, leaving it to the
        // click to report a failure.
        int id = caption ? FindButton(dialog.Get(), String::FromEscapedBytes(*caption)) : std::get<int>(button);
        if (caption && id == NOTOK) id = FindButton(dialog.Get(), *caption);
        if (caption && id == NOTOK) {
            std::vector<std::string> captions;
            for (const auto& [known, text] : ListButtons(dialog)) captions.push_back(text);
            throw ScriptError("\"" + dialog.Get().GetWindowTitle() + "\" has no button \"" + *caption + "\"; " +
                              DescribeChoices(captions, *caption));
        }
        return (isDouble ? DoubleClick : Click)(dialog.Get(), id, error);
    });
}

/// What a field, slider or check box is called: a check box its caption, any other the text just before it in its
/// row, without the colon, as "Scale:" names the slider after it. Empty for a gadget without one.
std::string GetLabel(const Gadget& gadget, const Gadget* before) {
    if (gadget.kind == Gadget::Kind::Checkbox || gadget.kind == Gadget::Kind::RadioText)
        return gadget.text.EscapedBytes().Utf8();
    // A custom gadget that has a caption of its own is listed as a button by `ListButtons`, so it
    // gets no label here.
    const bool isValue = gadget.kind == Gadget::Kind::EditText || gadget.kind == Gadget::Kind::Slider ||
                         (gadget.kind == Gadget::Kind::Custom && !GetCaption(gadget));
    // The text must be the gadget directly before and have the same parent; a text that ends the
    // previous row does not name the first field of the next.
    if (!isValue || !before || before->kind != Gadget::Kind::StaticText || before->parent != gadget.parent) return {};
    // Any run of colons and spaces at the end is cut, so "Size : " gives "Size". A text of nothing
    // else gives an empty label, which counts as none.
    std::string label = before->text.EscapedBytes().Utf8();
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

/// The labelled gadgets of a dialog, by id.
std::map<int, std::string> ListLabels(const GeDialog& dialog) {
    std::map<int, std::string> labels;
    const Gadget* before = nullptr;
    for (const Gadget& gadget : dialog.GetGadgets()) {
        if (const std::string label = GetLabel(gadget, before); !label.empty()) labels[gadget.id] = label;
        // Moves on for every gadget, labelled or not, so one text names only the gadget right
        // after it and not a second field behind that.
        before = &gadget;
    }
    return labels;
}

int FindGadget(const Dialog& dialog, const IdOrName& key) {
    const auto* label = std::get_if<std::string>(&key);
    // An id is returned without a look at the dialog; `ReadGadget` checks for itself that it
    // exists.
    if (!label) return std::get<int>(key);
    std::vector<std::string> known;
    // The map runs in order of id, so of several gadgets with the same label the one with the
    // lowest id is found.
    for (const auto& [id, text] : ListLabels(dialog.Get())) {
        if (text == *label) return id;
        known.push_back(text);
    }
    throw ScriptError("\"" + dialog.Get().GetWindowTitle() + "\" has no gadget \"" + *label + "\"; " +
                      DescribeChoices(known, *label));
}

py::object ReadGadget(const Dialog& dialog, const IdOrName& key) {
    const int id = FindGadget(dialog, key);
    const Gadget* gadget = dialog.Get().FindGadget(id);
    if (!gadget) throw ScriptError("Gadget " + String::IntToString(id) + " does not exist");
    if (gadget->customGui) return ToPython(gadget->customGui->GetData().GetValue());
    // A gadget that holds no value reads as its text.
    return ToPython(gadget->value.GetType() == DA_NIL ? GeData(gadget->text) : gadget->value);
}

void WriteGadget(const Dialog& dialog, const IdOrName& key, const py::object& value) {
    // Converted here and not in the action, because it reads a Python object and `Act` releases
    // the lock.
    const GeData data = ToPlainValue(value);
    const int id = FindGadget(dialog, key);
    // The dialog is looked up again inside the action, since the events handled before it may have
    // closed it.
    Act([&](String* error) { return EnterValue(dialog.Get(), id, data, error); });
}

std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    // File dialogs are taken from the list as well, but not reported.
    for (const Prompt& prompt : TakePrompts())
        if (prompt.kind != Prompt::Kind::File) texts.push_back(prompt.text.EscapedBytes().Utf8());
    return texts;
}

}  // namespace

void BindDialogs(py::module_& module) {
    // No constructor is bound, so scripts get a `Dialog` only from `dialog` below.
    py::class_<Dialog>(module, "Dialog",
                       "An open dialog. dialog[id or label] reads a gadget, and types into a field or slider.")
        .def("__getitem__", ReadGadget)
        .def("__setitem__", WriteGadget)
        .def(
            "gadgets", [](const Dialog& dialog) { return ListLabels(dialog.Get()); },
            "The labels of the fields, sliders and check boxes, by id.")
        .def_property_readonly("title",
                               [](const Dialog& dialog) { return dialog.Get().GetWindowTitle().EscapedBytes().Utf8(); })
        .def_property_readonly("is_open", &Dialog::IsOpen)
        .def("buttons", ListButtons, "The captions or tooltips of the enabled buttons, by id.")
        .def("click", ClickButton, "button"_a, "double"_a = false, "Clicks a button, given by id, caption or tooltip.")
        .def("close", [](const Dialog& dialog) { dialog.Get().Close(); });

    module.def("dialog", GetDialog, "title"_a = py::none(), "The open dialog of a title, or the one opened last.");
    module.def("answer", QueueAnswer, "yes"_a, "Gives the answer to the next question beforehand; otherwise it is no.");
    module.def(
        "choose_file", [](const py::object& path) { QueueFileChoice(ToFilename(path)); }, "path"_a,
        "Gives the choice in the next file dialog beforehand; otherwise it is cancelled.");
    module.def(
        "give_name", [](const std::string& name) { QueueName(String::FromEscapedBytes(name)); }, "name"_a,
        "Gives the name for the next rename dialog beforehand; otherwise it is cancelled.");
    module.def("messages", TakeMessages, "The texts of the message boxes and questions since the last call.");
}

}  // namespace Host
