#pragma once

#include "Platform/Host/Plugins/BaseData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tools/EditorWindow.h"
#include "Platform/Host/Values/Flags.h"

class SplineData;

/// The state of a tool that can be used.
inline constexpr int CMD_ENABLED = 0x40000000;

enum class TOOLDRAWFLAGS { NONE = 0, HIGHLIGHT = 2 };
HOST_FLAG_SET(TOOLDRAWFLAGS)

enum class TOOLDRAW { NONE = 0, HIGHLIGHTS = 4 };

// Messages to a tool, each with the type that its data points to.
inline constexpr int MSG_TOOL_ASK = 200000285;     ///< `ToolAskMsgData`
inline constexpr int MSG_TOOL_RESIZE = 440000137;  ///< `ToolResizeData`

/// Asks what the tool allows at the cursor.
struct ToolAskMsgData {
    int cursor_x = 0, cursor_y = 0;
    bool use_middlemouse = false;
    bool resize_allowed = false;
};

/// One step of dragging a brush's size (sideways) or strength (up and down).
struct ToolResizeData {
    enum Pass { RESIZE_PASS_INIT = 0, RESIZE_PASS_RESIZE = 2, RESIZE_PASS_END = 3 };

    /// What the tool asks to be shown meanwhile.
    struct Falloff {
        bool show = false;
        const SplineData* curve = nullptr;
        double size = 0;
        double strength = 0;
        Vector position;
        double offset = 0;
    };

    Pass pass = RESIZE_PASS_INIT;
    int delta = 0;
    bool horizontal = true;
    /// The tool's container.
    BaseContainer* data = nullptr;

    // The tool's answers.
    bool cross_type = false;  ///< Both directions count.
    bool changed = false;
    String cursor_text = {};
    Falloff falloff = {};
};

/// A tool of the viewport. It has one instance, and `data` is the container that the host keeps for it.
class ToolData : public BaseData {
public:
    /// Called when the tool is picked, whatever `GetState` says. Until it succeeds the tool gets no input, and it is
    /// called again before each.
    virtual bool InitTool(BaseDocument*, BaseContainer& /*data*/, BaseThread*) { return true; }
    virtual int GetState(BaseDocument*) { return CMD_ENABLED; }

    /// The cursor has moved. `info` holds the qualifiers.
    virtual bool GetCursorInfo(BaseDocument*, BaseContainer& /*data*/, BaseDraw*, double /*x*/, double /*y*/,
                               BaseContainer& /*info*/) {
        return false;
    }
    /// A button was pressed. These two answer true when they have used the input.
    virtual bool MouseInput(BaseDocument*, BaseContainer& /*data*/, BaseDraw*, EditorWindow*,
                            const BaseContainer& /*input*/) {
        return false;
    }
    virtual bool KeyboardInput(BaseDocument*, BaseContainer& /*data*/, BaseDraw*, EditorWindow*,
                               const BaseContainer& /*input*/) {
        return false;
    }

    /// Called twice in each drawing: without flags, then for the highlights.
    virtual TOOLDRAW Draw(BaseDocument*, BaseContainer& /*data*/, BaseDraw*, BaseDrawHelp*, BaseThread*,
                          TOOLDRAWFLAGS) {
        return TOOLDRAW::NONE;
    }

    virtual bool Message(BaseDocument*, BaseContainer& /*data*/, int /*type*/, void* /*messageData*/) { return true; }
};

/// A tool whose settings have a description.
class DescriptionToolData : public ToolData {
public:
    virtual int GetToolPluginId() = 0;
    /// The name of the description.
    virtual String GetResourceSymbol() = 0;

    /// Gives the settings that `data` lacks their described defaults.
    bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* thread) override;
};

bool RegisterToolPlugin(int id, const String& name, int info, PluginIcon icon, const String& help,
                        std::unique_ptr<ToolData> tool);
