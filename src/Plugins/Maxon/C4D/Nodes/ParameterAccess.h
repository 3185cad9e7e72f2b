#pragma once

// The checks that all parameter functions share. `function` is the name that a diagnostic line gives.

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Maxon::C4D::Detail {

inline bool CheckNode(const char* function, const GeListNode* node) {
    if (!node) PlPrintf("::%s() Node is null!", function);
    return node != nullptr;
}

inline bool ReadParameter(const char* function, const GeListNode* node, const DescID& id, GeData& data) {
    if (!CheckNode(function, node)) return false;
    const bool isRead = node->GetParameter(id, data);
    if (!isRead) PlPrintf("::%s() Parameter error", function);
    return isRead;
}

inline bool WriteParameter(const char* function, GeListNode* node, const DescID& id, GeData value,
                           DESCFLAGS_SET flags) {
    return CheckNode(function, node) && node->SetParameter(id, std::move(value), flags);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Detail
