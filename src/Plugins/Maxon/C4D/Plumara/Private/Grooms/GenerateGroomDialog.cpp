#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GenerateGroomDialog.h"

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/DialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

Filename GenerateGroomDialog::GetDefaultDirectory() {
    const Filename shared = ToMaxonString(Plugins::Plumara::OperatorDefinitionLibraryInstance().GetDefaultGroomsPath());
    return GeFExist(shared, true) ? shared : GeGetPluginPath() + "Grooms";
}

bool GenerateGroomDialog::CreateLayout() {
    constexpr int LabelWidth = 100;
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
    AddStaticText(nextId++, BFH_SCALEFIT, 0, 0, {});
    AddButton(Cancel, BFH_RIGHT, 0, 0, "Cancel");
    AddButton(Generate, BFH_RIGHT, 0, 0, "Generate");
    GroupEnd();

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
    if (id == Directory && GetString(id, text)) directory_ = text;
    if (id == Thumbnail && GetString(id, text)) thumbnail_ = text;
    if (id == ChooseDirectory && FileSelect(directory_, FILESELECT::DIRECTORY, "Select")) UpdateDialog();
    if (id == ChooseThumbnail && FileSelect(thumbnail_, FILESELECT::LOAD, "Select")) UpdateDialog();
    if (id == Cancel) Close();
    if (id == Generate) Confirm();
    return GeDialog::Command(id, message);
}

void GenerateGroomDialog::Confirm() {
    if (!GeFExist(directory_, true)) {
        ShowMessageBox("Directory is invalid");
    } else if (thumbnail_ != Filename() && !GeFExist(thumbnail_)) {
        ShowMessageBox("Thumbnail is invalid");
    } else {
        Close();
    }
}

bool RegisterGenerateGroomDialogCommand() {
    using Command = DialogCommand<GenerateGroomDialog, PluginId::GenerateGroomCommand, 400, 160>;
    return RegisterCommandPlugin(PluginId::GenerateGroomCommand, GeLoadString(StringId::GenerateGroomCommand), 0,
                                 AutoIcon("PlumaraGenerateGroom"), {}, std::make_unique<GuardedCommand<Command>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
