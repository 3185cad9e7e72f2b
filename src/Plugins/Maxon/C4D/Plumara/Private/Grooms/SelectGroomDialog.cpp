/*
 * Shows a folder of groom templates as a grid of buttons and creates the chosen one in the scene.
 * Gadget events arrive in Command, which changes the folder, the choice or the slider values;
 * UpdateDialog then rebuilds the grid from the disk and the scene's selection. Creation runs
 * through a second, hidden command: CreateSelected copies path, scale and detail into static
 * members of SelectGroomCommand and only then calls it by its id. Other code reaches the dialog
 * through ShowGroomInPicker, which looks up the registered plugin.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/DialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

/// For gadgets that are never addressed, however many a folder needs.
constexpr int NoId = 0;

// The scale and detail that a groom is made at: the sliders' ranges and steps, and how far a typed scale may go.
constexpr double MinimumScale = 0.01, MaximumSliderScale = 5, ScaleStep = 0.01, MaximumTypedScale = 1000;
constexpr double MinimumDetail = 0.1, MaximumDetail = 5, DetailStep = 0.01;

/// Creates the groom that the picker has asked for.
class SelectGroomCommand : public CommandData {
public:
    // Reads its input from the static members below, because a command that is called by its id is
    // handed no arguments of the picker's. CreateSelected must have filled them first.
    bool Execute(BaseDocument* doc, GeDialog*) override {
        if (!GeFExist(selectedFilePath_)) {
            PlPrintf("The groom %s does not exist", selectedFilePath_.Utf8().c_str());
            return false;
        }
        const AtomArray selection = GetGroomBaseObjects(doc);
        constexpr bool MustMakeStrands = true;
        // For an object that is seen at twice its size, a picker scale of 1 is passed on as 0.5;
        // the hair then takes on the factor 2 and its lengths come out as the template has them.
        return CreateGroom(selectedFilePath_, doc, selection, scale_ / GetMeanScale(selection), detail_,
                           MustMakeStrands);
    }

    static inline Filename selectedFilePath_;
    static inline double scale_ = 0;
    static inline double detail_ = 0;

private:
    /// The hair takes on the scale at which what it grows on is seen, so its lengths must make up for that.
    static double GetMeanScale(const AtomArray& selection) {
        // Only the first selected object decides the scale, even when several are selected. An
        // empty selection passes null, for which GetSeenScale gives 1, so the picker's scale stays
        // as it is.
        return GetSeenScale(selection.empty() ? nullptr : GetDistributionObjectFromLink(selection.front()));
    }
};

}  // namespace

bool SelectGroomDialog::CreateLayout() {
    SetTitle("Select Groom");
    GroupBegin(NoId, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, {}, 600, 150);
    ScrollGroupBegin(NoId, BFH_SCALEFIT | BFV_SCALEFIT, SCROLLGROUP_VERT | SCROLLGROUP_BORDERIN);
    // Of the three nested groups only this one has an id of its own, since UpdateDialog flushes
    // and refills it while the scroll area around it stays.
    GroupBegin(Grid, BFH_SCALEFIT | BFV_TOP, 8, 0);
    GroupEnd();
    GroupEnd();
    GroupEnd();
    AddStaticText(SelectedFile, BFH_SCALEFIT, 0, 0, {});

    GroupBegin(NoId, BFH_SCALEFIT, 5, 1);
    AddStaticText(NoId, BFH_LEFT, 0, 0, "Scale:");
    AddEditSlider(Scale, BFH_SCALEFIT);
    AddStaticText(NoId, BFH_LEFT, 20, 0, {});
    AddStaticText(NoId, BFH_LEFT, 0, 0, "Detail:");
    AddEditSlider(Detail, BFH_SCALEFIT);
    GroupEnd();

    GroupBegin(NoId, BFH_SCALEFIT, 2, 1);
    AddEditText(Directory, BFH_SCALEFIT);
    AddButton(ChooseDirectory, BFH_RIGHT, 0, 0, "...");
    GroupEnd();

    GroupBegin(NoId, BFH_SCALEFIT, 4, 1);
    AddButton(DefaultLocation, BFH_LEFT, 0, 0, "Default Location");
    AddStaticText(NoId, BFH_SCALEFIT, 0, 0, {});
    AddButton(Cancel, BFH_RIGHT, 0, 0, "Cancel");
    AddButton(Create, BFH_RIGHT, 0, 0, "Create");
    GroupEnd();

    SetFloat(Scale, scale_, MinimumScale, MaximumSliderScale, ScaleStep, MaximumTypedScale);
    SetFloat(Detail, detail_, MinimumDetail, MaximumDetail, DetailStep);
    // The grid has no cells until this call, which also fills in the two path texts.
    UpdateDialog();
    return true;
}

// Rebuilds all cells from scratch, so it serves a new folder, a new choice and a changed scene
// alike. The selection is fetched once here and every cell is judged against it.
void SelectGroomDialog::UpdateDialog() {
    const AtomArray selection = GetGroomBaseObjects(GetActiveDocument());
    LayoutFlushGroup(Grid);
    // Must be emptied together with the grid: button ids are derived from the size of this list.
    files_.clear();
    for (const BrowsedFile& entry : BrowseFiles(directory_)) {
        const String suffix = entry.name.GetSuffix();
        if (suffix == "plgroom" || suffix == "png")
            AddGroomCell(FirstGroomButton + static_cast<int>(files_.size()), entry.name, selection);
        // Entries without a button are stored too, which keeps id and index in step. With
        // notes.txt first and a.plgroom second, the groom's button has the id 2301 and its file is
        // files_[1].
        files_.push_back(entry.name);
    }
    LayoutChanged(Grid);
    SetString(Directory, directory_.GetString());
    // Comes after the loop, because AddGroomCell may have dropped the choice.
    SetString(SelectedFile, selectedFile_.GetString());
}

void SelectGroomDialog::AddGroomCell(int buttonId, const Filename& file, const AtomArray& selection) {
    constexpr int IconSize = 32;
    const Filename path = directory_ + file;
    std::string why;
    const bool isSuitable = CreateGroomFileFilter(path, selection, &why);
    // A picture beside the grooms, such as a thumbnail, is shown disabled without a word: only a groom file that
    // cannot be read is worth a line.
    if (!why.empty() && file.GetSuffix() == "plgroom") SayOnceWhyUnreadable(path, why);
    // A choice that no longer suits the selection is dropped before isSelected is worked out, so a
    // disabled cell is never framed as chosen and its name does not linger below the grid.
    if (file == selectedFile_ && !isSuitable) selectedFile_ = {};
    const bool isSelected = file == selectedFile_;
    Filename name = file;
    name.ClearSuffix();

    BaseContainer settings;
    settings.SetBool(BITMAPBUTTON_BUTTON, true);
    settings.SetString(BITMAPBUTTON_TOOLTIP, name.GetString());
    GroupBegin(NoId, BFH_CENTER | BFV_TOP, 1, 3, {}, 2 * IconSize, IconSize);
    if (isSelected) GroupBorderNoTitle(BORDER_THIN_IN);
    if (auto* button = dynamic_cast<BitmapButtonCustomGui*>(
            AddCustomGui(buttonId, CUSTOMGUI_BITMAPBUTTON, {}, BFH_CENTER, IconSize, IconSize, settings))) {
        const std::unique_ptr<BaseBitmap> thumbnail = LoadThumbnail(path);
        // The temporary AutoIcon lives until the end of this statement, so its bitmap is there for
        // the whole call.
        button->SetImage(thumbnail ? *thumbnail : *AutoIcon("PlumaraGroomIcon").GetBitmap());
        button->SetToggleState(isSelected);
    }
    Enable(buttonId, isSuitable);
    AddStaticText(NoId, BFH_CENTER, 0, 0, name.GetString());
    AddStaticText(NoId, BFH_CENTER, 0, 0, String(".") + file.GetSuffix());
    GroupEnd();
}

// The grid is rebuilt at every scene change, so without this memory one bad file would flood the
// console. The reason is part of the key: a file that fails in a new way is named again.
void SelectGroomDialog::SayOnceWhyUnreadable(const Filename& path, const std::string& why) {
    if (!unreadableSaid_.insert(path.Utf8() + '\n' + why).second) return;
    PlPrintf("The groom %s cannot be read: %s", path.Utf8().c_str(), why.c_str());
}

bool SelectGroomDialog::CoreMessage(int id, const BaseContainer&) {
    // The host sends this when the scene changes, which includes the selection, and so the greying
    // of the cells follows it.
    if (id == EVMSG_CHANGE) UpdateDialog();
    return true;
}

void SelectGroomDialog::SetDirectory(const Filename& directory) {
    // Without this test, naming the current folder again would clear the choice.
    if (directory == directory_) return;
    directory_ = directory;
    selectedFile_ = {};
    UpdateDialog();
}

void SelectGroomDialog::ShowGroom(const Filename& path) {
    directory_ = path.GetDirectory();
    selectedFile_ = path.GetFileString();
    // A closed dialog has no gadgets to fill; CreateLayout calls UpdateDialog when it opens and
    // picks up the two values then.
    if (IsOpen()) UpdateDialog();
}

bool SelectGroomDialog::Command(int id, const BaseContainer& message) {
    switch (id) {
        case Directory:
            // Text that names no existing folder, such as a half-typed path, is ignored and the
            // grid stays as it was.
            if (String text; GetString(id, text) && GeFExist(text, true)) SetDirectory(text);
            break;
        case ChooseDirectory:
            // The file dialog works on a copy, so cancelling it leaves the current folder
            // untouched.
            if (Filename chosen = directory_; FileSelect(chosen, FILESELECT::DIRECTORY, "Select")) SetDirectory(chosen);
            break;
        case DefaultLocation: SetDirectory(GenerateGroomDialog::GetDefaultDirectory()); break;
        case Scale: GetFloat(id, scale_); break;
        case Detail: GetFloat(id, detail_); break;
        case Cancel: Close(); break;
        case Create: CreateSelected(); break;
        default:
            // Lets through only ids that belong to a listed entry: with three entries, 2300 to
            // 2302.
            if (id < FirstGroomButton || id - FirstGroomButton >= std::ssize(files_)) break;
            selectedFile_ = files_[id - FirstGroomButton];
            // A single click rebuilds the grid to move the frame to the new choice; a double click
            // creates the groom at once.
            message.GetBool(BFM_INPUT_DOUBLECLICK) ? CreateSelected() : UpdateDialog();
    }
    return GeDialog::Command(id, message);
}

void SelectGroomDialog::CreateSelected() {
    // The file is looked for again, since it may have been deleted after the grid was built. The
    // dialog stays open in that case.
    if (selectedFile_ == Filename() || !GeFExist(directory_ + selectedFile_)) return MessageDialog("No groom selected");
    SelectGroomCommand::selectedFilePath_ = directory_ + selectedFile_;
    SelectGroomCommand::scale_ = scale_;
    SelectGroomCommand::detail_ = detail_;
    // The command reads the three static values as it runs, so they have to be set before this
    // call.
    CallCommand(PluginId::SelectGroomCommand);
    Close();
}

using SelectGroomDialogCommand = DialogCommand<SelectGroomDialog, PluginId::SelectGroomDialogCommand, 600, 300>;

// Does nothing when the plugin is not registered or its instance is not of the expected type.
void ShowGroomInPicker(const Filename& path) {
    const auto plugin = FindPlugin(PluginId::SelectGroomDialogCommand, PLUGINTYPE::COMMAND);
    if (auto* command = plugin ? dynamic_cast<SelectGroomDialogCommand*>(plugin->instance.get()) : nullptr)
        command->GetDialog().ShowGroom(path);
}

bool RegisterSelectGroomDialogCommand() {
    using Command = SelectGroomDialogCommand;
    return RegisterCommandPlugin(PluginId::SelectGroomDialogCommand, GeLoadString(StringId::SelectGroomDialogCommand),
                                 0, AutoIcon("PlumaraGroomPicker"), {}, std::make_unique<GuardedCommand<Command>>());
}

bool RegisterSelectGroomCommand() {
    const String name = GeLoadString(StringId::SelectGroomCommand);
    // Kept out of the plugin menu, as it depends on values that the picker sets.
    return RegisterCommandPlugin(PluginId::SelectGroomCommand, name, PLUGINFLAG_HIDEPLUGINMENU, nullptr, name,
                                 std::make_unique<GuardedCommand<SelectGroomCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
