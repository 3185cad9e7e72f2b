/*
 * Routes key presses and draw passes of the scene to the active object. Delete and Backspace
 * become the modifier's own delete command while its editing mode is 1 or 2; other keys and states
 * go on to the base class. Drawing accepts more than the edit-guides modifier: a Plumara modifier
 * whose hair draw flags contain the editing flag is drawn. The hook keeps no state of its own and
 * looks the active object up again in each call.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesSceneHook.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tools/Input.h"
#include "Plugins/Maxon/C4D/Nodes/Notifications.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedSceneHook.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// The type must match exactly, so a caller may read the EditingMode parameter of a non-null result
// without a further check.
BaseObject* EditGuidesSceneHook::GetSelectedEditGuidesOperator(const BaseDocument* doc) {
    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    return active && active->GetType() == PluginId::EditGuidesModifier ? active : nullptr;
}

bool EditGuidesSceneHook::KeyboardInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* view, EditorWindow* window,
                                        const BaseContainer& input) {
    const int key = input.GetInt32(BFM_INPUT_CHANNEL);
    if (key == KEY_DELETE || key == KEY_BACKSPACE) {
        if (BaseObject* op = GetSelectedEditGuidesOperator(doc)) {
            const int mode = op->GetDataInstance()->GetInt32(EditGuidesModifier::EditingMode);
            if (mode == 1 || mode == 2) {
                SendDescriptionCommand(op, EditGuidesModifier::DeleteButton);
                // Returning true marks the key as handled, which keeps the host from applying it
                // to the modifier itself.
                return true;
            }
        }
    }
    return SceneHookData::KeyboardInput(node, doc, view, window, input);
}

bool EditGuidesSceneHook::Draw(BaseSceneHook*, BaseDocument* doc, BaseDraw* view, BaseDrawHelp*, BaseThread*,
                               SCENEHOOKDRAW flags) {
    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    // A pass that is skipped still returns true; false comes only from a modifier's draw whose
    // result is not OK.
    if (!HasAny(flags, SCENEHOOKDRAW::DRAW_PASS) || !active || !IsPlumara(active)) return true;
    PlModifier* modifier = PlModifier::FromObject(active);
    if (!modifier || !(modifier->GetHairDrawFlags() & IStrandBuilder::DrawEditing)) return true;
    // Without a help the operator draws its editing display, which its own draw as an object leaves out.
    return modifier->Draw(active, DRAWPASS::OBJECT, view, nullptr) == DRAWRESULT::OK;
}

bool RegisterEditGuidesSceneHook() {
    return RegisterSceneHookPlugin(
        PluginId::EditGuidesSceneHook, GeLoadString(StringId::EditGuidesSceneHook), 0x20000004,
        [] { return std::make_unique<GuardedSceneHook<EditGuidesSceneHook>>(); }, 5000, 0);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
