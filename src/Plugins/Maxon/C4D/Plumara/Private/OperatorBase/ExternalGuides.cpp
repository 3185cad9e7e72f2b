/*
 * Follows a link parameter to another hair object, asks that object for its current guides
 * operator, and reads the operator's output as guides from whichever of two output plugs it has.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ExternalGuides.h"

#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

Hair* GetExternalGuides(const GeListNode* node, const BaseDocument* doc, int linkParameterId, GeData& holder) {
    const BaseList2D* linked = GetNodeLink(node, linkParameterId, holder, doc);
    const HairObject* hairObject = linked ? linked->GetNodeData<HairObject>() : nullptr;
    const PlOperator* op = hairObject ? hairObject->GetCurrentGuidesOperator(doc) : nullptr;
    if (!op) return nullptr;

    // The guides plug is preferred, and strands are read as guides only for an operator without
    // it: a guides plug that yields null is not retried as strands.
    GuidesData* guides = nullptr;
    if (op->HasPlug(PlugId::OutputGuides))
        guides = op->GetGuidesData(PlugId::OutputGuides, holder);
    else if (op->HasPlug(PlugId::OutputStrands))
        guides = op->GetStrandsDataAsGuides(PlugId::OutputStrands, holder);
    return guides ? &guides->GetHair() : nullptr;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
