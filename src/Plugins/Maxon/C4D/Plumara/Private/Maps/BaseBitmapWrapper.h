#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"

namespace Quorvel::Plugins {

/// The host's bitmap, under the name by which the host-generic layer knows it.
class BaseBitmapWrapper : public BaseBitmap {};

}  // namespace Quorvel::Plugins
