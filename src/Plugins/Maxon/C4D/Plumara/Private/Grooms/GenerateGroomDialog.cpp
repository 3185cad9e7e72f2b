/*
 * Collects a name, a folder, an optional thumbnail and one checkbox, then turns the linked hair
 * object into a groom file. Folder and thumbnail live in members that Command keeps in step with
 * their fields, while the name and the checkbox are read from their gadgets when Generate is
 * pressed. Confirm checks the input, records the groom in memory and only then touches the disk.
 * The command at the end owns the dialog and hands it the selected hair object before opening it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GenerateGroomDialog.h"

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GroomRecorder.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// The longest name of a file that the folder takes, in bytes.
std::size_t GetLongestFileName(const Filename& directory) {
    // Used when pathconf gives no positive limit: it returns -1 both on an error and where the
    // folder sets none.
    constexpr long Posix = 255;
    const long longest = pathconf(directory.Utf8().c_str(), _PC_NAME_MAX);
    return static_cast<std::size_t>(longest > 0 ? longest : Posix);
}

}  // namespace

Filename GenerateGroomDialog::GetDefaultDirectory() {
    const Filename shared = ToMaxonString(Plugins::Plumara::OperatorDefinitionLibraryInstance().GetDefaultGroomsPath());
    // The fallback is not tested here; Confirm refuses a folder that does not exist.
    return GeFExist(shared, true) ? shared : GeGetPluginPath() + "Grooms";
}

bool GenerateGroomDialog::CreateLayout() {
    constexpr int LabelWidth = 100;
    // Each row takes two ids, for its group and its label: the three rows use 2100 to 2105, the
    // last group 2106 and its empty text 2107.
    int nextId = FirstLayoutId;
    const auto addRow = [&](const char* label, int field, int chooseButton) {
        GroupBegin(nextId++, BFH_SCALEFIT, 3, 1);
        AddStaticText(nextId++, BFH_LEFT, LabelWidth, 0, label);
        AddEditText(field, BFH_SCALEFIT);
        if (chooseButton != NOTOK) AddButton(chooseButton, BFH_RIGHT, 0, 0, "...");
        GroupEnd();
    };
    SetTitle("Generate Groom");
    addRow("Name", Name, NOTOK);
    addRow("Directory", Directory, ChooseDirectory);
    addRow("Thumbnail", Thumbnail, ChooseThumbnail);

    GroupBegin(nextId++, BFH_SCALEFIT, 4, 1);
    AddCheckbox(BaseIsOptional, BFH_LEFT, 0, 0, "Base Object is Optional");
    // The empty text takes up the spare width, which keeps the buttons at the right edge.
    AddStaticText(nextId++, BFH_SCALEFIT, 0, 0, {});
    AddButton(Cancel, BFH_RIGHT, 0, 0, "Cancel");
    AddButton(Generate, BFH_RIGHT, 0, 0, "Generate");
    GroupEnd();

    // The name starts afresh whenever the layout is built, whereas folder and thumbnail come back
    // from the members.
    SetString(Name, "New Groom");
    UpdateDialog();
    return true;
}

void GenerateGroomDialog::UpdateDialog() {
    SetString(Directory, directory_.GetString());
    SetString(Thumbnail, thumbnail_.GetString());
}

bool GenerateGroomDialog::Command(int id, const BaseContainer& message) {
    String text;
    // Typed text goes into the member at once, so Confirm needs no second look at these two
    // fields.
    if (id == Directory && GetString(id, text)) directory_ = text;
    if (id == Thumbnail && GetString(id, text)) thumbnail_ = text;
    // A cancelled selection leaves the fields as they are.
    if (id == ChooseDirectory && FileSelect(directory_, FILESELECT::DIRECTORY, "Select")) UpdateDialog();
    if (id == ChooseThumbnail && FileSelect(thumbnail_, FILESELECT::LOAD, "Select")) UpdateDialog();
    if (id == Cancel) Close();
    if (id == Generate) Confirm();
    return GeDialog::Command(id, message);
}

std::optional<Filename> GenerateGroomDialog::GetTargetPath() {
    String name;
    GetString(Name, name);
    std::wstring wide;
    std::string fault;
    try {
        wide = ToWString(name);
        // The fault reads as the rest of a sentence that starts with "The name".
        if (const std::string why = FindGroomNameFault(wide); !why.empty()) fault = "The name " + why;
    } catch (const std::range_error&) {
        fault = "The name is not text";
    }
    if (!fault.empty()) {
        ShowMessageBox(fault.c_str());
        return std::nullopt;
    }
    const wchar_t* extension = Plugins::Plumara::OperatorDefinitionLibraryInstance().GetFileExtension();
    // The extension is added before measuring because it counts towards the limit, which is in
    // bytes: with a limit of 255, 130 letters of two UTF-8 bytes each come to 260 and are refused.
    const Filename file(ToMaxonString(Core::Template::AppendFileExtension(wide, extension)));
    if (const std::size_t longest = GetLongestFileName(directory_); file.Utf8().size() > longest) {
        const std::string why = "The name is too long: a file's name in that folder takes at most " +
                                std::to_string(longest) + " bytes, with its extension ." + file.GetSuffix().Utf8();
        ShowMessageBox(why.c_str());
        return std::nullopt;
    }
    return directory_ + file;
}

// An empty string means that no thumbnail was asked for, which is a success; nullopt means that a
// message has been shown.
std::optional<std::string> GenerateGroomDialog::ReadThumbnail() {
    if (thumbnail_ == Filename()) return std::string();
    BaseFile file;
    std::string bytes;
    char buffer[1 << 16];
    if (file.Open(thumbnail_, FILEOPEN::READ))
        for (std::size_t count; (count = file.ReadBytes(buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
    // Decoding serves only as a test: the groom gets the file's own bytes, not a re-encoded image.
    if (BaseBitmap bitmap; !bitmap.InitFromPng(bytes)) {
        ShowMessageBox("Thumbnail is not a PNG image");
        return std::nullopt;
    }
    return bytes;
}

void GenerateGroomDialog::Confirm() {
    if (!GeFExist(directory_, true)) {
        const std::string why = directory_ == Filename()
                                    ? "No directory is chosen"
                                    : "The directory " + directory_.Utf8() + " is not a folder that exists";
        return ShowMessageBox(why.c_str());
    }
    if (thumbnail_ != Filename() && !GeFExist(thumbnail_))
        return ShowMessageBox(("The thumbnail " + thumbnail_.Utf8() + " is not a file that exists").c_str());
    BaseDocument* doc = GetActiveDocument();
    // The link is resolved at each press, since the object may have been deleted while the dialog
    // stayed open.
    auto* hair = static_cast<BaseObject*>(hair_.GetLink(doc, PluginId::HairObject));
    if (!hair) return ShowMessageBox("The hair object is gone");
    const std::optional<Filename> path = GetTargetPath();
    // Without a path the thumbnail is not read, so the one test below covers both failures, each
    // already reported.
    const std::optional<std::string> thumbnail = path ? ReadThumbnail() : std::nullopt;
    if (!thumbnail) return;

    RecordedGroom recorded;
    String name;
    bool isBaseOptional = false;
    GetString(Name, name);
    GetBool(BaseIsOptional, isBaseOptional);
    // Recording comes before the question about replacing, so nobody is asked to give up a file
    // for a groom that cannot be made.
    try {
        recorded = RecordGroom(*hair, ToWString(name), isBaseOptional, *thumbnail);
    } catch (const std::runtime_error& error) {
        return ShowMessageBox(error.what());
    }
    if (GeFExist(*path) && !AskUser(L"The groom " + ToWString(path->GetFileString()) + L" exists. Replace it?")) return;
    try {
        WriteGroom(recorded.groom, *path);
    } catch (const std::runtime_error& error) {
        return ShowMessageBox((std::string("The groom cannot be written: ") + error.what()).c_str());
    }

    // Reported only once the file is written, as the losses concern a groom that exists.
    for (const std::string& what : recorded.leftOut)
        PlPrintf("The groom %s does not keep %s", name.Utf8().c_str(), what.c_str());
    ShowGroomInPicker(*path);
    Close();
}

namespace {

/// Opens the dialog on the selected hair object, or says that there is none.
class GenerateGroomDialogCommand : public CommandData {
public:
    bool Execute(BaseDocument* doc, GeDialog*) override {
        constexpr int Centered = -2, Width = 400, Height = 160;
        const BaseObject* hair = FindSelectedHairObject(doc);
        if (!hair) {
            ShowMessageBox("Select the hair object to generate a groom from");
            return true;
        }
        // Set even when the dialog is already open, so running the command again points it at the
        // new selection and keeps the typed values.
        dialog_.SetHairObject(hair);
        if (!dialog_.IsOpen())
            dialog_.Open(DLG_TYPE::ASYNC, PluginId::GenerateGroomCommand, Centered, Centered, Width, Height);
        return true;
    }

    // The id must match the one given to Open, by which the host finds the window again.
    bool RestoreLayout(void*) override { return dialog_.RestoreLayout(PluginId::GenerateGroomCommand); }

private:
    // A member and not a local, because an asynchronous dialog outlives the Execute call that
    // opens it.
    GuardedDialog<GenerateGroomDialog> dialog_;
};

}  // namespace

bool RegisterGenerateGroomDialogCommand() {
    return RegisterCommandPlugin(PluginId::GenerateGroomCommand, GeLoadString(StringId::GenerateGroomCommand), 0,
                                 AutoIcon("PlumaraGenerateGroom"), {},
                                 std::make_unique<GuardedCommand<GenerateGroomDialogCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
