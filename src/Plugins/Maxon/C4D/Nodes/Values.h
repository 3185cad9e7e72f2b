#pragma once

// Making and reading values that parameters hold.

#include <algorithm>
#include <vector>

#include "Platform/Host/Values/InExcludeData.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// A new colour shader, which becomes the node's first shader; null without a node.
BaseShader* MakeColorShader(GeListNode* node, const Vector& color);
BaseShader* MakeColorShader(GeListNode* node, double grey);

/// Replaces `values` by x and y of each knot of a ramp; by nothing when `data` holds no ramp.
void GetRampValues(const GeData& data, std::vector<float>& values);

/// Makes `data` the local date and time.
bool MakeDateTimeNow(GeData& data);

/// How many entries are selected in the list's interface.
int GetInExcludeSelectedCount(const InExcludeData* list);

/// Keeps the values whose place is set in the mask. Those beyond the mask go too.
template <class T>
void FilterStdVector(std::vector<T>& values, const std::vector<bool>& mask) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < std::min(values.size(), mask.size()); ++i)
        if (mask[i]) values[kept++] = values[i];
    values.resize(kept);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
