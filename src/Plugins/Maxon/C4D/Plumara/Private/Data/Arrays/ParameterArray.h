#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Ties a visible parameter, the member, to the hidden array of which it shows one element.
struct ParameterArray {
    struct Description {
        int memberParameterId = 0;
        int arrayParameterId = 0;
        int arrayTypeId = 0;
    };

    // False for an index out of range.
    bool GetElementData(const GeListNode* node, unsigned index, GeData& element) const {
        return GetNodeArrayElement(node, description.arrayTypeId, description.arrayParameterId, index, element);
    }
    bool SetElementData(GeListNode* node, unsigned index, const GeData& element) const {
        return SetNodeArrayElement(node, description.arrayTypeId, description.arrayParameterId, index, element);
    }

    Description description;
    /// What new and reset elements are.
    GeData defaultValue;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
