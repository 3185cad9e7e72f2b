/*
 * Prepares a map, a channel and a ramp once, so that the header's inline functions can multiply
 * them cheaply per strand or point. Strand and vertex channels are fetched here in one go, while
 * vertex colours are looked up per call through the hair.
 */
#include "Plumara/Private/Strands/StrandFactor.h"

#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {

StrandFactor::StrandFactor(const IHair& hair, const IPolygonMeshSA* mesh, TextureMapParameter map,
                           StrandChannel channel, const RampFunction* ramp)
    : map_(std::move(map)),
      channel_(channel),
      ramp_(ramp),
      layout_(hair.GetStrandLayout()),
      hair_(&dynamic_cast<const HairBaseSA&>(hair)),
      mesh_(mesh) {
    map_.Initialize(hair);
    if (channel.type == StrandChannelType::VertexColor) {
        if (mesh) channel.PrepareVertexColors(*mesh);
    } else if (channel.index >= 0 && channel.IsApplicableTo(hair)) {
        const bool isPerVertex = channel.type == StrandChannelType::PerVertex;
        // Skipped for a missing channel, whose empty values Channel then reads as 0.
        channelValues_ = hair.ReadStrandChannel(isPerVertex ? IHair::PerVertex : IHair::PerStrand, channel.index);
    }
}

float StrandFactor::GetColorValue(int strand) const {
    return hair_->GetPointData(channel_.type, channel_.index, strand, 0, mesh_);
}

}  // namespace Quorvel::Plumara
