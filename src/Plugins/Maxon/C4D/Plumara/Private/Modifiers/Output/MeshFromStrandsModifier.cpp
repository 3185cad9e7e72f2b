// The mesh-from-strands modifier as the host sees it: its table, its description and its export. The compute is in
// MeshFromStrandsCompute.cpp.

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"

#include <algorithm>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DefaultMaterials.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Constants.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

using Generator = Quorvel::Plumara::MeshFromHairGenerator;

/// The height of the lists of materials and proxies, in lines.
constexpr int ListHeight = 80;

// Ties each member that the dialog shows to the array that stores it for all channels, with the
// element type. `MappingMethod`, for example, shows one element of the integer array
// `MappingMethods`. A further setting per channel needs an entry here, an id for the member and
// one for its array, and a row in the table below.
const std::vector<ParameterArray::Description>& GetMappingChannelArrays() {
    using M = MeshFromStrandsModifier;
    static const std::vector<ParameterArray::Description> arrays = {
        {M::MappingMethod, M::MappingMethods, IntegerArrayData::TypeId},
        {M::Islands, M::IslandFlags, BooleanArrayData::TypeId},
        {M::PackIslands, M::PackFlags, BooleanArrayData::TypeId},
        {M::GroupIslands, M::GroupFlags, BooleanArrayData::TypeId},
        {M::SourceTextureChannel, M::SourceTextureChannels, IntegerArrayData::TypeId},
        {M::MappingWidth, M::MappingWidths, FloatArrayData::TypeId},
    };
    return arrays;
}

}  // namespace

// The table is built on the first call and shared by all instances, as it describes the class and
// holds no instance's values.
const ModifierTable& MeshFromStrandsModifier::Table() {
    namespace C = Quorvel::Plumara::Constants;
    // `ShownChannel` invalidates nothing because it only chooses which array elements the dialog
    // shows. The rows of the per-channel members describe the shown element; the values of all
    // channels are in the arrays. Buttons that name the same parameter are alternatives: each
    // gives its own value to `MeshType` or `MappingMethod`.
    static const ModifierTable table({
        .name = "MeshFromStrandsModifier",
        .definition = &Generator::GetOperatorDefinition(),
        .plugs = {PlugId::InputStrands},
        .parameters =
            {
                Row::Of(MeshType, "meshType"),
                Row::Value(CrossSectionSize, 1),
                Row::Of(StrandGroupPattern, C::StrandGroupPatternParameterName).AlsoFor(C::StrandGroupParameterName),
                Row::Value(StrandDirectionNormals, false),
                Row::Of(Seed, C::RandomSeedParameterName),
                Row::FlatRamp(CrossSectionRamp, 0.5),
                Row::Value(StripOutput, false),
                Row::Of(ConformToSurface, Generator::ConformToSurfaceParameterName),
                Row::Value(MappingChannelCount, 1),
                Row::Value(ShownChannel, 1).Invalidates(Row::Nothing),
                Row::Value(MappingMethod, int(Generator::PerMeshVertex)),
                Row::Value(Islands, false),
                Row::Value(PackIslands, false),
                Row::Value(GroupIslands, false),
                Row::Value(SourceTextureChannel, 0),
                Row::Value(MappingWidth, 0.0),
                Row::ObjectList(Materials),
                Row::EmptyMap(MaterialMap),
                Row::Channel(MaterialChannel, PlugId::InputStrands),
                Row::Value(MaterialByStrandGroup, false),
                Row::ObjectList(Proxies).Watched(),
                Row::Value(ProxyOrientation, true),
                Row::Value(BendProxies, true),
                Row::Value(ScaleProxiesByWidth, true),
                Row::Value(UniformProxyScale, false),
                Row::Channel(ProxyChannel, PlugId::InputStrands),
                Row::Value(SkipHiddenStrands, false),
            },
        .buttons =
            {
                {MeshType, CylindricalButton, Generator::Cylindrical, -1, "MeshFromStrandsCylindrical"},
                {MeshType, RibbonButton, Generator::Ribbon, -1, "MeshFromStrandsRibbon"},
                {MeshType, ProxyButton, Generator::ProxyMesh, -1, "MeshFromStrandsProxy"},
                {MappingMethod, PerVertexButton, Generator::PerMeshVertex, -1, "PlumaraMapTypePerVertex"},
                {MappingMethod, PerSegmentButton, Generator::PerStrandPoint, -1, "PlumaraMapTypePerSegment"},
                {MappingMethod, PerRootVertexButton, Generator::PerStrandEdges, -1, "PlumaraMapTypePerRootVertex"},
                {MappingMethod, PerStrandButton, Generator::PerStrandRoot, -1, "PlumaraMapTypePerStrand"},
                {MappingMethod, InheritButton, Generator::HairChannel, -1, "PlumaraMapTypeInherit"},
            },
        .strandsNoun = "strands",
    });
    return table;
}

