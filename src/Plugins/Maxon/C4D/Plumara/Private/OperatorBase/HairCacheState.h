#pragma once

#include "Platform/Host/Forward.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlugId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Hair;

/// Where an operator's present output lies, and whether one kind of consumer has taken it yet.
struct HairCacheState {
    PlugId plugId = PlugId::None;
    /// The type of a hair value or of a guides value.
    int dataTypeId = 0;
    bool isDirty = false;

    /// The hair on that plug of the node, which lives in `holder`; null when there is none.
    Hair* GetHair(const GeListNode* node, GeData& holder) const;

    /// The same once for each new output, and otherwise null.
    Hair* TakeHairIfDirty(const GeListNode* node, GeData& holder);
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
