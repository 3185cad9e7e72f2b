#pragma once

#include <memory>
#include <vector>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayGroup.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/ObjectFromStrandsModifierBase.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

struct LinkedMeshes;

/// Turns the strands into a polygon object that any renderer draws: a tube, a ribbon or a bent copy of a proxy object
/// on each strand, with the engine's `MeshFromHairGenerator`. The mesh gets a UVW tag for each mapping channel, which
/// also go to the hair object, and a restricted material for each material id that occurs.
class MeshFromStrandsModifier : public ObjectFromStrandsModifierBase {
public:
    enum Parameter {
        /// A `MeshFromHairGenerator::MeshType`.
        MeshType = 2001,
        /// Ribbon segments across, or the sides of a tube.
        CrossSectionSize = 2002,
        StrandGroupPattern = 2003,
        StrandDirectionNormals = 2004,
        Seed = 2005,
        /// The ribbon's profile across its width.
        CrossSectionRamp = 2006,
        /// One open segment a cross-section, mapped so that the strips can be read back as guides.
        StripOutput = 2007,
        ConformToSurface = 3012,

        // The mapping channels. The members show element `ShownChannel` - 1 of the arrays below.
        MappingChannelCount = 2102,
        /// Counts from 1.
        ShownChannel = 2103,
        /// 0 per vertex, 1 per segment, 2 per root vertex, 3 per strand, 5 inherit.
        MappingMethod = 2101,
        /// A texture island for each strand.
        Islands = 2104,
        PackIslands = 2105,
        GroupIslands = 2106,
        SourceTextureChannel = 2107,
        /// How much of U a cross-section spans, half on either side of the strand's coordinate.
        MappingWidth = 2108,
        MappingMethods = 2150,
        IslandFlags = 2151,
        PackFlags = 2152,
        GroupFlags = 2153,
        SourceTextureChannels = 2154,
        MappingWidths = 2155,

        Materials = 2201,
        MaterialMap = 2202,
        MaterialChannel = 2203,
        MaterialByStrandGroup = 2204,

        Proxies = 2301,
        /// Turns the proxies from standing on Y to lying along Z, and with each strand's root frame.
        ProxyOrientation = 2302,
        BendProxies = 2303,
        ScaleProxiesByWidth = 2304,
        UniformProxyScale = 2305,
        ProxyChannel = 2306,
        SkipHiddenStrands = 2307,

        CylindricalButton = 3000,
        RibbonButton = 3001,
        ProxyButton = 3002,
        PerVertexButton = 3003,
        PerSegmentButton = 3004,
        PerRootVertexButton = 3005,
        PerStrandButton = 3006,
        InheritButton = 3008,
        Recompute = 3010,
        Export = 3011,
    };

    // What the description allows, and the code keeps to: more would ask for more memory than there is.
    static constexpr int MaxCrossSectionSize = 256, MaxMappingChannels = 64;

    MeshFromStrandsModifier();

    /// What the modifier has made of a hair object's strands, as a new object; null when its stack makes no mesh.
    static std::unique_ptr<PolygonObject> ExtractPolygon(const BaseObject& hairObject);
    /// Puts a copy of the present output at the top of the document, named after the hair object, in one undo step.
    bool ExportPolygon(BaseDocument* doc) const;

    bool IsMesh() override { return IsEnabled(GetObject()); }

    bool Init(GeListNode* node) override;
    /// The hair objects among its proxies that end in a mesh make it of a render's strands. Where it packs texture
    /// islands, its own hair object keeps a render's strands beside the viewport's share, to lay the atlas out over.
    void AskForInputs() override;
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;

protected:
    bool IsParameterEnabled(int id) const override;
    bool IsObjectCacheCompatible(const BaseObject* op) const override;
    bool CopyObjectToCache(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread) override;
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    using Generator = Quorvel::Plumara::MeshFromHairGenerator;

    static const ModifierTable& Table();

    /// Within 1 and `MaxMappingChannels`.
    int GetMappingChannelCount() const;
    /// The shown channel's index into the arrays, within their length.
    int GetShownIndex() const;
    /// Whether the shown channel makes texture islands.
    bool HasShownIslands() const;
    void ResizeMappingChannels();
    /// Keeps the shown channel within the count and shows its elements.
    void ShowChannel();

    void SetUpCrossSection(Generator& generator);
    void SetUpMappingChannels(Generator& generator);
    /// False when there are no materials to assign.
    bool SetUpMaterials(Generator& generator, BaseDocument* doc, BaseThread* thread);
    void SetUpProxies(Generator& generator, LinkedMeshes& proxies, BaseDocument* doc);
    /// Whether a mapping channel packs the strands' texture islands into an atlas, which then depends on every strand.
    bool PacksIslands();
    /// Whether strand groups or a channel give the material ids, which take the list's materials in turn where they
    /// are no indices into it: a strand's material then depends on the ids of every strand.
    bool MayTakeMaterialsInTurn();
    /// Builds the mesh of the strands into `output`; that of the mesh that the host shows (`isShown`) hands its UVW
    /// tags to the hair object. Where `wholeHair` is given, a render's strands of which `hair` is a share, packed
    /// islands are laid out over its strands and materials taken in turn over its material ids.
    void Build(PolygonObjectWrapper& output, const Hair& hair, BaseDocument* doc, BaseThread* thread, bool isShown,
               const Hair* wholeHair);
    /// Generates into `output`, and gives the material ids that its faces have.
    std::vector<int> Generate(Generator& generator, const Hair& hair, PolygonObjectWrapper& output);
    /// The material ids of a mesh of `wholeHair`, where it is given and they may be taken in turn; empty otherwise.
    std::vector<int> GetWholeMaterialIds(const Hair* wholeHair, BaseDocument* doc, BaseThread* thread);
    /// Hands the UVW tags of the shown mesh to the hair object, and has the mesh take its tags and the materials.
    void DressOutput(PolygonObject& mesh, BaseDocument* doc, bool hasMaterials, const std::vector<int>& materialIds,
                     const std::vector<int>& wholeMaterialIds, bool isShown);

    /// The object that the last compute built, which nothing else holds, and the mesh that it was written from. The
    /// next compute builds into both again, for it to find their memory in place: they may hold hundreds of megabytes.
    Plugins::PolygonObjectWrapper output_;
    /// The same for the mesh of a render's strands, while the viewport shows a share of them and another hair object
    /// takes the mesh (`HairObject::GetRenderMesh`); empty otherwise.
    Plugins::PolygonObjectWrapper renderOutput_;
    ParameterArrayGroup mappingChannels_;
};

bool RegisterMeshFromStrandsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
