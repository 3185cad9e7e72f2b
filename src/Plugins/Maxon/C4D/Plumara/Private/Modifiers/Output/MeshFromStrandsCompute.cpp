// The compute of the mesh-from-strands modifier: the generator, set up from the node, writes into a host mesh, which
// then takes the hair object's tags and the materials.

#include <algorithm>
#include <memory>
#include <numbers>

#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/ElementSelection.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/FaceMaterials.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

using Generator = Quorvel::Plumara::MeshFromHairGenerator;

Generator::MeshType ToMeshType(int value) {
    return value == Generator::Cylindrical || value == Generator::ProxyMesh ? Generator::MeshType(value)
                                                                            : Generator::Ribbon;
}

/// The elements of one of the arrays, as many as there are channels.
template <class Array, class Element>
std::vector<Element> ReadChannels(Array* array, int count, void (Array::*read)(std::vector<Element>&) const) {
    std::vector<Element> values;
    if (array) (array->*read)(values);
    values.resize(count);
    return values;
}

/// Appends a proxy object's present surface, in the object's own space and made of triangles, which the generator
/// needs for copying the proxy's texture coordinates. An object that gives no mesh is left out.
void AddProxy(BaseDocument* doc, BaseObject* object, const Matrix& transform, LinkedMeshes& proxies) {
    const std::unique_ptr<PolygonObject> polygon = PolygonObject::Alloc(0, 0);
    if (!polygon || !MakePolygon(doc, object, polygon.get())) return;
    auto wrapper = std::make_unique<PolygonObjectWrapper>(transform);
    wrapper->Make(polygon.get(), object);
    if (wrapper->IsEmpty()) return;
    wrapper->GetTriangleMesh()->ConvertToTriangles();
    proxies.wrappers.push_back(std::move(wrapper));
}

/// Whether the mesh has a tag of the type and the name.
bool HasNamesake(const BaseObject& mesh, const BaseTag& tag) {
    for (const BaseTag& own : mesh.Tags())
        if (own.GetType() == tag.GetType() && own.GetName() == tag.GetName()) return true;
    return false;
}

