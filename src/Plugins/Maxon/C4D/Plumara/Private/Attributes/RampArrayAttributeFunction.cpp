#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampArrayAttributeFunction.h"

#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

void RampArrayAttributeFunction::Set(const GeListNode* node, int arrayParameterId, int elementIndex) {
    GeData holder;
    const SplineArrayData* array = GetNodeSplineArray(node, arrayParameterId, holder);
    if (!array) PlPrintf("RampAttributeFunction::Set() Array is null");
    Bind(array ? array->GetSpline(elementIndex) : nullptr);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
