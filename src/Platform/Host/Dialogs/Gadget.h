#pragma once

#include <array>
#include <memory>

#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/BaseContainer.h"

class GeUserArea;
class iCustomGui;

// How a gadget lies in its cell.
inline constexpr int BFV_CENTER = 0;
inline constexpr int BFV_TOP = 1;
inline constexpr int BFV_FIT = 3;
inline constexpr int BFV_SCALEFIT = 7;
inline constexpr int BFH_CENTER = 0;
inline constexpr int BFH_LEFT = 8;
inline constexpr int BFH_RIGHT = 16;
inline constexpr int BFH_FIT = 24;
inline constexpr int BFH_SCALEFIT = 56;

inline constexpr int BORDER_NONE = 0;
inline constexpr int BORDER_THIN_IN = 1;
inline constexpr int BORDER_ROUND = 15;

inline constexpr int SCROLLGROUP_VERT = 4;
inline constexpr int SCROLLGROUP_BORDERIN = 64;

inline constexpr int DR_MULTILINE_READONLY = 16;
inline constexpr int DR_MULTILINE_WORDWRAP = 256;

// Messages to and from dialogs: the container's id, then its keys.
inline constexpr int BFM_ACTION = FourCC("bACT");
inline constexpr int BFM_ACTION_ID = FourCC("meid");
inline constexpr int BFM_ACTION_VALUE = FourCC("meva");
inline constexpr int BFM_LOSTFOCUS = FourCC("bLFC");
inline constexpr int BFM_SETSTATUSBAR = FourCC("stat");
inline constexpr int BFM_STATUSBAR_PROGRESSON = 1;
inline constexpr int BFM_STATUSBAR_PROGRESS = 3;

namespace Host {

/// One element of a dialog. Nothing is laid out: the layout is kept as it was asked for.
struct Gadget {
    enum class Kind { Group, ScrollGroup, StaticText, Button, Checkbox, RadioText, EditText, Slider, UserArea, Custom };

    Kind kind = Kind::Group;
    int id = 0;
    /// The group that holds it; null at the top.
    const Gadget* parent = nullptr;
    int flags = 0;
    int width = 0, height = 0;
    /// The border of a group or text, or the flags of a scroll group or multi-line field.
    int style = 0;
    int columns = 0, rows = 0;
    /// A group's border space (left, top, right, bottom) and the space between its cells.
    std::array<int, 4> borderSpace = {};
    std::array<int, 2> cellSpace = {};

    /// The title, caption or text.
    String text = {};
    /// The state of a check box or radio text, or a slider's number.
    GeData value = {};
    double minimum = 0, maximum = 0, step = 0;
    bool isEnabled = true;

    GeUserArea* userArea = nullptr;
    std::shared_ptr<iCustomGui> customGui = {};
};

}  // namespace Host
