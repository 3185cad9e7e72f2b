#pragma once

#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {

/// Carries a hair into another space, as our archives store hair written under a transform: its points by the
/// transform, its root frames turned by it and kept rigid, and its reference length by the cube root of how much the
/// transform grows volumes. Widths stay as they are. The hair is left in object space.
void TransformHair(HairBaseSA& hair, const Xform3f& transform);

}  // namespace Quorvel::Plumara
