#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The axis that a program takes to point up.
enum class UpDirection { X, Y, Z };

/// A quarter turn about the third axis, right-handed when `from` comes before `to`. It takes the one axis to the other,
/// except that between X and Z it takes it to the other's negative. Throws `std::logic_error` for an unknown axis.
Xform3f GetUpDirectionXform(UpDirection from, UpDirection to);

}  // namespace Quorvel::Plumara
