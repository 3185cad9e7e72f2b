#pragma once

#include <cstdint>

#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/StrandChannelType.h"

namespace Quorvel::Plumara {

class IHair;

/// Names a float channel of a hair, or a vertex-colour set of its distribution mesh.
///
/// Parameters store it as an identifier: 0 for none, otherwise the index plus one, in the byte that the type numbers.
struct StrandChannel {
    StrandChannelType type = StrandChannelType::None;
    int index = 0;

    bool IsSet() const { return type != StrandChannelType::None; }

    /// 0 also for an index that does not fit a byte.
    std::uint32_t GetStrandChannelIdentifier() const;

    /// Type and index are -1 when the identifier names nothing.
    static StrandChannel GetStrandChannelFromIdentifier(std::uint32_t identifier);

    /// Whether the hair has enough channels of this type. A colour set always applies.
    bool IsApplicableTo(const IHair& hair) const;

    /// Readies a colour set for reading from many threads; nothing for other channels.
    void PrepareVertexColors(const IPolygonMeshSA& mesh) const;

    friend bool operator==(const StrandChannel&, const StrandChannel&) = default;
};

inline StrandChannelType GetStrandChannelType(std::uint32_t identifier) {
    return StrandChannel::GetStrandChannelFromIdentifier(identifier).type;
}

inline int GetStrandChannelIndex(std::uint32_t identifier) {
    return StrandChannel::GetStrandChannelFromIdentifier(identifier).index;
}

}  // namespace Quorvel::Plumara
