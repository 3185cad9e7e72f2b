#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMesh.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::GuideDataGenerator;
using Quorvel::Plumara::StrandId;

namespace {

using GenerationMethod = GuideDataGenerator::GenerationMethod;
using TargetData = GuideDataGenerator::TargetData;

/// The generator's parameters that only the node's arrays give it, when it has none of its own.
const std::set<int> StoredParameters = {GuideDataGenerator::StoredValues, GuideDataGenerator::StoredValueStrandIds,
                                        GuideDataGenerator::StoredValueFirstVertexIndices};

/// The strands that the viewport's share leaves out, by index, so that they stay named when their ids change.
std::vector<int> FindLeftOutOfShare(const Hair& hair) {
    const std::vector<StrandId>& leftOut = hair.GetLeftOutOfShare();
    std::vector<int> strands;
    if (leftOut.empty()) return strands;
    const Span<const StrandId> ids = hair.ReadStrandIds();
    for (int strand = 0; strand < std::ssize(ids); ++strand)
        if (std::ranges::binary_search(leftOut, ids[strand])) strands.push_back(strand);
    return strands;
}

/// Names the strands that the viewport's share leaves out by the ids that they hold now.
void NameLeftOutOfShare(Hair& hair, const std::vector<int>& strands) {
    const Span<const StrandId> ids = hair.ReadStrandIds();
    if (strands.empty() || strands.back() >= std::ssize(ids)) return;
    std::vector<StrandId> leftOut;
    leftOut.reserve(strands.size());
    for (const int strand : strands) leftOut.push_back(ids[strand]);
    hair.SetLeftOutOfShare(std::move(leftOut));
}

/// An object's surface in its own space, and the object's world matrix.
struct ObjectSurface {
    GuideDataGenerator::WorldSpacePolygonMesh mesh;
    Matrix objectToWorld;
};

/// An object's surface as it is now; nothing for an object that has no polygons. Its place among the strands is set
/// by `PlaceMeshes`.
std::optional<ObjectSurface> MakeWorldSpaceMesh(BaseDocument* doc, BaseObject* object) {
    const std::unique_ptr<PolygonObject> polygon = PolygonObject::Alloc(0, 0);
    if (!MakePolygon(doc, object, polygon.get())) return std::nullopt;
    PolygonObjectWrapper wrapper;
    wrapper.Make(polygon.get(), object);
    if (wrapper.IsEmpty()) return std::nullopt;
    wrapper.GetTriangleMesh()->ConvertToTriangles();

    ObjectSurface result;
    result.objectToWorld = wrapper.GetMatrix(doc);
    if (!GetCommonValue(wrapper, result.mesh.mesh, true, true, true, false, false)) return std::nullopt;
    return result;
}

}  // namespace

const ModifierTable& GenerateStrandDataModifier::Table() {
    using G = GuideDataGenerator;
    static const ModifierTable table({
        .name = "GenerateStrandDataModifier",
        .definition = &G::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, G::StrandGroupPattern),
                Row::Of(Seed, G::RandomSeed),
                Row::Of(Target, G::TargetDataParameter),
                // The output holds the channels that the modifier itself has made; only the input's can be chosen.
                Row::Channel(ExistingChannel, PlugId::InputStrands),
                Row::Of(NewChannelName, G::NewChannelName),
                Row::Of(NewChannelType, G::NewChannelType),
                Row::Of(SampleValueCount, G::SampleValueCount),
                Row::Of(TargetUvChannel, G::TargetChannelIndex),
                Row::Of(Method, G::GenerationMethodParameter),
                Row::Of(StoreValues, G::IsStoringValues),
                Row::Of(UseSourceRange, G::UseSourceValueRange),
                Row::Of(SourceMinimum, G::MinimumSourceValue),
                Row::Of(SourceMaximum, G::MaximumSourceValue),
                Row::Of(UseTargetRange, G::UseTargetValueRange),
                Row::Of(TargetMinimum, G::MinimumTargetValue),
                Row::Of(TargetMaximum, G::MaximumTargetValue),
                Row::Map(Map),
                Row::Value(Regenerate),
                Row::ObjectList(Objects, Row::Objects::DistributionMeshes).Watched().Invalidates(Meshes),
                Row::Of(Expression, G::SeExprValue),
                Row::Of(PreviousValueMultiplier, G::PreviousValueMultiplier),
                Row::Of(CurrentValueMultiplier, G::CurrentValueMultiplier),
                Row::Array(StoredValues, FloatArrayData::TypeId).For(G::StoredValues).Invalidates(Row::Nothing),
                Row::Array(StoredStrandIds, IntegerArrayData::TypeId).For(G::StoredValueStrandIds),
                Row::Array(StoredFirstVertexIndices, IntegerArrayData::TypeId).For(G::StoredValueFirstVertexIndices),
            },
    });
    return table;
}

