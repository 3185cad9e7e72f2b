// Widths from rendering properties.

#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/Rendering/IHairRenderingProperties.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

StrandChannel GetRadiusChannel(const IHairRenderingProperties2& properties) {
    return StrandChannel::GetStrandChannelFromIdentifier(properties.GetRadiusStrandDataChannel());
}

/// Twice the radius, times its ramp, its map at `coordinates` and its channel.
void ComputeWidths(const HairBaseSA& hair, const IPolygonMeshSA* mesh, const IHairRenderingProperties2& properties,
                   int strand, Span<const Vector3f> coordinates, Span<float> widths) {
    const RampFunction* const curve = properties.GetRadiusCurve();
    const ITextureMapSA* const map = properties.GetRadiusMap();
    const StrandChannel channel = GetRadiusChannel(properties);
    for (int point = 0; point < widths.size(); ++point) {
        float width = 2 * properties.GetGlobalStrandRadius();
        if (curve) width *= curve->Evaluate(GetPointPosition(point, widths.size()));
        if (map) width *= map->Evaluate(coordinates[point]);
        if (channel.IsSet()) width *= hair.GetPointData(channel.type, channel.index, strand, point, mesh);
        widths[point] = width;
    }
}

/// What a strand's radius map reads when the hair has no texture coordinates for it.
enum class MissingCoordinates {
    Report,  ///< a failed check; the map then reads zero coordinates
    Ignore,  ///< the map reads zero coordinates and nothing is said
};

/// Writes the widths of the strands for which `getProperties(strand)` gives settings that are in use.
template <class GetProperties>
void ApplyWidths(HairBaseSA& hair, const IPolygonMeshSA* mesh, const StrandGroupApplicationTester& groups,
                 MissingCoordinates missing, GetProperties getProperties) {
    hair.SetUseWidths(true);
    hair.ValidateVertexStrandIndices();
    const Span<float> widths = hair.WriteWidths();
    const StrandLayout layout = hair.GetStrandLayout();
    ForEachStrand(hair, groups, [&, coordinates = std::vector<Vector3f>()](int strand) mutable {
        const IHairRenderingProperties2* const properties = getProperties(strand);
        if (!properties || !properties->IsUsed()) return;
        if (properties->GetRadiusMap()) {
            const auto [firstVertex, pointCount] = layout[strand];
            coordinates.assign(pointCount, {});
            const bool isRead =
                hair.GetTextureCoordinates(0, firstVertex, pointCount, coordinates.data(), IHair::PerVertex);
            QV_ASSERT(isRead || missing == MissingCoordinates::Ignore, "no texture coordinates for the radius map");
        }
        ComputeWidths(hair, mesh, *properties, strand, coordinates, layout.Slice(widths, strand));
    });
}

}  // namespace

void HairBaseSA::ApplyWidthProperties(const IHairRenderingProperties2& properties,
                                      const IPolygonMeshSA* distributionMesh) {
    if (distributionMesh) GetRadiusChannel(properties).PrepareVertexColors(*distributionMesh);
    const StrandGroupApplicationTester groups(*this, properties.GetStrandGroupPattern());
    ApplyWidths(*this, distributionMesh, groups, MissingCoordinates::Report, [&](int) { return &properties; });
}

void HairBaseSA::ApplyWidthProperties(const IHairRenderingPropertiesContainer& container,
                                      const IPolygonMeshSA* distributionMesh) {
    for (std::uint32_t i = 0; distributionMesh && i < container.GetPropertiesCount(); ++i)
        if (const auto* properties = container.GetPropertiesAt(i))
            GetRadiusChannel(*properties).PrepareVertexColors(*distributionMesh);

    const StrandGroupApplicationTester groups(*this);
    // A container serves several groups, some of which may need no coordinates: a strand without them is not a fault.
    ApplyWidths(*this, distributionMesh, groups, MissingCoordinates::Ignore, [&](int strand) {
        return container.GetPropertiesForStrandGroup(static_cast<std::uint16_t>(groups.GetStrandGroup(strand)));
    });
}

}  // namespace Quorvel::Plumara
