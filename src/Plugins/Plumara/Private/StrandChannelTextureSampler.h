#pragma once

#include <memory>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plugins/Plumara/Private/StrandChannel.h"

namespace Quorvel::Plugins::Plumara {

/// Reads a strand channel like a texture: u and v pick the strand whose root is nearest, and w a point along it.
class StrandChannelTextureSampler {
public:
    /// The hair is borrowed, and must keep its strands.
    void Set(const IHair& hair, int textureChannel);

    /// 0 without strands. The mesh, which only a vertex-colour channel needs, may be null.
    float GetChannelValue(const StrandChannel& channel, const Vector3f& uvw, const IPolygonMeshSA* mesh) const;

private:
    const IHair* hair_ = nullptr;
    std::unique_ptr<Geometry::OwningNearestNeighborFinderCommon<2>> roots_;
};

}  // namespace Quorvel::Plugins::Plumara
