/*
 * Builds the About window, a logo beside a column of version, description and Close button, and
 * the command that opens it. The texts come from AboutPlumaraCommand and the picture from
 * AutoIcon. The command owns the dialog as a member, so the window outlives the call of Execute
 * that opened it, and the host can restore it with a saved layout.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraDialog.h"

#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int ScreenCenter = -2;
constexpr int DialogWidth = 500;
constexpr int DialogHeight = 250;

// Gadget sizes, in the host's encoding.
constexpr int LogoSize = 0x200000;
constexpr int TextWidth = 0x5D0000;
constexpr int LineHeight = 0x78000;
constexpr int AboutTextHeight = 0x2F8000;

constexpr int GroupLayout = BFH_LEFT | BFV_FIT;
constexpr int FillCell = BFH_SCALEFIT | BFV_SCALEFIT;

}  // namespace

bool AboutPlumaraDialog::CreateLayout() {
    SetTitle("About Plumara C4D");
    // Two columns in one row: AddLogo fills the first cell and the text group the second, so their
    // order here decides which stands on the left.
    GroupBegin(OuterGroup, GroupLayout, 2, 1);
    GroupBorderSpace(10, 10, 10, 10);
    AddLogo();

    GroupBegin(TextGroup, GroupLayout, 1, 3);
    GroupBorderSpace(5, 5, 5, 5);
    AddStaticText(VersionText, FillCell, TextWidth, LineHeight, AboutPlumaraCommand::GetPlumaraVersionText());
    AddMultiLineEditText(AboutText, FillCell, TextWidth, AboutTextHeight,
                         DR_MULTILINE_READONLY | DR_MULTILINE_WORDWRAP);
    // The gadget is created without its content, so the text is set once it exists. The user can
    // read it but not edit it.
    SetString(AboutText, AboutPlumaraCommand::GetPlumaraAboutText());
    AddButton(CloseButton, FillCell, TextWidth, LineHeight, "Close");
    GroupEnd();

    GroupEnd();
    return true;
}

void AboutPlumaraDialog::AddLogo() {
    BaseContainer settings;
    // Makes the gadget a plain picture that cannot be pressed.
    settings.SetBool(BITMAPBUTTON_BUTTON, false);
    iCustomGui* gui = AddCustomGui(Logo, CUSTOMGUI_BITMAPBUTTON, {}, BFH_LEFT | BFV_TOP, LogoSize, LogoSize, settings);
    // When the gadget could not be made, the cast gives null and the dialog simply appears without
    // its logo.
    if (auto* image = dynamic_cast<BitmapButtonCustomGui*>(gui))
        image->SetImage(*AutoIcon("PlumaraLogoHighRes").GetBitmap());
}

bool AboutPlumaraDialog::Command(int id, const BaseContainer& message) {
    if (id == CloseButton) Close();
    // Every message, that of the Close button included, is still passed on to the base class.
    return GeDialog::Command(id, message);
}

bool AboutPlumaraDialogCommand::Execute(BaseDocument*, GeDialog*) {
    // An asynchronous dialog stays open while the user works on, so the command can be called
    // again meanwhile; a second call then leaves the open window alone.
    if (!dialog_.IsOpen())
        dialog_.Open(DLG_TYPE::ASYNC, PluginId::AboutPlumaraDialogCommand, ScreenCenter, ScreenCenter, DialogWidth,
                     DialogHeight);
    return true;
}

bool AboutPlumaraDialogCommand::RestoreLayout(void*) {
    // Uses the same id as Open, by which the host matches a saved window to this command.
    return dialog_.RestoreLayout(PluginId::AboutPlumaraDialogCommand);
}

bool RegisterAboutPlumaraDialogCommand() {
    const String name = GeLoadString(StringId::AboutPlumaraDialogCommand);
    return RegisterCommandPlugin(PluginId::AboutPlumaraDialogCommand, name, 0, AutoIcon("PlumaraLogo"), name,
                                 std::make_unique<GuardedCommand<AboutPlumaraDialogCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