// Invalidation

bool GenerateStrandDataModifier::NeedsEveryStrand() const {
    // Values are stored for every strand of a render, and once stored they are replayed by id and mapped from the
    // least and greatest of them, whatever strands reach the node.
    if (GetBool(StoreValues)) return GetNodeFloatArraySize(Get(), StoredValues) == 0;
    // A source range maps each value alone, and a constant is the target's least value whatever grows with it.
    return GetBool(UseTargetRange) && !GetBool(UseSourceRange) &&
           static_cast<Generator::GenerationMethod>(GetInt(Method)) != Generator::GenerationMethod::Constant;
}

bool GenerateStrandDataModifier::ReadsStrandPlaces() const {
    using Way = Generator::GenerationMethod;
    const auto method = static_cast<Way>(GetInt(Method));
    if (method == Way::Random || method == Way::Index) return true;
    // `$index` and `$strandIndex` count the strands before the one computed.
    return method == Way::SeExpr && GetText(Expression).find("ndex") != std::string::npos;
}

void GenerateStrandDataModifier::InvalidateOperator(int) {
    InvalidateMeshes();
}

void GenerateStrandDataModifier::InvalidateMeshes() {
    meshes_.clear();
    meshesToWorld_.clear();
    InvalidateOutput();
}

void GenerateStrandDataModifier::Invalidate(int level) {
    if (isWritingStoredValues_) return;
    level == Meshes ? InvalidateMeshes() : InvalidateOutput();
}

bool GenerateStrandDataModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND && data &&
        GetDescriptionId(static_cast<const DescriptionCommand*>(data)->id) == RegenerateButton)
        InvalidateOutput();
    return ShapingModifier::Message(node, type, data);
}

void GenerateStrandDataModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    const int frame = doc ? doc->GetTime().GetFrame(doc->GetFps()) : 0;
    const auto method = static_cast<GenerationMethod>(GetInt(Method));
    if (std::exchange(frame_, frame) != frame && method == GenerationMethod::SeExpr) InvalidateOutput();
    // The objects are measured where they stand from the hair, and world positions are where the hair stands.
    const bool followsHair = method == GenerationMethod::StrandDistanceToObject ||
                             method == GenerationMethod::IsInsideObject ||
                             method == GenerationMethod::WorldSpacePosition;
    if (IsHairObjectMoved() && followsHair) InvalidateOutput();
}

bool GenerateStrandDataModifier::IsParameterEnabled(int id) const {
    const auto target = static_cast<TargetData>(GetInt(Target));
    const auto method = static_cast<GenerationMethod>(GetInt(Method));
    switch (id) {
        case Seed: return method == GenerationMethod::Random;
        case ExistingChannel: return target == TargetData::ExistingStrandDataChannel;
        case NewChannelName:
        case NewChannelType: return target == TargetData::NewStrandDataChannel;
        case SampleValueCount:
            return target == TargetData::ExistingStrandDataChannel || target == TargetData::NewStrandDataChannel;
        case TargetUvChannel: return target == TargetData::TextureCoordinates;
        case SourceMinimum:
        case SourceMaximum: return GetBool(UseSourceRange);
        case TargetMinimum:
        case TargetMaximum: return GetBool(UseTargetRange);
        case Map: return method == GenerationMethod::SeExpr || method == GenerationMethod::TextureMap;
        default: return true;
    }
}

