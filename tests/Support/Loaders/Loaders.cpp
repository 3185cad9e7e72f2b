#include "Support/Loaders/Loaders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "NativeTools/StringTools.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/DetailModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Solver.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Loaders/LoaderSeeds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Testing {
namespace {

using Plugin::Hair;
using Plumara::GuidesDelta;
using Plumara::IHair;

MisfitHandler& GetMisfitHandler() {
    static MisfitHandler handler = [](const std::string& message) { ADD_FAILURE() << message; };
    return handler;
}

/// Whether PLUMARA_MUTATION_EVALUATE asks for the scenes that load to be evaluated too: a longer search,
/// for the damage that only their operators meet.
bool IsEvaluating() {
    static const bool isEvaluating = std::getenv("PLUMARA_MUTATION_EVALUATE") != nullptr;
    return isEvaluating;
}

void EvaluateOpened(std::unique_ptr<BaseDocument> doc) {
    BaseDocument* const active = GetActiveDocument();
    BaseDocument* const opened = InsertBaseDocument(std::move(doc));
    SetActiveDocument(opened);
    Evaluate();
    KillDocument(opened);
    SetActiveDocument(active);
}

/// Reads what later code derives from a sound hair: its points in both spaces, its roots, its texture coordinates and
/// rotations at each vertex, its bounds, its frames and its hash.
/// An exception from any of them leaves the loader and is reported as such.
void Derive(const IHair& hair) {
    const int strands = hair.GetStrandCount(), vertices = hair.GetVertexCount();
    std::vector<Geometry::Vector3f> points(std::max(strands, vertices));
    for (const auto space : {IHair::Strand, IHair::Object})
        std::ignore = hair.GetVertices(0, vertices, points.data(), space);
    std::ignore = hair.GetRootPositionsInObjectSpace(0, strands, points.data());
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel)
        std::ignore = hair.GetTextureCoordinates(channel, 0, vertices, points.data(), IHair::PerVertex);
    std::vector<float> rotations(vertices);
    std::ignore = hair.GetStrandRotationsImpl(0, vertices, rotations.data(), IHair::PerVertex);
    std::ignore = hair.GetBoundingBox();
    std::ignore = hair.GetTopologyHash();
    std::ignore = hair.ReadStrandToObjectTransforms();
    std::ignore = dynamic_cast<const Plumara::HairBaseSA&>(hair).ReadVertexToObjectTransforms();
}

template <class Values>
bool AreFinite(const Values& values) {
    return std::ranges::all_of(values, [](const auto& value) {
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(value)>>) {
            return std::isfinite(value);
        } else {
            return value.IsFinite();
        }
    });
}

/// The first component of a hair that fits in which a value is not finite, or null. A loader refuses a file that
/// gives one, as every operator and the render would take it as it is.
const char* FindNotFinite(const IHair& hair) {
    if (!AreFinite(hair.ReadVertices())) return "points";
    if (hair.HasWidths() && !AreFinite(hair.ReadWidths())) return "widths";
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel)
        if (!AreFinite(hair.ReadTextureCoordinates(channel))) return "texture coordinates";
    for (const auto type : {IHair::PerStrand, IHair::PerVertex})
        for (int channel = 0; channel < hair.GetStrandChannelCount(type); ++channel)
            if (!AreFinite(hair.ReadStrandChannel(type, channel))) return "channel values";
    if (hair.HasStrandRotations() && !AreFinite(hair.ReadStrandRotations())) return "rotations";
    if (hair.HasStrandToObjectTransforms() && !AreFinite(hair.ReadStrandToObjectTransforms())) return "transforms";
    return nullptr;
}

void ExpectSound(const IHair& hair, const char* what) {
    const std::string misfit = FindMisfit(hair);
    if (!misfit.empty()) {
        GetMisfitHandler()(fmt::format("{} loaded with {} that do not fit", what, misfit));
        return;
    }
    if (const char* component = FindNotFinite(hair)) {
        GetMisfitHandler()(fmt::format("{} loaded with {} that are not finite", what, component));
        return;
    }
    Derive(hair);
}

/// A parameter that decides how much a groom grows, and the most that a loaded groom grows with.
struct SizeParameter {
    int modifier;
    int id;
    int most;
};

