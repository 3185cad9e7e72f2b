#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Plugins/HostMaps.h"

namespace Quorvel::Plugins {

/// Makes the bitmap the image of a gradient or a vertex map; any other shader leaves it as it is. False without a
/// shader, and for a vertex map that lacks its tag, its polygons or their texture coordinates.
bool BakeShader(const BaseShaderWrapper& wrapper, BaseBitmap& bitmap);

}  // namespace Quorvel::Plugins
