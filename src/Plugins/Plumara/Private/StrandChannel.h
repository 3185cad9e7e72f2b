#pragma once

// Channel references as they apply to guides and to a host's mesh.

#include "Plugins/HostMesh.h"
#include "Plugins/Plumara/Private/EngineTypes.h"
#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plugins::Plumara {

class IGuides;

using Quorvel::Plumara::GetStrandChannelIndex;
using Quorvel::Plumara::GetStrandChannelType;
using Quorvel::Plumara::StrandChannel;

/// 0 for no channel, and for an index that does not fit a byte.
inline std::uint32_t GetStrandChannelIdentifier(StrandChannelType type, int index) {
    return StrandChannel{type, index}.GetStrandChannelIdentifier();
}

inline StrandChannel GetStrandChannelFromIdentifier(std::uint32_t identifier) {
    return StrandChannel::GetStrandChannelFromIdentifier(identifier);
}

/// Readies a colour set of an open mesh for reading; nothing for other channels.
void PrepareVertexColors(const StrandChannel& channel, HostTriangleMeshAccessHandle mesh);

/// Whether the guides have enough channels of that type. A colour set always applies.
bool IsApplicableTo(const StrandChannel& channel, const IGuides& guides);

/// A channel's value at a guide's point; a colour gives its grey value. False, with `value` untouched, for no channel.
bool GetGuideChannelValue(const StrandChannel& channel, const IGuides& guides, unsigned strandIndex,
                          unsigned pointIndex, float& value);
bool GetGuideChannelValue(std::uint32_t identifier, const IGuides& guides, unsigned strandIndex, unsigned pointIndex,
                          float& value);

}  // namespace Quorvel::Plugins::Plumara
