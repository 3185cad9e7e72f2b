#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Hair;

/// A copy, living in `holder`, of the guides that another hair object shows. The node links that object in a parameter.
/// Null when it links none, or that has no current guides.
Hair* GetExternalGuides(const GeListNode* node, const BaseDocument* doc, int linkParameterId, GeData& holder);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
