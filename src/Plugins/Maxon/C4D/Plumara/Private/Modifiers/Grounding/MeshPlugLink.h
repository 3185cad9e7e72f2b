#pragma once

#include "Platform/Host/Values/GeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/DistributionMeshCacher.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// A link parameter that holds no value of its own: it shows and sets the operator's input mesh plug.

/// The object that the plug links, as a link.
void GetMeshPlugLink(const PlOperator& op, const GeListNode* node, GeData& value, DESCFLAGS_GET& flags);
/// Links the plug to what `value` links, and has `cache` copy the mesh again.
void SetMeshPlugLink(PlOperator& op, DistributionMeshCacher& cache, const GeListNode* node, const GeData& value,
                     DESCFLAGS_SET& flags);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
