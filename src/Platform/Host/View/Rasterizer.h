#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"

namespace Host {

/// The picture of what was drawn into a view: the same, bit for bit, on any number of threads.
BaseBitmap Rasterize(const BaseDraw& view);

}  // namespace Host
