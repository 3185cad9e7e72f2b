#pragma once

#include "Platform/Host/Values/Vector.h"

/// The colours of the strand display.
namespace Quorvel::Plugins::Maxon::C4D::Plumara::StrandColors {

inline constexpr Vector32 Hair(0.6f, 0.9f, 1);
/// While an operator of its stack is being edited.
inline constexpr Vector32 EditingHair(0.3f, 0.5f, 1);
inline constexpr Vector32 SelectableHair(1, 0, 0);
inline constexpr Vector32 SelectedHair(1, 1, 0);

inline constexpr Vector32 Guides(0, 0, 0.5f);
inline constexpr Vector32 SelectableGuides(0, 0, 1);
inline constexpr Vector32 SelectedGuides(1, 0, 0);

inline constexpr Vector32 Frozen(0.6f, 0.6f, 0.8f);
inline constexpr Vector32 ChannelZero(0, 0, 0);
inline constexpr Vector32 ChannelOne(1, 1, 1);

inline constexpr Vector32 Vertex(1, 0, 1);
/// Roots, tips and the ends of what a control point moves.
inline constexpr Vector32 Root(0, 1, 1);
inline constexpr Vector32 ControlPoint(1, 1, 0);
inline constexpr Vector32 BoundingBox(1, 0.5f, 0);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara::StrandColors
