/*
 * Finds the hair of an operator's output through the stored plug and data type, either on every
 * call or once per dirty mark.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/HairCacheState.h"

#include <utility>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// A `dataTypeId` that matches neither type leaves `data` null, so the answer is null.
Hair* HairCacheState::GetHair(const GeListNode* node, GeData& holder) const {
    HairData* data = nullptr;
    if (dataTypeId == HairData::TypeId) data = GetNodeHairData(node, ToParameterId(plugId), holder);
    if (dataTypeId == GuidesData::TypeId) data = GetNodeGuidesData(node, ToParameterId(plugId), holder);
    return data ? &data->GetHair() : nullptr;
}

// The flag is cleared before the lookup, so an output without hair also counts as taken: a second
// call answers null until `isDirty` is set again.
Hair* HairCacheState::TakeHairIfDirty(const GeListNode* node, GeData& holder) {
    return std::exchange(isDirty, false) ? GetHair(node, holder) : nullptr;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