MeshFromStrandsModifier::MeshFromStrandsModifier() : ObjectFromStrandsModifierBase(Table()) {}

// The mapping channels

int MeshFromStrandsModifier::GetMappingChannelCount() const {
    // The stored parameter may lie outside the range, so code that needs the count calls this
    // instead of reading it: 0 gives 1, and 100 gives 64.
    return std::clamp(GetInt(MappingChannelCount), 1, MaxMappingChannels);
}

int MeshFromStrandsModifier::GetShownIndex() const {
    // With 3 channels, a stored 5 becomes 3 and so index 2, and a stored 0 becomes index 0. The
    // upper bound is the clamped count, which is at least 1, so the bounds handed to `std::clamp`
    // are never reversed.
    return std::clamp(GetInt(ShownChannel), 1, GetMappingChannelCount()) - 1;
}

bool MeshFromStrandsModifier::HasShownIslands() const {
    GeData value;
    DESCFLAGS_GET flags = DESCFLAGS_GET::NONE;
    // Asks the array group for the shown channel's element, as the flag is kept for each channel
    // separately. `flags` is a local that only serves the call.
    mappingChannels_.GetDParameter(Get(), DescID(Islands), value, flags, GetShownIndex());
    return value.GetBool();
}

void MeshFromStrandsModifier::ResizeMappingChannels() {
    // A count below one would leave no element for the members to show.
    const int count = GetMappingChannelCount();
    // Writes the count back only where clamping changed it, so that the dialog shows the length
    // that the arrays really get.
    if (count != GetInt(MappingChannelCount)) SetNodeInt32(Get(), MappingChannelCount, count);
    ParameterArrayAccess access(Get(), mappingChannels_);
    access.ResizeArrays(static_cast<unsigned>(count));
    access.Save();
}

void MeshFromStrandsModifier::ShowChannel() {
    // Back to counting from 1. If the count drops from 4 to 2 while channel 4 is shown, channel 2
    // is shown instead.
    const int shown = GetShownIndex() + 1;
    if (shown != GetInt(ShownChannel)) SetNodeInt32(Get(), ShownChannel, shown);
    // Needed even when the number was in range and nothing was written: the members now stand for
    // other elements, or for arrays of another length.
    RefreshAttributeManager();
}

// The host's callbacks

bool MeshFromStrandsModifier::Init(GeListNode* node) {
    if (!TableModifier::Init(node)) return false;
    // One element, to match the table's default of 1 for `MappingChannelCount`.
    mappingChannels_.InitializeArrays(node, 1, GetMappingChannelArrays());
    return true;
}

bool MeshFromStrandsModifier::Read(GeListNode* node, HyperFile* file, int level) {
    // A scene may hold arrays of another length than its count, or a count below one.
    ResizeMappingChannels();
    // Only the lower end is corrected here. A number above the count stays as stored, and
    // `GetShownIndex` brings it down at each use.
    if (GetInt(ShownChannel) < 1) SetNodeInt32(node, ShownChannel, 1);
    return ObjectFromStrandsModifierBase::Read(node, file, level);
}

bool MeshFromStrandsModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND) {
        const auto* command = static_cast<const DescriptionCommand*>(data);
        // Without a command the id is 0, which is neither `Export` nor `Recompute`.
        const int id = command ? command->id[0].id : 0;
        if (id == Export) ExportPolygon(node->GetDocument());
        if (id == Recompute) InvalidateOutput();
    } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
        const auto* change = static_cast<const DescriptionPostSetValue*>(data);
        // `ComputeFromCache` in the base class sends this message with null data, so both the
        // change and its id must be checked. The id 0 then matches no parameter below.
        const int id = change && change->descid ? GetDescriptionId(*change->descid) : 0;
        // The arrays get their new length before `ShowChannel` refreshes the dialog, which reads
        // from them.
        if (id == MappingChannelCount) ResizeMappingChannels();
        if (id == MappingChannelCount || id == ShownChannel) ShowChannel();
    } else if (type == MSG_MENUPREPARE) {
        if (auto* doc = static_cast<BaseDocument*>(data)) {
            BaseObject* hairObject = GetHairObject(GetObject());
            // A modifier that belongs to no hair object falls back on the one found from the
            // active object.
            if (!hairObject) hairObject = GetHairObject(doc->GetActiveObject());
            // A hair object that already has a texture tag keeps its look; the default material is
            // only for one without any.
            if (hairObject && !hairObject->GetTag(Ttexture)) AddDefaultPolyHairMaterial(doc, hairObject);
        }
    }
    return ObjectFromStrandsModifierBase::Message(node, type, data);
}

