/*
 * Backs a link parameter with an operator's input mesh plug, so that reading builds a link from
 * the plug and writing passes the link's target to it and invalidates the cached mesh.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/MeshPlugLink.h"

#include "Platform/Host/Values/BaseLink.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

void GetMeshPlugLink(const PlOperator& op, const GeListNode* node, GeData& value, DESCFLAGS_GET& flags) {
    value = GeData(BaseLink(op.GetInputMesh(node->GetDocument())));
    flags |= DESCFLAGS_GET::PARAM_GET;
}

void SetMeshPlugLink(PlOperator& op, DistributionMeshCacher& cache, const GeListNode* node, const GeData& value,
                     DESCFLAGS_SET& flags) {
    const BaseLink* link = value.GetBaseLink();
    // A value that carries no link passes null to the plug.
    op.SetInputMesh(link ? link->GetLink(node->GetDocument()) : nullptr);
    cache.InvalidateDistributionMesh();
    flags |= DESCFLAGS_SET::PARAM_SET;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
