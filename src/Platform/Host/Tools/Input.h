#pragma once

#include "Platform/Host/Values/DataTypes.h"

// The keys of an input event's container.
inline constexpr int BFM_INPUT = FourCC("bIPN");  ///< The container's own id.
inline constexpr int BFM_INPUT_DEVICE = FourCC("ipdv");
inline constexpr int BFM_INPUT_CHANNEL = FourCC("ipca");    ///< The button, or the key: a `KEY_` or a character.
inline constexpr int BFM_INPUT_QUALIFIER = FourCC("ipqa");  ///< `QSHIFT` and the like.
inline constexpr int BFM_INPUT_X = FourCC("ipvx");          ///< A real.
inline constexpr int BFM_INPUT_Y = FourCC("ipvy");
inline constexpr int BFM_INPUT_VALUE_REAL = FourCC("ipvA");  ///< The pen's pressure; 0 for a mouse.
inline constexpr int BFM_INPUT_DOUBLECLICK = FourCC("ipdb");

inline constexpr int BFM_INPUT_MOUSE = FourCC("mous");
inline constexpr int BFM_INPUT_KEYBOARD = FourCC("keyb");

inline constexpr int BFM_INPUT_MOUSELEFT = 1;
inline constexpr int BFM_INPUT_MOUSERIGHT = 2;
inline constexpr int BFM_INPUT_MOUSEMIDDLE = 3;

inline constexpr int QSHIFT = 1;
inline constexpr int QCTRL = 2;
inline constexpr int QALT = 4;

inline constexpr int KEY_MLEFT = 61440;
inline constexpr int KEY_MRIGHT = 61441;
inline constexpr int KEY_BACKSPACE = 61704;
inline constexpr int KEY_DELETE = 61823;

/// The id of a cursor-info container when the cursor has left the view.
inline constexpr int BFM_CURSORINFO_REMOVE = FourCC("cirm");
