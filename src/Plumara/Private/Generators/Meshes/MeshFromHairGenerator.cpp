// Setting the generator up, and what all kinds of mesh share: materials and thickness.

#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"

#include "NativeTools/Log.h"
#include "NativeTools/Saturate.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

#include <algorithm>

namespace Quorvel::Plumara {
namespace {

// Accepts a null container and skips null entries, so that callers need no checks of their own.
template <class Visitor>
void ForEachProperties(const IHairRenderingPropertiesContainer* container, Visitor visit) {
    for (std::uint32_t i = 0; container && i < container->GetPropertiesCount(); ++i)
        if (const IHairRenderingProperties2* properties = container->GetPropertiesAt(i)) visit(*properties);
}

}  // namespace

const Core::OperatorDefinition& MeshFromHairGenerator::GetOperatorDefinition() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::MeshFromStrands,
        {{"meshType", Ribbon, {L"Cylindrical", L"Ribbon", L"ProxyMesh"}},
         {Constants::StrandGroupParameterName, Core::ParameterType::Int, 0},
         {Constants::RandomSeedParameterName, Core::ParameterType::Int, 1},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue},
         {ConformToSurfaceParameterName, IgnoreSurface, {L"IgnoreSurface", L"SurfaceNormal"}}});
    return definition;
}

// Replaces unknown values instead of failing, so later switches over the method only meet known
// ones. The test relies on `PerMeshVertex` and `HairChannel` being the ends of the enumeration.
// The list may be of another length than the channel count; `Initialize` evens that out.
void MeshFromHairGenerator::MapChannelTypes(std::vector<MappingCoordinatesMethod> methods) {
    mappingMethods_ = std::move(methods);
    for (size_t channel = 0; channel < mappingMethods_.size(); ++channel) {
        MappingCoordinatesMethod& method = mappingMethods_[channel];
        if (method >= PerMeshVertex && method <= HairChannel) continue;
        QV_LOG_WARNING("Mapping channel {} did not have a valid value ({}). Changing it to per-vertex.", channel,
                       static_cast<int>(method));
        method = PerMeshVertex;
    }
}

// Both objects are borrowed and must outlive their use here. Hair that is not a `HairBaseSA` makes
// the cast throw `std::bad_cast` before a member has changed.
void MeshFromHairGenerator::Set(const IHair& hair, const IHairRenderingPropertiesContainer* renderingProperties) {
    hair_ = &dynamic_cast<const HairBaseSA&>(hair);
    renderingProperties_ = renderingProperties;
    strandGroupTester_.Set(hair);
}

// Call it after `Set` and the settings, and before meshing. It returns false without hair or with
// a random seed of 0, and then changes nothing.
bool MeshFromHairGenerator::Initialize() {
    if (!hair_ || randomSeed_ == 0) return false;
    // Strips override the chosen methods: their channels all carry the root encoding, and their
    // number comes from `stripChannelCount_`.
    if (isStripMode_) {
        mappingChannelCount_ = std::max(stripChannelCount_, 0);
        mappingMethods_.assign(mappingChannelCount_, StrandRootEncoding);
    }
    mappingChannelCount_ = std::max(mappingChannelCount_, 0);
    // Brings the lists to one length, so that a channel below the count can index each of them.
    // Missing methods become per-vertex and missing flags false, while surplus entries are cut
    // off.
    mappingMethods_.resize(mappingChannelCount_, PerMeshVertex);
    mappingSourceChannels_.resize(mappingChannelCount_);
    mappingWidths_.resize(mappingChannelCount_);
    for (std::vector<bool>* flags : {&mappingNormalized_, &mappingAtlas_, &mappingAtlasByGroup_})
        flags->resize(mappingChannelCount_);

    // Later steps look channels up in this cache without access to the hair, so each one they need
    // has to be loaded here: for the proxy index, the material id and the radius maps. Clearing
    // first drops what belonged to an earlier hair.
    textureCoordinatesCache_.clear();
    GetTextureCoordinates(*hair_, textureCoordinatesCache_, proxyIndexMapChannel_);
    if (const auto* coordinates = GetTextureCoordinates(*hair_, textureCoordinatesCache_, materialIdMapChannel_))
        materialIdMap_.Initialize(Span(*coordinates));
    ForEachProperties(renderingProperties_, [&](const IHairRenderingProperties2& properties) {
        GetTextureCoordinates(*hair_, textureCoordinatesCache_, static_cast<int>(properties.GetRadiusMapChannel()));
    });

    ValidateCylindricalCrossSection();
    return true;
}

