#pragma once

#include "Platform/Host/Plugins/NodeData.h"

using BaseSceneHook = BaseList2D;

enum class SCENEHOOKDRAW { NONE = 0, DRAW_PASS = 1, HIGHLIGHT_PASS = 4 };
HOST_FLAG_SET(SCENEHOOKDRAW)

/// The plug-in side of a scene hook: a node that every document has, and that sees its input and drawing.
class SceneHookData : public NodeData {
public:
    /// True when the key was used, so that nobody else gets it.
    virtual bool KeyboardInput(BaseSceneHook*, BaseDocument*, BaseDraw*, EditorWindow*,
                               const BaseContainer& /*input*/) {
        return false;
    }

    virtual bool Draw(BaseSceneHook*, BaseDocument*, BaseDraw*, BaseDrawHelp*, BaseThread*, SCENEHOOKDRAW) {
        return true;
    }
};
