/*
 * Opens the plug-in's progress dialog and publishes its address in an atomic pointer, through
 * which jobs report progress and notice a cancel. Execute must have run before GetDialogInstance
 * can return a dialog.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"

#include <atomic>

#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int Centered = -2;
constexpr int DialogWidth = 300;
constexpr int DialogHeight = 27;

/// Jobs on evaluation threads ask for it while the main thread opens the dialog.
std::atomic<AnimationProgressDialog*> dialogInstance = nullptr;

}  // namespace

AnimationProgressDialogCommand::~AnimationProgressDialogCommand() {
    // A plug-in that is unloaded takes its dialog with it.
    AnimationProgressDialog* own = &dialog_;
    // Cleared only while it still points to this dialog, so another instance's dialog stays
    // published.
    dialogInstance.compare_exchange_strong(own, nullptr);
}

bool AnimationProgressDialogCommand::Execute(BaseDocument*, GeDialog*) {
    // A running dialog is kept, since a new layout would set its progress back to 0.
    if (dialog_.IsOpen()) return true;
    dialog_.Open(DLG_TYPE::ASYNC, PluginId::AnimationProgressDialogCommand, Centered, Centered, DialogWidth,
                 DialogHeight);
    dialogInstance = &dialog_;
    return true;
}

bool AnimationProgressDialogCommand::RestoreLayout(void*) {
    return dialog_.RestoreLayout(PluginId::AnimationProgressDialogCommand);
}

AnimationProgressDialog* AnimationProgressDialogCommand::GetDialogInstance() {
    AnimationProgressDialog* dialog = dialogInstance;
    // The pointer stays set after the dialog closes, so IsOpen decides; a closed dialog gives
    // null, which AnimationModifier takes as a cancel.
    return dialog && dialog->IsOpen() ? dialog : nullptr;
}

// Hidden from the plug-in menu, because the command is started by its id, as StartRecording does.
bool RegisterAnimationProgressDialogCommand() {
    const String name = GeLoadString(StringId::AnimationProgressDialogCommand);
    return RegisterCommandPlugin(PluginId::AnimationProgressDialogCommand, name, PLUGINFLAG_HIDEPLUGINMENU,
                                 AutoIcon("PlumaraAnimationCache", false), name,
                                 std::make_unique<GuardedCommand<AnimationProgressDialogCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
