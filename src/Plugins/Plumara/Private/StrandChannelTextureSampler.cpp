#include "Plugins/Plumara/Private/StrandChannelTextureSampler.h"

#include <algorithm>

#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plugins::Plumara {

using Geometry::Vector2f;

void StrandChannelTextureSampler::Set(const IHair& hair, int textureChannel) {
    std::vector<Vector2f> roots;
    roots.reserve(hair.GetStrandCount());
    for (const Vector3f& uvw : hair.GetStrandTextureCoordinates(textureChannel)) roots.emplace_back(uvw.x(), uvw.y());

    hair_ = roots.empty() ? nullptr : &hair;
    roots_ = std::make_unique<Geometry::OwningNearestNeighborFinderCommon<2>>(std::move(roots));
}

float StrandChannelTextureSampler::GetChannelValue(const StrandChannel& channel, const Vector3f& uvw,
                                                   const IPolygonMeshSA* mesh) const {
    if (!hair_) return 0;
    const int strand = static_cast<int>(roots_->FindClosest({uvw.x(), uvw.y()}));
    const int pointCount = hair_->GetStrandPointCount(strand);
    if (pointCount < 1) return 0;

    const float position = uvw.z() > 0 ? std::min(uvw.z(), 1.0f) : 0;
    const int point = static_cast<int>(static_cast<float>(pointCount - 1) * position);
    const auto& hair = dynamic_cast<const Quorvel::Plumara::HairBaseSA&>(*hair_);
    return hair.GetPointData(channel.type, channel.index, strand, point, mesh);
}

}  // namespace Quorvel::Plugins::Plumara
