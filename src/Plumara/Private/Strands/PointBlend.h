#pragma once

// The geometry library's point blends, which the engine uses without qualification.

#include "Geometry/Native/PointBlend.h"

namespace Quorvel::Plumara {

using Geometry::Blend;
using Geometry::BlendKeepingShared;
using Geometry::MustKeepShared;
using Geometry::MustKeepSharedAlong;
using Geometry::PointBlend;

}  // namespace Quorvel::Plumara
