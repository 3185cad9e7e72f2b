#pragma once

// Stand-ins for two renderer plug-ins of other makers: the ids by which render settings choose them, and the object
// tags through which they take an object's hair settings. A test installs them as an artist would install the
// renderers; the host has neither of its own.

namespace Host {

inline constexpr int RedshiftRendererId = 1036219;
inline constexpr int RedshiftObjectTag = 1036222;
/// How the tag's object renders its curves: 0 as the host's splines, anything else as hair.
inline constexpr int RedshiftCurveMode = 9000;

inline constexpr int OctaneRendererId = 1029525;
inline constexpr int OctaneObjectTag = 1029603;
inline constexpr int OctaneHairSupport = 1303;

// Each renders a list of what it would draw: a line for each object of the evaluated scene that has points, with its
// name, its type and the number of its points, and the number of its segments for curves. False when the renderer
// is installed already.
bool InstallRedshift();
bool InstallOctane();

}  // namespace Host