/// A case looks for what a groom's values do to the strands, not for how many strands the host's limits let it grow:
/// these are held small, so that a groom grows in a moment under the sanitizers.
constexpr SizeParameter SizeParameters[] = {
    {Plugin::PluginId::GuidesFromMeshModifier, Plugin::GuidesFromMeshModifier::Count, 40},
    {Plugin::PluginId::GuidesFromMeshModifier, Plugin::GuidesFromMeshModifier::PointCount, 12},
    {Plugin::PluginId::GuidesFromCurvesModifier, Plugin::GuidesFromCurvesModifier::PointCount, 12},
    {Plugin::PluginId::HairFromGuidesModifier, Plugin::HairFromGuidesModifier::RenderCount, 200},
    {Plugin::PluginId::HairFromGuidesModifier, Plugin::HairFromGuidesModifier::ViewCount, 200},
    {Plugin::PluginId::PropagationModifier, Plugin::PropagationModifier::Count, 4},
    {Plugin::PluginId::MultiplierModifier, Plugin::MultiplierModifier::Copies, 2},
    {Plugin::PluginId::DetailModifier, Plugin::DetailModifier::ViewCount, 200},
    {Plugin::PluginId::DetailModifier, Plugin::DetailModifier::RenderCount, 200},
    {Plugin::PluginId::DetailModifier, Plugin::DetailModifier::MaximumPointCount, 16},
    {Plugin::PluginId::NormalizeModifier, Plugin::NormalizeModifier::Resolution, 16},
};

/// Grows a hair object that a groom made, its sizes held small, and expects its hair sound and every point finite.
void GrowSmall(BaseObject& hairObject) {
    for (BaseObject* child = hairObject.GetDown(); child; child = child->GetNext())
        for (const SizeParameter& size : SizeParameters)
            if (child->GetType() == size.modifier)
                if (const GeData value = child->GetParameter(DescID(size.id)); value.GetInt32() > size.most)
                    child->SetParameter(DescID(size.id), size.most);
    Evaluate();
    const std::shared_ptr<IHair> hair = GetPublishedHair(&hairObject);
    if (!hair) return;
    ExpectSound(*hair, "Hair grown from a groom");
    std::vector<Geometry::Vector3f> points(std::max(hair->GetVertexCount(), 0));
    hair->GetVertices(0, hair->GetVertexCount(), points.data(), IHair::Object);
    if (!std::ranges::all_of(points, [](const Geometry::Vector3f& point) { return point.IsFinite(); }))
        GetMisfitHandler()("Hair grown from a groom has points that are not finite");
}

}  // namespace

void SetMisfitHandler(MisfitHandler handler) {
    GetMisfitHandler() = std::move(handler);
}

// Arrays may be longer, and vertices may lie outside all strands, but not in two.
std::string FindMisfit(const IHair& hair) {
    const int strands = hair.GetStrandCount(), vertices = hair.GetVertexCount();
    if (strands < 0 || vertices < 0) return "counts";
    // How many strands each vertex belongs to: a vertex of two would be reached by a change to either.
    std::vector<int> owners(vertices);
    int points = 0;
    for (int strand = 0; strand < strands; ++strand) {
        int count = 0, first = 0;
        if (!hair.GetStrandPointCounts(strand, 1, &count) || !hair.GetStrandFirstVertexIndices(strand, 1, &first) ||
            count < 0 || first < 0 || count > vertices - first)
            return "point counts";
        for (int vertex = first; vertex < first + count; ++vertex) {
            if (++owners[vertex] > 1) return "strands that share vertices";
        }
        points += count;
    }
    const auto misfits = [](auto size, int expected, bool isPresent) { return isPresent && size < expected; };
    if (points > vertices || hair.ReadVertices().size() < vertices)
        return fmt::format("vertices ({} in strands, {} counted, {} stored)", points, vertices,
                           hair.ReadVertices().size());
    if (misfits(hair.ReadStrandIds().size(), strands, hair.HasStrandIds())) return "ids";
    if (misfits(hair.ReadStrandGroups().size(), strands, hair.HasStrandGroups())) return "groups";
    if (misfits(hair.ReadWidths().size(), vertices, hair.HasWidths())) return "widths";
    // A hair keeps one rotation a strand, a vertex or for all strands; the loader takes the type from their number.
    const auto rotationType = hair.GetStrandRotationsDataTypeImpl();
    const int rotations = rotationType == IHair::PerHair ? 1 : hair.GetElementCount(rotationType);
    if (misfits(hair.ReadStrandRotations().size(), rotations, hair.HasStrandRotations())) return "rotations";
    if (misfits(hair.ReadStrandToObjectTransforms().size(), strands, hair.HasStrandToObjectTransforms()))
        return "transforms";
    if (misfits(hair.ReadSurfaceDependencies().size(), strands, hair.HasSurfaceDependency())) return "roots";
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel) {
        const int elements = hair.GetElementCount(hair.GetTextureCoordinateDataType(channel));
        if (misfits(hair.ReadTextureCoordinates(channel).size(), elements, true)) return "texture coordinates";
    }
    for (const auto type : {IHair::PerStrand, IHair::PerVertex}) {
        for (int channel = 0; channel < hair.GetStrandChannelCount(type); ++channel) {
            if (misfits(hair.ReadStrandChannel(type, channel).size(), hair.GetElementCount(type), true))
                return "channels";
        }
    }
    return "";
}