/// The material ids that the faces of a mesh have, each once and in ascending order.
std::vector<int> GetDistinctIds(std::vector<int> ids) {
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace

bool MeshFromStrandsModifier::Compute(BaseObject*, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                                      BaseObject* cacheObject) {
    if (!op) return false;
    if (!IsObjectCacheCompatible(op)) {
        PlPrintf("MeshFromStrandsModifier:: Invalid cache type [%s]", op->GetTypeName().Utf8().c_str());
        return false;
    }
    GeData holder;
    const HairData* input = TakeInput(cacheObject, holder);
    if (!input) {
        PlPrintf("MeshFromStrandsModifier:: Input strands is null");
        return false;
    }
    // The host shows the mesh of the strands that reach the converter, the viewport's share. While another hair object
    // grows on the mesh, meets it or copies it, that one takes the mesh of a render's strands, made beside it: one of
    // the share would give it other roots and other obstacles than in a render.
    HairObject* hairObject = GetHairObjectData(GetObject());
    const std::shared_ptr<const Hair> renderHair =
        hairObject && hairObject->IsRenderHairWanted() ? hairObject->GetRenderHair() : nullptr;
    const Hair& hair = input->GetHair();
    PlPrintfNull("MeshFromStrandsModifier:: Input strand count [%d]", hair.GetStrandCount());

    // A share of every strand is the render's hair, and its mesh the render's. Its packed islands are those of the
    // render's strands, and its materials taken in turn over the render's ids, so that each strand shows the part of a
    // texture and the material that it shows in a render.
    const bool isShareApart = renderHair && renderHair->GetStrandCount() != hair.GetStrandCount();
    Build(output_, hair, doc, thread, true, isShareApart ? renderHair.get() : nullptr);
    const bool makesRenderMesh = isShareApart && hairObject->IsRenderMeshWanted();
    if (makesRenderMesh) Build(renderOutput_, *renderHair, doc, thread, false, nullptr);
    if (hairObject) hairObject->KeepRenderMesh(makesRenderMesh ? renderOutput_.GetPolygon() : nullptr);
    // Nothing takes it any more: its memory goes.
    if (!makesRenderMesh && renderOutput_.GetPolygon()) renderOutput_.Reset();
    return true;
}

void MeshFromStrandsModifier::AskForInputs() {
    AskForMeshesOfDependencies();
    HairObject* hairObject = GetHairObjectData(GetObject());
    if (hairObject && IsInStack() && (PacksIslands() || MayTakeMaterialsInTurn())) hairObject->WantRenderHair(false);
}

bool MeshFromStrandsModifier::MayTakeMaterialsInTurn() {
    GeData holder;
    const InExcludeData* list = GetObjectList(Materials, holder);
    return list && list->GetObjectCount() > 1 &&
           (GetBool(MaterialByStrandGroup) || GetChannel(MaterialChannel).IsSet());
}

bool MeshFromStrandsModifier::PacksIslands() {
    // Strips are mapped by their roots, and proxies by theirs or with their own coordinates.
    if (GetBool(StripOutput) || ToMeshType(GetInt(MeshType)) == Generator::ProxyMesh) return false;
    Generator generator;
    SetUpMappingChannels(generator);
    for (std::size_t channel = 0; channel < generator.mappingMethods_.size(); ++channel)
        if (generator.mappingMethods_[channel] == Generator::PerMeshVertex && generator.mappingNormalized_[channel] &&
            generator.mappingAtlas_[channel])
            return true;
    return false;
}

void MeshFromStrandsModifier::Build(PolygonObjectWrapper& output, const Hair& hair, BaseDocument* doc,
                                    BaseThread* thread, bool isShown, const Hair* wholeHair) {
    Generator generator;
    generator.ResultGeometryType(ToMeshType(GetInt(MeshType)));
    generator.setStrandTangentNormals_ = GetBool(StrandDirectionNormals);
    generator.strandGroupPattern_ = GetText(StrandGroupPattern);
    generator.randomSeed_ = static_cast<unsigned>(GetInt(Seed));
    SetUpCrossSection(generator);
    generator.ConformToSurface(GetInt(ConformToSurface) == Generator::SurfaceNormal ? Generator::SurfaceNormal
                                                                                    : Generator::IgnoreSurface);
    SetUpMappingChannels(generator);
    generator.atlasHair_ = wholeHair;
    generator.excludeHiddenStrands_ = GetBool(SkipHiddenStrands);
    const bool hasMaterials = SetUpMaterials(generator, doc, thread);
    LinkedMeshes proxies;
    SetUpProxies(generator, proxies, doc);

    PlPrintfNull("MeshFromStrandsModifier:: Generating mesh...");
    const std::vector<int> materialIds = Generate(generator, hair, output);
    const std::vector<int> wholeMaterialIds =
        hasMaterials ? GetWholeMaterialIds(wholeHair, doc, thread) : std::vector<int>();
    DressOutput(*output.GetPolygon(), doc, hasMaterials, materialIds, wholeMaterialIds, isShown);
}

std::vector<int> MeshFromStrandsModifier::GetWholeMaterialIds(const Hair* wholeHair, BaseDocument* doc,
                                                              BaseThread* thread) {
    if (!wholeHair || !MayTakeMaterialsInTurn()) return {};
    Generator generator;
    generator.ResultGeometryType(ToMeshType(GetInt(MeshType)));
    generator.strandGroupPattern_ = GetText(StrandGroupPattern);
    generator.randomSeed_ = static_cast<unsigned>(GetInt(Seed));
    generator.excludeHiddenStrands_ = GetBool(SkipHiddenStrands);
    SetUpMaterials(generator, doc, thread);
    generator.Set(*wholeHair);
    if (!generator.Initialize()) return {};
    const auto distributionMesh = wholeHair->HasDistributionMesh() ? wholeHair->GetDistributionMeshSA() : nullptr;
    return generator.GetChosenMaterialIds(distributionMesh.get());
}

void MeshFromStrandsModifier::SetUpCrossSection(Generator& generator) {
    if (GetBool(StripOutput)) {
        generator.isStripMode_ = true;
        generator.crossSectionSegmentCount_ = 1;
        generator.isCrossSectionClosed_ = false;
        return;
    }
    int& segments = generator.crossSectionSegmentCount_;
    if (const int size = GetInt(CrossSectionSize); size > 0) segments = std::min(size, MaxCrossSectionSize);
    switch (generator.ResultGeometryType()) {
        case Generator::Cylindrical:
            // A closed ring has as many sides as vertices, and a tube at least three.
            generator.isCrossSectionClosed_ = true;
            segments = segments - 1 > 1 ? segments - 1 : 2;
            break;
        case Generator::Ribbon:
            generator.isCrossSectionClosed_ = false;
            generator.ribbonProfileCurve_ = GetRamp(CrossSectionRamp);
            break;
        default: break;
    }
}

void MeshFromStrandsModifier::SetUpMappingChannels(Generator& generator) {
    const int count = GetMappingChannelCount();
    generator.mappingChannelCount_ = count;
    ParameterArrayAccess access(Get(), mappingChannels_);

    std::vector<Generator::MappingCoordinatesMethod> methods;
    for (const int method :
         ReadChannels(access.GetIntegerArray(MappingMethods), count, &IntegerArrayData::GetVectorOfInt))
        methods.push_back(static_cast<Generator::MappingCoordinatesMethod>(method));
    generator.MapChannelTypes(std::move(methods));

    generator.mappingNormalized_ =
        ReadChannels(access.GetBooleanArray(IslandFlags), count, &BooleanArrayData::GetVectorOfBool);
    // A proxy keeps its own coordinates where a tube or ribbon would make islands, and is mapped to its root elsewhere.
    if (generator.ResultGeometryType() == Generator::ProxyMesh) InvertElementSelection(generator.mappingNormalized_);
    generator.mappingAtlas_ =
        ReadChannels(access.GetBooleanArray(PackFlags), count, &BooleanArrayData::GetVectorOfBool);
    generator.mappingAtlasByGroup_ =
        ReadChannels(access.GetBooleanArray(GroupFlags), count, &BooleanArrayData::GetVectorOfBool);
    generator.mappingSourceChannels_ =
        ReadChannels(access.GetIntegerArray(SourceTextureChannels), count, &IntegerArrayData::GetVectorOfInt);
    generator.mappingWidths_ =
        ReadChannels(access.GetFloatArray(MappingWidths), count, &FloatArrayData::GetVectorOfFloat);
}

bool MeshFromStrandsModifier::SetUpMaterials(Generator& generator, BaseDocument* doc, BaseThread* thread) {
    GeData holder;
    const InExcludeData* list = GetObjectList(Materials, holder);
    if (!list || list->GetObjectCount() == 0) return false;

    generator.materialCount_ = list->GetObjectCount();
    generator.useRandomMaterialIds_ = true;
    generator.materialIdChannel_ = GetChannel(MaterialChannel);
    generator.useStrandGroupAsMaterialId_ = GetBool(MaterialByStrandGroup);
    C4DMapUser& map = GetMapUser(MaterialMap);
    map.Update(Get(), doc, thread);
    if (map.HasShader()) generator.materialIdMap_ = map.GetTextureMapWithPerStrandValues();
    return true;
}

void MeshFromStrandsModifier::SetUpProxies(Generator& generator, LinkedMeshes& proxies, BaseDocument* doc) {
    GeData holder;
    const InExcludeData* list = GetObjectList(Proxies, holder);
    // Tubes and ribbons have no use for them.
    if (!list || list->GetObjectCount() == 0 || generator.ResultGeometryType() != Generator::ProxyMesh) return;

    const bool isOriented = GetBool(ProxyOrientation);
    generator.proxyAlignToStrand_ = isOriented;
    generator.proxyFollowStrand_ = GetBool(BendProxies);
    generator.proxyScaleByWidth_ = GetBool(ScaleProxiesByWidth);
    generator.IsProxyUniformScale(GetBool(UniformProxyScale));
    generator.proxyIndexChannel_ = GetChannel(ProxyChannel);
    generator.keepProxyMappingCoordinates_ = true;

    // An oriented proxy is modelled standing on Y, and a strand runs along Z.
    const Matrix transform = isOriented ? MatrixRotX(-std::numbers::pi / 2) : Matrix();
    for (int index = 0; index < list->GetObjectCount(); ++index)
        if (auto* object = static_cast<BaseObject*>(list->ObjectFromIndex(doc, index));
            object && object->IsInstanceOf(Obase))
            AddProxy(doc, object, transform, proxies);
    for (const auto& wrapper : proxies.wrappers) {
        proxies.accesses.push_back(std::make_unique<HostTriangleMeshAccess>(*wrapper, TriangleMeshComponents::All));
        proxies.meshes.push_back(std::make_unique<PolygonMeshC4D>(*proxies.accesses.back()->GetAccessHandle()));
        generator.proxyMeshes_.push_back(proxies.meshes.back().get());
    }
}

std::vector<int> MeshFromStrandsModifier::Generate(Generator& generator, const Hair& hair,
                                                   PolygonObjectWrapper& output) {
    generator.Set(hair);
    // A generator that cannot start, as with a seed of 0, makes an empty mesh.
    generator.Initialize();
    const auto distributionMesh = hair.HasDistributionMesh() ? hair.GetDistributionMeshSA() : nullptr;

    output.Empty();
    std::vector<int> materialIds;
    {
        const HostTriangleMeshAccess access(output, TriangleMeshComponents::All);
        PolygonMeshC4D mesh(*access.GetAccessHandle());
        // Committing writes the mesh, its UVW tags and its material selections into the output.
        if (generator.ResultGeometryType() == Generator::ProxyMesh) {
            generator.GenerateProxyMesh(mesh, distributionMesh.get());
        } else {
            generator.GenerateMesh(mesh, distributionMesh.get());
        }
        TriangleMeshAccess& built = **access.GetAccessHandle();
        materialIds = GetDistinctIds(built.GetFaceMaterialIds());
        built.Commit();
        // Nothing built leaves an empty object, also without the UVW tags that it kept for reuse.
        if (PolygonObject* polygon = output.GetPolygon(); polygon && !built.IsCommitted())
            while (polygon->GetTag(Tuvw)) polygon->KillTag(Tuvw);
    }
    return materialIds;
}

void MeshFromStrandsModifier::DressOutput(PolygonObject& mesh, BaseDocument* doc, bool hasMaterials,
                                          const std::vector<int>& materialIds, const std::vector<int>& wholeMaterialIds,
                                          bool isShown) {
    BaseObject* hairObject = GetHairObject(GetObject());
    // The hair object takes the coordinates of the mesh that the viewport shows; a render's mesh has its own.
    if (hairObject && isShown) {
        // The generated coordinates are what the hair object's materials are to follow.
        for (BaseTag& tag : hairObject->Tags())
            if (tag.GetType() == Ttexture) tag.SetParameter(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
        ShareUvwTags(mesh, *hairObject);
    }
    GeData holder;
    if (const InExcludeData* list = GetObjectList(Materials, holder); hasMaterials && list)
        AssignMaterialsToFaces(mesh, doc, *list, materialIds, wholeMaterialIds);
    // The mesh takes the hair object's tags, but for its hair materials and the UVW tags that it has given it.
    if (const HairObject* data = GetHairObjectData(GetObject()))
        data->CopyTagsTo(&mesh, [&](const BaseTag& tag) {
            return tag.GetType() == Thairmaterial || (tag.GetType() == Tuvw && HasNamesake(mesh, tag));
        });
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