// Takes over the cached texture coordinates, mapping lists and cross section as the other
// generator has prepared them, so that one should have been initialised. Only the hair and the
// rendering properties are replaced.
void MeshFromHairGenerator::Copy(const MeshFromHairGenerator& other, const IHair& hair,
                                 const IHairRenderingPropertiesContainer* renderingProperties) {
    Set(hair, renderingProperties);
    textureCoordinatesCache_ = other.textureCoordinatesCache_;
    mappingChannelCount_ = other.mappingChannelCount_;
    mappingMethods_ = other.mappingMethods_;
    mappingSourceChannels_ = other.mappingSourceChannels_;
    mappingWidths_ = other.mappingWidths_;
    mappingNormalized_ = other.mappingNormalized_;
    mappingAtlas_ = other.mappingAtlas_;
    mappingAtlasByGroup_ = other.mappingAtlasByGroup_;
    crossSectionShape_ = other.crossSectionShape_;
}

// Clears the hair, so `Initialize` returns false until `Set` is called again.
void MeshFromHairGenerator::Reset() {
    hair_ = nullptr;
    atlasHair_ = nullptr;
    textureCoordinatesCache_.clear();
    mappingMethods_.clear();
    mappingSourceChannels_.clear();
    mappingWidths_.clear();
    for (std::vector<bool>* flags : {&mappingNormalized_, &mappingAtlas_, &mappingAtlasByGroup_}) flags->clear();
    crossSectionShape_.clear();
    materialIdMap_.Cleanup();
}

// A set given by the caller wins, even if hidden strands are not excluded. Otherwise the result
// may point into `storage`, which must then live as long as the result is used. Null means that no
// strand is left out.
auto MeshFromHairGenerator::ChooseHiddenStrands(const HiddenStrands* given, HiddenStrands& storage) const
    -> const HiddenStrands* {
    if (given || !excludeHiddenStrands_) return given;
    hair_->GetHiddenStrandIdSet(storage);
    return storage.empty() ? nullptr : &storage;
}

// Everything that is read per strand later is made ready here, so this comes before material ids
// and thickness are asked for.
StrandMeshLayout MeshFromHairGenerator::PreComputeGeometryInformation(const IPolygonMeshSA* distributionMesh,
                                                                      const HiddenStrands* hidden) {
    hair_->ValidateStrandToObjectTransforms(distributionMesh, true);
    if (distributionMesh) {
        materialIdChannel_.PrepareVertexColors(*distributionMesh);
        proxyIndexChannel_.PrepareVertexColors(*distributionMesh);
    }
    UpdateThicknessMapValuesByStrandGroupId(distributionMesh);
    // The layout picks its strands through this tester, so the pattern must be in place before the
    // layout is built.
    strandGroupTester_.SetAllowedGroupSet(strandGroupPattern_.c_str());
    return {*hair_, strandGroupTester_, hidden};
}

// Builds a tester of its own from the pattern, so it can count before
// `PreComputeGeometryInformation` has run and leaves the generator unchanged. Without hair both
// counts are 0.
int MeshFromHairGenerator::GetResultVertexCount(int& pointCount, const HiddenStrands* hidden) const {
    pointCount = 0;
    if (hair_)
        pointCount = StrandMeshLayout(*hair_, StrandGroupApplicationTester(*hair_, strandGroupPattern_.c_str()), hidden)
                         .GetPointCount();
    return GetMeshElementCount(pointCount, GetCrossSectionVertexCount());
}

