#pragma once

#include "Platform/Host/Forward.h"

/// The type of the tag that holds an object's settings for the renderer.
inline constexpr int ARNOLD_TAG = 1029989;

// Its parameters.
inline constexpr int C4DAIP_CURVES_MIN_PIXEL_WIDTH = 2116934257;
inline constexpr int C4DAIP_CURVES_MODE = 1957433168;        ///< 0 ribbon, 1 thick, 2 oriented.
inline constexpr int C4DAI_SPLINE_WIDTH = 1953584561;        ///< For the host's splines.
inline constexpr int C4DAI_SPLINE_WIDTH_SCALE = 1368519606;  ///< A ramp along them.

/// The data of the tag of an object, or of the object that generated it; null when there is none.
BaseContainer* GetArnoldTagDataInstance(BaseList2D* node);

namespace Arnold {

inline constexpr double DefaultSplineWidth = 1;

bool RegisterArnoldTag();

}  // namespace Arnold
