/*
 * Keeps the group index and the group pattern in step, whichever is set, and reads the radius map.
 */
#include "Plumara/Private/Strands/Rendering/HairRenderingProperties.h"

#include "NativeTools/StringTools.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plumara {

void HairRenderingProperties::SetStrandGroupIndex(uint16_t index) {
    strandGroupIndex_ = index;
    strandGroupPattern_ = index == 0 ? "" : std::to_string(index);
}

void HairRenderingProperties::SetStrandGroupPattern(const char* pattern) {
    strandGroupPattern_ = pattern ? pattern : "";
    int first = 0;
    // A null or empty pattern gives index 0, matching the empty pattern that index 0 gives. Text
    // that StringToInt rejects gives NoStrandGroupIndex.
    const bool hasIndex = strandGroupPattern_.empty() || StringToInt(strandGroupPattern_, first);
    strandGroupIndex_ = hasIndex ? static_cast<uint16_t>(first) : NoStrandGroupIndex;
}

float HairRenderingProperties::GetRadiusMapValue(float u, float v) const {
    return radiusMap_ ? radiusMap_->Evaluate(Geometry::Vector3f(u, v, 0), nullptr) : 1;
}

}  // namespace Quorvel::Plumara