bool MeshFromHairGenerator::IsResultMeshVertexCountValid() const {
    int pointCount = 0;
    return GetResultVertexCount(pointCount, nullptr) == resultVertexCount_;
}

// The first source that is set decides, in this order: strand group, strand channel, texture map,
// random choice. With none of them the result is empty, and the caller picks the id.
std::optional<std::uint16_t> MeshFromHairGenerator::GetFaceMaterialId(int strand, StrandId id,
                                                                      UniformRandomGenerator& random,
                                                                      const IPolygonMeshSA* distributionMesh) const {
    // Rounds before truncating, so that 2.7 becomes 3 rather than 2.
    const auto round = [](float value) { return TruncateOr(std::round(value), 0); };
    if (useStrandGroupAsMaterialId_) return strandGroupTester_.GetStrandGroup(strand);
    if (materialIdChannel_.IsSet())
        return round(
            hair_->GetPointData(materialIdChannel_.type, materialIdChannel_.index, strand, 0, distributionMesh));
    // Scales the map's value to the last material: with 5 materials, 0.6 becomes 2.4 and so id 2.
    // A count below 1 is taken as 1, which always gives 0 here.
    if (materialIdMap_.HasMap() && GetTextureCoordinates(textureCoordinatesCache_, materialIdMapChannel_))
        return round(materialIdMap_.GetValue(strand, 0, 0) * static_cast<float>(std::max(materialCount_, 1) - 1));
    if (!useRandomMaterialIds_) return std::nullopt;
    // Restarting from the strand's id makes the draw independent of how many strands came before,
    // so a strand keeps its material when others are hidden or left out.
    random.RestartWithIndex(id);
    return random.CreateUniformIntDistribution(std::max(materialCount_, 1)).GetNextValue();
}

// Lists ids only where they come from the strand group or a strand channel, and is empty for the
// map and the random choice. It sets up the same layout as meshing does, hidden strands included,
// so it changes the generator's prepared state.
std::vector<int> MeshFromHairGenerator::GetChosenMaterialIds(const IPolygonMeshSA* distributionMesh) {
    if (!hair_ || (!useStrandGroupAsMaterialId_ && !materialIdChannel_.IsSet())) return {};
    HiddenStrands storage;
    const StrandMeshLayout layout =
        PreComputeGeometryInformation(distributionMesh, ChooseHiddenStrands(nullptr, storage));
    // Tubes and ribbons give a strand of one point no face; a proxy is copied onto every strand.
    const bool isEveryStrandFaced = ResultGeometryType() == ProxyMesh;
    // `GetFaceMaterialId` returns from one of its first two sources here and never reaches the
    // draw, which is also why an id of 0 will do below.
    UniformRandomGenerator unused(MakeRandomContext(OperatorType::MeshFromStrands, MaterialStream, 1));
    std::vector<int> ids;
    for (const StrandMeshLayout::Strand& strand : layout.GetStrands())
        if (isEveryStrandFaced || strand.pointCount > 1)
            ids.push_back(GetFaceMaterialId(strand.index, 0, unused, distributionMesh).value_or(DefaultMaterialId));
    // `std::unique` drops only neighbouring duplicates, so the ids have to be sorted first: 3, 1,
    // 3 becomes 1, 3.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void MeshFromHairGenerator::SetFaceMaterialIds(IPolygonMeshSA& result, int firstFace, int faceCount, int id) {
    if (writeFaceMaterialIds_) {
        for (int face = firstFace; face < firstFace + faceCount; ++face) result.SetFaceMaterialId(face, id);
    } else {
        // `resize` gives the id only to entries it adds, so faces must arrive in ascending order
        // without gaps. Two faces of id 5 from face 0, then three of id 7 from face 2, leave 5, 5,
        // 7, 7, 7.
        faceMaterialIds_.resize(firstFace + faceCount, id);
    }
}

