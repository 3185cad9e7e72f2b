#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Core/Array.h"
#include "Core/OperatorDefinition.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Generators/Meshes/StrandMeshLayout.h"
#include "Plumara/Private/Strands/Rendering/HairRenderingProperties.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class HairBaseSA;

/// Turns strands into geometry that any renderer can draw: tubes, ribbons, or a copy of a proxy mesh on each.
///
/// Fill in the settings, then call `Set`, `Initialize` and one of the `Generate...` operations. Everything that it is
/// given is borrowed. Distribution meshes, view points and sets of hidden strands may be null throughout.
class MeshFromHairGenerator {
public:
    enum MeshType : int { Cylindrical, Ribbon, ProxyMesh };

    enum ConformToSurfaceType : int {
        IgnoreSurface,
        /// Lays each strand's first ring flat on the surface.
        SurfaceNormal,
    };

    /// What a mapping channel holds. Unless it is normalized, its coordinates are those of the strands' roots.
    enum MappingCoordinatesMethod : int {
        /// A coordinate for each vertex, spread across the strand, with its position along the strand.
        PerMeshVertex,
        /// One for each ring.
        PerStrandPoint,
        /// One for each side of a strand.
        PerStrandEdges,
        /// One for each strand.
        PerStrandRoot,
        /// Two for each strand: (point count, root triangle, 0), then the root's weights. Guides can be read back from
        /// it.
        StrandRootEncoding,
        /// The hair's texture channel of the same number.
        HairChannel,
    };

    using HiddenStrands = std::unordered_set<StrandId>;

    /// Where the proxies went. The lists are by strand, but for the transforms, which are by vertex of the result.
    struct ProxyPlacement {
        IPolygonMeshSA& result;
        Span<const IPolygonMeshSA* const> proxyMeshes;
        Span<const StrandId> strandIds;
        const HiddenStrands* hidden;
        const StrandGroupApplicationTester& groups;
        Span<const int> proxyIndices, firstFaces, firstVertices;
        Span<const Xform3f> vertexTransforms;
    };

    /// The rendering properties that make up one strand's thickness.
    struct StrandThicknessParameters {
        float radius = 0;
        const RampFunction* radiusCurve = nullptr;
        /// The radius map's value for every strand, where it was sampled beforehand.
        const std::vector<float>* groupMapValues = nullptr;
        StrandChannel radiusChannel;
        const ITextureMapSA* radiusMap = nullptr;
    };

    static constexpr const char* OperatorName = "MeshFromStrands";
    static constexpr const char* ConformToSurfaceParameterName = "conformToSurface";

    static const Core::OperatorDefinition& GetOperatorDefinition();

    static bool NearEquals(float a, float b) { return std::abs(a - b) < 0.01f; }

    MeshType ResultGeometryType() const { return meshType_; }
    void ResultGeometryType(MeshType type) { meshType_ = type; }
    ConformToSurfaceType ConformToSurface() const { return conformToSurface_; }
    void ConformToSurface(ConformToSurfaceType type) { conformToSurface_ = type; }
    bool IsProxyUniformScale() const { return isProxyUniformScale_; }
    void IsProxyUniformScale(bool isUniform) { isProxyUniformScale_ = isUniform; }

    /// Sets each channel's method. One that is unknown becomes `PerMeshVertex`, with a warning.
    void MapChannelTypes(std::vector<MappingCoordinatesMethod> methods);

    /// The container may be null.
    void Set(const IHair& hair, const IHairRenderingPropertiesContainer* renderingProperties = nullptr);
    bool IsAssigned() const { return hair_ != nullptr; }

    /// False, and nothing will be generated, without a hair or with a seed of 0.
    bool Initialize();

    /// Whether any of the hair's texture coordinates have been read.
    bool IsInitialized() const { return !textureCoordinatesCache_.empty(); }

    /// Takes over what `Initialize` prepared in another generator, for another hair with the same strands.
    void Copy(const MeshFromHairGenerator& other, const IHair& hair,
              const IHairRenderingPropertiesContainer* renderingProperties);

    /// Forgets the hair, the mapping channels and all that `Initialize` prepared.
    void Reset();

    /// Writes tubes or ribbons as quads: for each strand a ring of vertices at every point, root first. Ribbons turn to
    /// face the view point. A hair that gives no face leaves the result as it was.
    void GenerateMesh(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                      const Vector3f* viewPoint = nullptr, const HiddenStrands* hidden = nullptr);

    /// Only the vertices of that mesh, and the coordinates of its last mapping channel.
    void GenerateGeometry(std::vector<Vector3f>& vertices, std::vector<Vector3f>& mappingCoordinates,
                          const IPolygonMeshSA* distributionMesh, const Vector3f* viewPoint = nullptr,
                          const HiddenStrands* hidden = nullptr);

