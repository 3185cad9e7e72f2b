#include "Plugins/Plumara/Private/StrandChannel.h"

#include "Plugins/Plumara/Private/IGuides.h"
#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plugins::Plumara {

namespace {

/// Black for a hair without a mesh.
HostVector GetRootColor(const IHair__deprecated& hair, unsigned strandIndex, int colorSet) {
    if (!IsBeingEdited(hair.GetDistributionMesh())) return {};
    const SurfaceDependency root = hair.GetSurfaceDependency__deprecated(strandIndex);
    return GetVertexColor(hair.GetDistributionMesh(), root.faceIndex, root.barycentricCoordinate, colorSet);
}

}  // namespace

void PrepareVertexColors(const StrandChannel& channel, HostTriangleMeshAccessHandle mesh) {
    if (channel.type == StrandChannelType::VertexColor && IsBeingEdited(mesh)) {
        PrepareVertexColorChannel(mesh, channel.index);
    }
}

bool IsApplicableTo(const StrandChannel& channel, const IGuides& guides) {
    return channel.IsApplicableTo(dynamic_cast<const IHair&>(*guides.AsHair()));
}

bool GetGuideChannelValue(const StrandChannel& channel, const IGuides& guides, unsigned strandIndex,
                          unsigned pointIndex, float& value) {
    switch (channel.type) {
        case StrandChannelType::PerStrand: value = guides.GetRootData(channel.index, strandIndex); return true;
        case StrandChannelType::PerVertex:
            value = guides.GetVertexData(channel.index, strandIndex, pointIndex);
            return true;
        case StrandChannelType::VertexColor:
            value = Quorvel::Plumara::GetGreyValue(
                GetCommonValue(GetRootColor(*guides.AsHair(), strandIndex, channel.index)));
            return true;
        default: return false;
    }
}

bool GetGuideChannelValue(std::uint32_t identifier, const IGuides& guides, unsigned strandIndex, unsigned pointIndex,
                          float& value) {
    return GetGuideChannelValue(GetStrandChannelFromIdentifier(identifier), guides, strandIndex, pointIndex, value);
}

}  // namespace Quorvel::Plugins::Plumara
