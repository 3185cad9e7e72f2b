#pragma once

#include "Platform/Host/Plugins/SceneHookData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Serves guide editing while none of the plug-in's tools is active: Delete and Backspace delete the selected strands
/// of an edit-guides modifier in the roots or strands mode, in place of the modifier itself, and the selected
/// operator is drawn when it is being edited.
class EditGuidesSceneHook : public SceneHookData {
public:
    bool KeyboardInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* view, EditorWindow* window,
                       const BaseContainer& input) override;
    bool Draw(BaseSceneHook* node, BaseDocument* doc, BaseDraw* view, BaseDrawHelp* help, BaseThread* thread,
              SCENEHOOKDRAW flags) override;

    /// The active object when it is an edit-guides modifier.
    static BaseObject* GetSelectedEditGuidesOperator(const BaseDocument* doc);
};

bool RegisterEditGuidesSceneHook();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