    /// Moves the vertices of a mesh that was generated from the same strands.
    void UpdateVertices(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                        const Vector3f* viewPoint = nullptr, const HiddenStrands* hidden = nullptr);

    /// Places a copy of one of the proxy meshes, whose length runs along Z, on each strand.
    void GenerateProxyMesh(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                           const HiddenStrands* hidden = nullptr);

    /// The material ids that strand groups or a channel give the faces of a mesh of the hair, each once and in
    /// ascending order, without generating it; empty where the ids come from a map or at random.
    std::vector<int> GetChosenMaterialIds(const IPolygonMeshSA* distributionMesh);

    int GetCrossSectionVertexCount() const { return std::max(crossSectionSegmentCount_, 1) + 1; }
    int GetCrossSectionFaceCount() const { return GetCrossSectionVertexCount() - (isCrossSectionClosed_ ? 0 : 1); }

    /// The number of vertices of a tube or ribbon mesh, and the number of hair points that they surround.
    int GetResultVertexCount(int& pointCount, const HiddenStrands* hidden) const;

    /// Whether the hair would still give as many vertices as were last generated.
    bool IsResultMeshVertexCountValid() const;

    // The thickness that the rendering properties give. Tubes and ribbons do not use it; they take the hair's widths.

    /// Samples the groups' radius maps, unless `skipGroupThicknessMaps_`. Generating tubes or ribbons does it too.
    void UpdateThicknessMapValuesByStrandGroupId(const IPolygonMeshSA* distributionMesh);
    void PrepareStrandThicknessEvaluation(int strand, StrandThicknessParameters& parameters) const;
    float GetStrandPointThickness(int strand, int point, const StrandThicknessParameters& parameters,
                                  const IPolygonMeshSA* distributionMesh) const;

    bool isParallel_ = true;
    unsigned randomSeed_ = 1;
    std::string strandGroupPattern_;
    /// Leaves the hair's hidden strands out when no set is given.
    bool excludeHiddenStrands_ = false;

    /// A ring has one more vertex than this. A closed one has as many faces as vertices.
    int crossSectionSegmentCount_ = 1;
    bool isCrossSectionClosed_ = false;
    /// The bend of a ribbon across its width, where 0.5 is flat. Without one the cross-section is a circle.
    const RampFunction* ribbonProfileCurve_ = nullptr;
    /// Gives vertices the strand's direction as their normal.
    bool setStrandTangentNormals_ = false;

    /// Makes strips for editing as guides: selects their root rings and maps them by `StrandRootEncoding`.
    bool isStripMode_ = false;
    int stripChannelCount_ = 1;

    // The mapping channels. `Initialize` brings the lists to the count.
    int mappingChannelCount_ = 1;
    std::vector<MappingCoordinatesMethod> mappingMethods_;
    /// The hair's texture channel that gives the roots' coordinates.
    std::vector<int> mappingSourceChannels_;
    /// How much of U a strand covers around its root's.
    std::vector<float> mappingWidths_;
    /// Maps each strand over the unit square. For proxies: maps each to the coordinate of its root.
    std::vector<bool> mappingNormalized_;
    /// Packs normalized `PerMeshVertex` strands side by side, each on its own or one rectangle to a strand group.
    std::vector<bool> mappingAtlas_, mappingAtlasByGroup_;
    /// The strands that packed islands are laid out over, where a render meshes more than these: a viewport that
    /// meshes a share of a render's strands gives each the coordinates that the render's strand of its id has. Null
    /// lays them out over the strands meshed.
    const HairBaseSA* atlasHair_ = nullptr;

    // The sources of a strand's material id, of which the last that is set wins.
    int materialCount_ = 1;
    bool useRandomMaterialIds_ = false;
    TextureMapWithPerStrandValues materialIdMap_;
    int materialIdMapChannel_ = 0;
    StrandChannel materialIdChannel_;
    bool useStrandGroupAsMaterialId_ = false;

    /// When false, the ids go to `faceMaterialIds_` instead of the mesh.
    bool writeFaceMaterialIds_ = true;
    std::vector<int> faceMaterialIds_;