// Evaluation

bool GenerateStrandDataModifier::Apply(const Evaluation& evaluation) {
    if (!GetHairObject(GetObject())) return false;
    // The strands are measured in their mesh's space, as while the hair object follows the mesh, and the objects and
    // the world placed about them there.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    const CarriedToMesh onMesh(evaluation.hair, meshToHair);
    const Matrix hairToWorld = GetHairObjectMatrix();
    const Matrix strandsToWorld = meshToHair == Matrix() ? hairToWorld : hairToWorld * meshToHair;
    PrepareGenerator(evaluation, strandsToWorld);

    bool storedValuesChanged = false;
    const BaseDocument& doc = *evaluation.doc;
    const auto frame = static_cast<float>(doc.GetTime().GetFrame(doc.GetFps()));
    // New ids would no longer name the strands that the share leaves out.
    const std::vector<int> leftOut = FindLeftOutOfShare(evaluation.hair);
    generator_.Evaluate(evaluation.hair, storedValuesChanged, GetCommonValue(strandsToWorld), frame);
    NameLeftOutOfShare(evaluation.hair, leftOut);
    if (storedValuesChanged) WriteStoredValues();
    return true;
}

void GenerateStrandDataModifier::PrepareGenerator(const Evaluation& evaluation, const Matrix& strandsToWorld) {
    CopyParametersTo(generator_, nullptr, &StoredParameters);
    // A loaded scene or a copy has its frozen values only in the node.
    if (GetBool(StoreValues) && generator_.GetArray<float>(Generator::StoredValues).empty())
        CopyParametersTo(generator_, &StoredParameters);

    const auto method = static_cast<GenerationMethod>(GetInt(Method));
    if (meshes_.empty() &&
        (method == GenerationMethod::StrandDistanceToObject || method == GenerationMethod::IsInsideObject))
        BuildMeshes(evaluation.doc);
    PlaceMeshes(strandsToWorld);
    generator_.meshes_ = meshes_;
    generator_.targetChannel_ = GetChannel(ExistingChannel);
    generator_.textureMap_ = GetMap(Map);
}

void GenerateStrandDataModifier::BuildMeshes(BaseDocument* doc) {
    GeData holder;
    const InExcludeData* list = GetObjectList(Objects, holder);
    // Kept only whole: an object that is refused leaves none, so that the next compute reads the list again rather
    // than measuring the objects read before it alone.
    std::vector<Generator::WorldSpacePolygonMesh> meshes;
    std::vector<Matrix> meshesToWorld;
    for (int index = 0; list && index < list->GetObjectCount(); ++index) {
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, index));
        std::optional<ObjectSurface> surface = object ? MakeWorldSpaceMesh(doc, object) : std::nullopt;
        if (!surface) continue;
        meshes.push_back(std::move(surface->mesh));
        meshesToWorld.push_back(surface->objectToWorld);
    }
    meshes_ = std::move(meshes);
    meshesToWorld_ = std::move(meshesToWorld);
}

void GenerateStrandDataModifier::PlaceMeshes(const Matrix& strandsToWorld) {
    const Matrix worldToStrands = strandsToWorld.GetInverse();
    for (std::size_t mesh = 0; mesh < meshes_.size(); ++mesh) {
        meshes_[mesh].transform = GetCommonValue(worldToStrands * meshesToWorld_[mesh]);
        meshes_[mesh].inverseTransform = Geometry::Inverse(meshes_[mesh].transform);
    }
}

void GenerateStrandDataModifier::WriteStoredValues() {
    isWritingStoredValues_ = true;
    CopyParametersFrom(generator_, StoredParameters);
    isWritingStoredValues_ = false;
}

bool RegisterGenerateStrandDataModifier() {
    return RegisterModifier<GenerateStrandDataModifier>({PluginId::GenerateStrandDataModifier,
                                                         StringId::GenerateStrandDataModifier,
                                                         "OGenerateStrandDataModifier", "PlumaraGenerateGuideData"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
