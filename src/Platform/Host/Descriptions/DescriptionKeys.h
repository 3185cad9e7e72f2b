#pragma once

#include "Platform/Host/Values/DataTypes.h"

/// The group that top-level parameters belong to.
inline constexpr int DESCID_ROOT = 1000491;

// The keys of a parameter's settings. The settings container's own id is the parameter's type.
inline constexpr int DESC_NAME = 1;
inline constexpr int DESC_SHORT_NAME = 2;
inline constexpr int DESC_MIN = 5;
inline constexpr int DESC_MAX = 6;
inline constexpr int DESC_STEP = 9;
inline constexpr int DESC_ANIMATE = 10;
inline constexpr int DESC_UNIT = 12;
inline constexpr int DESC_PARENTGROUP = 13;  ///< A `DescID`; for user data.
inline constexpr int DESC_CYCLE = 14;        ///< A container of labels under their values.
inline constexpr int DESC_HIDE = 15;
inline constexpr int DESC_DEFAULT = 16;
inline constexpr int DESC_ACCEPT = 17;  ///< A container with an entry for each type that may be linked.
inline constexpr int DESC_SEPARATORLINE = 18;
inline constexpr int DESC_REFUSE = 19;  ///< The same for types that may not.
inline constexpr int DESC_CUSTOMGUI = 21;
inline constexpr int DESC_COLUMNS = 22;
inline constexpr int DESC_EDITABLE = 26;
inline constexpr int DESC_MINSLIDER = 27;
inline constexpr int DESC_MAXSLIDER = 28;
inline constexpr int DESC_SCALEH = 30;
inline constexpr int DESC_TITLEBAR = 35;
inline constexpr int DESC_CYCLEICONS = 38;  ///< A container of icon ids under the cycle's values.
inline constexpr int BITMAPBUTTON_BUTTON = FourCC("butt");
inline constexpr int BITMAPBUTTON_TOOLTIP = FourCC("ttip");
inline constexpr int IN_EXCLUDE_FLAG_SELECTABLE = 2066;
inline constexpr int IN_EXCLUDE_FLAG_LIST_SIZE = 2067;

inline constexpr int DESC_ANIMATE_OFF = 0;
inline constexpr int DESC_ANIMATE_ON = 1;

// How a number is shown. It is stored as a plain factor, in radians, or in scene units.
inline constexpr int DESC_UNIT_PERCENT = FourCC("fpct");
inline constexpr int DESC_UNIT_DEGREE = FourCC("fdgr");
inline constexpr int DESC_UNIT_METER = FourCC("fmet");