    /// A strand's proxy is chosen by the channel, which counts from 1, else by the map, else at random.
    std::vector<const IPolygonMeshSA*> proxyMeshes_;
    StrandChannel proxyIndexChannel_;
    const ITextureMapSA* proxyIndexMap_ = nullptr;
    int proxyIndexMapChannel_ = 0;
    /// Bends the proxy along the strand; only then is it scaled.
    bool proxyFollowStrand_ = false;
    bool proxyScaleByWidth_ = false;
    /// Turns the proxy with the frame of the root.
    bool proxyAlignToStrand_ = false;
    /// Copies the proxies' own coordinates, for which they must be made of triangles.
    bool keepProxyMappingCoordinates_ = false;
    /// Sizes the result as triangles beforehand, for a mesh that does not grow when faces are copied into it.
    bool setProxyFaceCount_ = false;
    std::function<void(const ProxyPlacement&)> proxyInstanceCallback_;

    /// For strand groups that have no properties of their own.
    HairRenderingProperties defaultRenderingProperties_;
    const RampFunction* defaultRadiusCurve_ = nullptr;
    bool skipGroupThicknessMaps_ = true;

private:
    class ChannelMapper;
    class ProxyPlacer;
    class RingBuilder;

    enum RandomStream : std::uint16_t { ProxyChoiceStream, MaterialStream, ProxyMaterialStream };

    /// That of a strand which no source gives one.
    static constexpr int DefaultMaterialId = 1;

    bool CanGenerate() const { return hair_ && !crossSectionShape_.empty(); }
    void ValidateCylindricalCrossSection();

    /// The given set or, when that is null and hidden strands are to be left out, the hair's own in `storage`.
    const HiddenStrands* ChooseHiddenStrands(const HiddenStrands* given, HiddenStrands& storage) const;

    /// Brings the hair's frames and the mesh's colours up to date, and lays the strands out.
    StrandMeshLayout PreComputeGeometryInformation(const IPolygonMeshSA* distributionMesh, const HiddenStrands* hidden);

    Core::Array<Vector3f> CalculateVertices(const StrandMeshLayout& layout, const IPolygonMeshSA* distributionMesh,
                                            const Vector3f* viewPoint) const;
    void WriteVertices(IPolygonMeshSA& result, const StrandMeshLayout& layout, const IPolygonMeshSA* distributionMesh,
                       const Vector3f* viewPoint) const;
    void CalculateFaces(IPolygonMeshSA& result, const StrandMeshLayout& layout, const IPolygonMeshSA* distributionMesh);
    void WriteTangentNormals(IPolygonMeshSA& result, const StrandMeshLayout& layout) const;

    Core::Array<Vector3f> ComputeMappingCoords(const StrandMeshLayout& layout, int channel) const;
    void WriteMappingChannel(IPolygonMeshSA& result, const StrandMeshLayout& layout, int channel) const;

    /// Calls `visit(strand, face, point, vertices)` for each quad, which joins the ring at `point` to the one before.
    template <class Visitor>
    void ForEachQuad(const StrandMeshLayout& layout, Visitor visit) const;

    /// Empty when no source gives the strand one.
    std::optional<std::uint16_t> GetFaceMaterialId(int strand, StrandId id, UniformRandomGenerator& random,
                                                   const IPolygonMeshSA* distributionMesh) const;
    void SetFaceMaterialIds(IPolygonMeshSA& result, int firstFace, int faceCount, int id);

    /// Those of the strand's group, or the default ones. There must be a container.
    const IHairRenderingProperties2& GetRenderingProperties(int strand) const;

    MeshType meshType_ = Ribbon;
    ConformToSurfaceType conformToSurface_ = IgnoreSurface;
    bool isProxyUniformScale_ = false;

    const HairBaseSA* hair_ = nullptr;
    const IHairRenderingPropertiesContainer* renderingProperties_ = nullptr;
    StrandGroupApplicationTester strandGroupTester_;
    TextureCoordinateCache textureCoordinatesCache_;
    std::vector<Vector3f> crossSectionShape_;
    std::map<std::uint16_t, std::vector<float>> groupThicknessValues_;
    int resultVertexCount_ = 0;
};

template <class Visitor>
void MeshFromHairGenerator::ForEachQuad(const StrandMeshLayout& layout, Visitor visit) const {
    const int ringSize = GetCrossSectionVertexCount(), sideCount = GetCrossSectionFaceCount();
    int face = 0;
    for (const StrandMeshLayout::Strand& strand : layout.GetStrands()) {
        for (int point = 1; point < strand.pointCount; ++point) {
            const int ring = (strand.firstPoint + point) * ringSize, previous = ring - ringSize;
            for (int side = 0; side < sideCount; ++side) {
                const int next = side + 1 < ringSize ? side + 1 : 0;
                visit(strand, face++, point,
                      Geometry::Vector4i(ring + next, ring + side, previous + side, previous + next));
            }
        }
    }
}

}  // namespace Quorvel::Plumara