// `renderingProperties_` must not be null here; `PrepareStrandThicknessEvaluation` checks that
// first. A group without properties of its own gets the defaults.
const IHairRenderingProperties2& MeshFromHairGenerator::GetRenderingProperties(int strand) const {
    const auto group = static_cast<std::uint16_t>(strandGroupTester_.GetStrandGroup(strand));
    const IHairRenderingProperties2* const properties = renderingProperties_->GetPropertiesForStrandGroup(group);
    return properties ? *properties : defaultRenderingProperties_;
}

// Evaluates each group's radius map once for all cached coordinates, so that
// `GetStrandPointThickness` only has to look values up. It depends on `Initialize` having cached
// the radius map channels.
void MeshFromHairGenerator::UpdateThicknessMapValuesByStrandGroupId(const IPolygonMeshSA* distributionMesh) {
    groupThicknessValues_.clear();
    if (skipGroupThicknessMaps_) return;
    ForEachProperties(renderingProperties_, [&](const IHairRenderingProperties2& properties) {
        if (distributionMesh)
            StrandChannel::GetStrandChannelFromIdentifier(properties.GetRadiusStrandDataChannel())
                .PrepareVertexColors(*distributionMesh);

        const auto* coordinates =
            GetTextureCoordinates(textureCoordinatesCache_, static_cast<int>(properties.GetRadiusMapChannel()));
        // A group without a map or without cached coordinates gets no entry at all, and that
        // absence is what later selects evaluation per point.
        if (!properties.GetRadiusMap() || !coordinates) return;
        std::vector<float>& values = groupThicknessValues_[properties.GetStrandGroupIndex()];
        values.resize(coordinates->size());
        properties.GetRadiusMap()->Evaluate(coordinates->data(), static_cast<int>(values.size()), values.data(),
                                            nullptr);
    });
}

// Gathers what is the same for all points of a strand, so that it is looked up once. The pointer
// to the group's values holds until `UpdateThicknessMapValuesByStrandGroupId` clears them.
void MeshFromHairGenerator::PrepareStrandThicknessEvaluation(int strand, StrandThicknessParameters& parameters) const {
    parameters = {defaultRenderingProperties_.GetGlobalStrandRadius(), defaultRadiusCurve_, nullptr, {}, nullptr};
    if (!renderingProperties_) return;

    const IHairRenderingProperties2& properties = GetRenderingProperties(strand);
    const auto values = groupThicknessValues_.find(properties.GetStrandGroupIndex());
    parameters = {properties.GetGlobalStrandRadius(), properties.GetRadiusCurve(),
                  values == groupThicknessValues_.end() ? nullptr : &values->second,
                  StrandChannel::GetStrandChannelFromIdentifier(properties.GetRadiusStrandDataChannel()),
                  properties.GetRadiusMap()};
}

float MeshFromHairGenerator::GetStrandPointThickness(int strand, int point, const StrandThicknessParameters& parameters,
                                                     const IPolygonMeshSA* distributionMesh) const {
    const auto [firstVertex, pointCount] = hair_->GetStrandLayout()[strand];
    float thickness = hair_->HasWidths() ? 2 * hair_->ReadWidths()[firstVertex + point] : parameters.radius;
    if (parameters.radiusCurve) thickness *= parameters.radiusCurve->Evaluate(GetPointPosition(point, pointCount));

    // The values worked out in advance take precedence and hold one factor per strand. Only
    // without them is the map evaluated at the point itself, and then only if the hair supplies a
    // coordinate for that vertex in channel 0; otherwise the map has no effect.
    if (parameters.groupMapValues) {
        thickness *= Span(*parameters.groupMapValues)[strand];
    } else if (Vector3f uvw; parameters.radiusMap &&
                             hair_->GetTextureCoordinates(0, firstVertex + point, 1, &uvw, IHair::PerVertex)) {
        thickness *= parameters.radiusMap->Evaluate(uvw);
    }

    const StrandChannel channel = parameters.radiusChannel;
    if (channel.IsSet()) thickness *= hair_->GetPointData(channel.type, channel.index, strand, point, distributionMesh);
    return thickness;
}

}  // namespace Quorvel::Plumara
