#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Gives each parameter that a node holds with another type than its description says the described type, so that
/// what the node computes from is what it holds and never a reader's default. A number becomes the described number
/// as a typed value does (a fraction of an integer is dropped, a check box is on when not 0), and a text becomes a file
/// name or the other way round; any other mismatch, or a number that is not finite where an integer is described,
/// throws naming the parameter.
void ConformParameterTypes(BaseList2D& node);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
