/*
 * Packs a channel's type and index into one integer and back, and checks a channel against a hair.
 * The two conversions must agree on the layout, since stored parameters hold the packed form.
 */
#include "Plumara/Private/Strands/StrandChannel.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {
namespace {

constexpr int TypeCount = 3;
constexpr int BitsPerType = 8;
// One less than a byte's largest value, because the index is stored plus one to keep 0 for none.
constexpr int MaxIndex = 254;

}  // namespace

std::uint32_t StrandChannel::GetStrandChannelIdentifier() const {
    const int byte = static_cast<int>(type);
    if (byte < 0 || byte >= TypeCount || index < 0 || index > MaxIndex) return 0;
    // For a type numbered 1, index 4 becomes 5 << 8, which is 1280.
    return static_cast<std::uint32_t>(index + 1) << (byte * BitsPerType);
}

StrandChannel StrandChannel::GetStrandChannelFromIdentifier(std::uint32_t identifier) {
    // The lowest byte that is not 0 decides; the fourth byte is never looked at.
    for (int byte = 0; byte < TypeCount; ++byte) {
        const int value = static_cast<std::uint8_t>(identifier >> (byte * BitsPerType));
        if (value != 0) return {static_cast<StrandChannelType>(byte), value - 1};
    }
    return {StrandChannelType::None, -1};
}

bool StrandChannel::IsApplicableTo(const IHair& hair) const {
    switch (type) {
        case StrandChannelType::PerStrand: return index < hair.GetStrandChannelCount(IHair::PerStrand);
        case StrandChannelType::PerVertex: return index < hair.GetStrandChannelCount(IHair::PerVertex);
        case StrandChannelType::VertexColor: return true;
        default: return false;
    }
}

void StrandChannel::PrepareVertexColors(const IPolygonMeshSA& mesh) const {
    if (type == StrandChannelType::VertexColor) mesh.PrepareVertexColorChannel(index);
}

}  // namespace Quorvel::Plumara