void UseDelta(const GuidesDelta& delta) {
    TestHair guides = MakeGuides(1, std::vector<Plumara::StrandId>{100, 101, 102, 103, 104, 105});
    GuidesDelta total = delta;
    delta.Apply(guides, &DeltaMesh());
    // A loader leaves out edits whose values are not finite.
    if (const char* component = FindNotFinite(guides))
        GetMisfitHandler()(fmt::format("Guides edited by a loaded delta have {} that are not finite", component));
    total.Compose(delta, &DeltaMesh());
    total.ChangeToSingleResolution(guides, &DeltaMesh());
}

bool LoadGroom(const std::string& path) {
    BaseDocument& doc = *GetActiveDocument();
    const bool isBuilt = Plugin::CreateGroom(Filename(path), &doc, {}, 1, 1);
    std::ignore = Plugin::LoadThumbnail(Filename(path));
    // What a groom made, made whole or not, grows as the artist would see it.
    for (BaseObject* object = doc.GetFirstObject(); object; object = object->GetNext())
        if (object->GetType() == Plugin::PluginId::HairObject) GrowSmall(*object);
    while (BaseObject* object = doc.GetFirstObject()) std::ignore = object->Remove();
    return isBuilt;
}

namespace {
std::string refusal;
}

std::string TakeRefusal() {
    return std::exchange(refusal, {});
}

bool LoadScene(const std::string& path) {
    String error;
    std::unique_ptr<BaseDocument> doc = LoadDocument(Filename(path), SCENEFILTER_ALL, &error);
    if (!doc) {
        refusal = error.Utf8();
        return false;
    }
    // What the plug-in's data types read is used as a node would use it.
    for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext()) {
        GeData holder;
        if (const Plugin::GuidesData* guides = Plugin::GetNodeGuidesData(object, KeptGuidesId, holder))
            ExpectSound(guides->GetHair(), "Guides in a scene");
        if (const Plugin::GuidesDeltaData* delta = Plugin::GetNodeGuidesDeltaData(object, DeltaId, holder))
            UseDelta(delta->GetDelta());
    }
    if (IsEvaluating()) EvaluateOpened(std::move(doc));
    return true;
}

bool LoadObj(const std::string& path) {
    String error;
    const std::unique_ptr<BaseDocument> doc = LoadDocument(Filename(path), SCENEFILTER_ALL, &error);
    if (!doc) refusal = error.Utf8();
    return doc && doc->GetFirstObject();
}

bool LoadSavedHair(const std::string& path) {
    MemoryStream memory(ReadFile(path));
    Hair hair;
    if (!hair.Load(*memory.Reader())) return false;
    ExpectSound(hair, "Saved hair");
    return true;
}

bool LoadDelta(const std::string& path) {
    MemoryStream memory(ReadFile(path));
    GuidesDelta delta;
    if (!delta.Load(*memory.Reader())) return false;
    UseDelta(delta);
    return true;
}

bool LoadStoredGuides(const std::string& path) {
    HyperFile file(ReadFile(path));
    Plugin::GuidesData guides;
    if (!Plugin::GuidesDataType().ReadData(&guides, &file, 0)) return false;
    ExpectSound(guides.GetHair(), "Stored guides");
    return true;
}

bool LoadStoredDelta(const std::string& path) {
    HyperFile file(ReadFile(path));
    Plugin::GuidesDeltaData edits;
    if (!Plugin::GuidesDeltaDataType().ReadData(&edits, &file, 0)) return false;
    UseDelta(edits.GetDelta());
    return true;
}

bool LoadAlembic(const std::string& path) {
    try {
        ListArchive(path);
    } catch (const Alembic::ArchiveError&) {
        TestHair().LoadFromFile(ToWideChar(path).c_str(), {});
        return false;
    }
    TestHair hair;
    if (!hair.LoadFromFile(ToWideChar(path).c_str(), {})) return false;
    // Values that are not finite are refused with the file, points in object space as well.
    ExpectSound(hair, "Alembic hair");
    std::vector<Geometry::Vector3f> points(std::max(hair.GetVertexCount(), 0));
    hair.GetVertices(0, hair.GetVertexCount(), points.data(), IHair::Object);
    if (!AreFinite(points)) GetMisfitHandler()("Alembic hair loaded with points that are not finite");
    return true;
}

bool LoadCapture(const std::string& path) {
    LoadSolverLibrary();
    const Ruvo::CaptureHandle capture(ToWideChar(path));
    if (capture.IsEmpty()) return false;
    Ruvo::Solver solver;
    try {
        solver.CreateObjectsFromCapture(capture);
    } catch (const std::runtime_error&) {
        return false;  // It makes all of the objects or none.
    }
    solver.UpdateObjectsFromCapture(capture, ParticleInformation_All, ConstraintInformation_All, true, false);
    // What was restored is simulated at once.
    constexpr float FrameTime = 1.0f / 24;
    solver.Step(FrameTime);
    return true;
}

bool LoadParameters(const std::string& path) {
    return GetDynamicsParameters().LoadParameterValues(path.c_str());
}

}  // namespace Quorvel::Testing