bool MeshFromStrandsModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ObjectFromStrandsModifierBase::GetDDescription(node, description, flags)) return false;
    for (const int list : {Materials, Proxies}) C4DGUISetInExcludeListSize(description, list, ListHeight);
    return true;
}

bool MeshFromStrandsModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    // The array group goes first, with the shown channel's index, and the base follows with the
    // same `value` and `flags`. The base gives the result.
    mappingChannels_.GetDParameter(node, id, value, flags, GetShownIndex());
    return ObjectFromStrandsModifierBase::GetDParameter(node, id, value, flags);
}

bool MeshFromStrandsModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value,
                                            DESCFLAGS_SET& flags) {
    // The index is worked out before the base handles the id, so an edit goes to the element shown
    // at that moment.
    mappingChannels_.SetDParameter(node, id, value, flags, GetShownIndex());
    return ObjectFromStrandsModifierBase::SetDParameter(node, id, value, flags);
}

bool MeshFromStrandsModifier::IsParameterEnabled(int id) const {
    // Packing and grouping apply only to a channel with islands, the source channel and width only
    // to one without. These cases follow the shown channel, so the same member can be enabled for
    // channel 1 and disabled for channel 2.
    switch (id) {
        case PackIslands:
        case GroupIslands: return HasShownIslands();
        case SourceTextureChannel:
        case MappingWidth: return !HasShownIslands();
        case CrossSectionSize: return GetInt(MeshType) != Generator::ProxyMesh;
        case ScaleProxiesByWidth: return !GetBool(UniformProxyScale);
        default: return true;
    }
}

// The output

bool MeshFromStrandsModifier::IsObjectCacheCompatible(const BaseObject* op) const {
    // For any other object `ModifyObject` returns early with success, without computing or
    // copying.
    return op && op->IsInstanceOf(Opolygon);
}

bool MeshFromStrandsModifier::CopyObjectToCache(BaseObject*, BaseDocument*, BaseObject* op, BaseThread*) {
    // False while no polygon has been built. Otherwise the output is copied and kept, ready for
    // the next evaluation.
    return output_.GetPolygon() && output_.GetPolygon()->CopyTo(op);
}

std::unique_ptr<PolygonObject> MeshFromStrandsModifier::ExtractPolygon(const BaseObject& hairObject) {
    const BaseObject* cache = hairObject.GetCache();
    // The cache itself is the object before deformation; the modifier's mesh is in its deform
    // cache. Either one missing or not a polygon object gives null.
    const BaseObject* mesh = cache && cache->IsInstanceOf(Opolygon) ? cache->GetDeformCache() : nullptr;
    // A clone, because the cached mesh belongs to the host; the caller owns the copy.
    return mesh && mesh->IsInstanceOf(Opolygon) ? NodeCast<PolygonObject>(mesh->GetClone()) : nullptr;
}

bool MeshFromStrandsModifier::ExportPolygon(BaseDocument* doc) const {
    const BaseObject* hairObject = GetHairObject(GetObject());
    if (!doc || !hairObject) return false;
    std::unique_ptr<PolygonObject> mesh = ExtractPolygon(*hairObject);
    // All the ways to fail come before `StartUndo`, so a failed export leaves neither an object
    // nor an empty undo step.
    if (!mesh) return false;
    // The clone goes in without a parent, so it takes the hair object's global matrix to stay in
    // the same place.
    mesh->SetMg(hairObject->GetMg());
    mesh->SetName(hairObject->GetName() + " as Mesh");

    doc->StartUndo();
    BaseObject* inserted = doc->InsertObject(std::move(mesh));
    // The host wants `NEWOBJ` recorded after the insertion, unlike undo types for changes. `mesh`
    // has been moved from by now, so the returned pointer is used.
    doc->AddUndo(UNDOTYPE::NEWOBJ, inserted);
    doc->EndUndo();
    doc->SetActiveObject(inserted);
    return true;
}

bool RegisterMeshFromStrandsModifier() {
    return RegisterModifier<MeshFromStrandsModifier>({PluginId::MeshFromStrandsModifier,
                                                      StringId::MeshFromStrandsModifier, "OMeshFromStrandsModifier",
                                                      "PlumaraMeshFromStrands"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
