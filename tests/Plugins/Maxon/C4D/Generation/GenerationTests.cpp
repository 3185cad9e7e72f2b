#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <tuple>

#include "Core/OperatorTemplate.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/ConstraintTag.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/DetailModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/OscillatorModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "ShippedGrooms.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <set>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using Geometry::Vector3f;
using Quorvel::Plumara::GuideDataGenerator;
using Testing::Evaluate;
using FromMesh = GuidesFromMeshModifier;
using FromGuides = HairFromGuidesModifier;

/// Forty guides and 500 strands on a strip of four unit squares.
class Generation : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = AddQuadStrip(4);
        groom_ = AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_[0]->SetParameter(FromMesh::Count, 40);
        groom_[1]->SetParameter(FromGuides::RenderCount, 5000);
        groom_[1]->SetParameter(FromGuides::GuideArea, 0);
        Evaluate();
    }

    std::shared_ptr<Hair> GetGuides() const { return GetPlugHair(groom_[0], PlugId::OutputGuides); }
    std::shared_ptr<Hair> GetHair() const { return GetPlugHair(groom_[1], PlugId::OutputHair); }

    static auto GetRoots(const std::shared_ptr<Hair>& hair) {
        return std::pair(ToVector(hair->ReadSurfaceDependencies()), hair->GetStrandIds());
    }

    void MovePoints(const std::function<Vector(const Vector&)>& move) const {
        for (Vector& point : mesh_->GetPointW()) point = move(point);
        mesh_->Message(MSG_UPDATE);
        Evaluate();
    }

    /// Goes on with the document as a scene file gives it back.
    void SaveAndLoad() {
        mesh_ = nullptr;
        SaveAndReload();
        for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext())
            if (object->GetType() == PluginId::HairObject)
                groom_ = {object, {object->GetDown(), object->GetDownLast()}};
        Evaluate();
    }

    using Strands = std::map<unsigned, std::vector<Vector3f>>;

    /// The strands of the first hair object in a render of the document.
    static Strands Render() {
        Strands strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        return strands;
    }

    /// How far the points of strands lie at most from those of the strands of their ids; the largest float when one
    /// has no strand of its id, or one of another number of points.
    static float LargestGap(const Strands& strands, const Strands& among) {
        float largest = 0;
        for (const auto& [id, points] : strands) {
            const auto found = among.find(id);
            if (found == among.end() || found->second.size() != points.size()) return std::numeric_limits<float>::max();
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], found->second[point]));
        }
        return largest;
    }

    static std::vector<unsigned> GetIds(const Strands& strands) {
        std::vector<unsigned> ids;
        for (const auto& entry : strands) ids.push_back(entry.first);
        return ids;
    }

    /// The ids of the strands that the viewport shows with an operator switched off.
    std::vector<unsigned> GetViewportIdsWithout(BaseObject* op) const {
        op->SetDeformMode(false);
        Evaluate();
        std::vector<unsigned> ids = GetIds(GetStrandsById(GetPublishedHair(groom_.hair)));
        op->SetDeformMode(true);
        Evaluate();
        return ids;
    }

    PolygonObject* mesh_ = nullptr;
    Groom groom_;
};

// Without guides, hair from guides gave no output, so the hair of earlier guides stood as theirs, and it said so again
// in every evaluation.
TEST_F(Generation, AModifierWithoutItsInputGivesEmptyHairAndSaysSoOnce) {
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    Evaluate();
    const auto countPublished = [&] {
        const auto hair = GetPublishedHair(groom_.hair);
        return hair ? hair->GetStrandCount() : -1;
    };
    ASSERT_GT(countPublished(), 0);
    TakeConsole();

    for (const bool guidesOn : {false, true}) {
        groom_[0]->SetDeformMode(guidesOn);
        Evaluate();
        curl->SetParameter(CurlModifier::Magnitude, guidesOn ? 2.0 : 3.0);
        Evaluate();
        ASSERT_TRUE(GetHair());
        EXPECT_EQ(GetHair()->GetStrandCount() > 0, guidesOn);
        if (guidesOn) {
            EXPECT_EQ(countPublished(), GetHair()->GetStrandCount());
        }
        const std::vector<std::string> said = {"HairFromGuidesModifier:: Input guides is null"};
        EXPECT_EQ(TakeConsole(), guidesOn ? std::vector<std::string>() : said);
    }
}

TEST_F(Generation, RootsOutlastDeformationAndNewLengthsButNotNewCounts) {
    ASSERT_EQ(GetGuides()->GetStrandCount(), 40);
    EXPECT_NEAR(GetPublishedHair(groom_.hair)->GetStrandCount(), 500, 1);
    EXPECT_THAT(TakeConsole(), IsEmpty());
    const auto guideRoots = GetRoots(GetGuides()), hairRoots = GetRoots(GetHair());

    const std::uint32_t stamp = GetHair()->GetDirty();
    Evaluate();
    EXPECT_EQ(GetHair()->GetDirty(), stamp);

    Edit(groom_[0], FromMesh::Length, 2.0);
    MovePoints([](const Vector& point) { return Vector(point.x * point.x, 7, point.z); });
    EXPECT_TRUE(GetRoots(GetGuides()) == guideRoots);
    EXPECT_TRUE(GetRoots(GetHair()) == hairRoots);
    for (const auto& points : GetAllStrands(*GetHair())) EXPECT_NEAR(points.back().y(), 8.8f, 0.201f);

    Edit(groom_[0], FromMesh::Count, 50);
    Edit(groom_[1], FromGuides::UseRenderCount, true);
    EXPECT_EQ(GetGuides()->GetStrandCount(), 50);
    EXPECT_NEAR(GetHair()->GetStrandCount(), 5000, 1);

    Edit(groom_[1], FromGuides::Distribution, 5);
    EXPECT_TRUE(GetAllStrands(*GetHair()) == GetAllStrands(*GetGuides()));
    Edit(groom_[1], FromGuides::Distribution, 6);
    EXPECT_EQ(GetHair()->GetStrandCount(), 4);
}

/// A generator of four unit squares along x that it builds anew at every change of its own: Mirror runs its texture
/// coordinates the other way, which leaves its points and polygons as they were.
struct MirroredStrip : ObjectData {
    static constexpr int Type = 1000005, Mirror = 1000;

    static BaseObject* Add(BaseDocument& doc) {
        RegisterObjectPlugin(
            Type, "Mirrored Strip", OBJECT_GENERATOR, [] { return std::make_unique<MirroredStrip>(); }, "");
        return doc.InsertObject(BaseObject::Alloc(Type));
    }

    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override {
        if (!op->CheckCache(help) && !op->IsDirty(DIRTYFLAGS::DATA)) return VirtualObjects::Unchanged();
        std::unique_ptr<PolygonObject> strip = MakeQuadStrip(4);
        if (op->GetParameter(Mirror).GetBool())
            for (UVWStruct& uvw : static_cast<UVWTag*>(strip->GetTag(Tuvw))->GetDataAddressW())
                for (int corner = 0; corner < 4; ++corner) uvw[corner].x = 1 - uvw[corner].x;
        strip->Message(MSG_UPDATE);
        return strip;
    }
};

// Roots planted by a map follow the texture coordinates of a generated mesh that are built anew on the same points
// and polygons: the guides stand where a groom grown afresh on the mesh puts them.
TEST_F(Generation, RootsPlantedByAMapFollowTheTextureCoordinatesOfAMeshRebuiltOnTheSamePoints) {
    const auto grow = [](bool mirrored, const std::function<void(BaseObject*)>& change) {
        BaseObject* strip = MirroredStrip::Add(Doc());
        strip->SetParameter(MirroredStrip::Mirror, mirrored);
        const Groom groom = AddGroom(strip, {PluginId::GuidesFromMeshModifier});
        groom[0]->SetParameter(FromMesh::Count, 200);
        SetNodeLinkShader(groom[0], FromMesh::DistributionMap, groom[0]->InsertShader(BaseShader::Alloc(Xgradient)));
        Evaluate();
        change(strip);
        auto roots = GetRoots(GetPlugHair(groom[0], PlugId::OutputGuides));
        groom.hair->Remove().reset();
        strip->Remove().reset();
        return roots;
    };
    const auto none = [](BaseObject*) {};
    const auto straight = grow(false, none), mirrored = grow(true, none);
    ASSERT_GT(straight.second.size(), 100u);
    ASSERT_FALSE(straight == mirrored) << "the map plants by the texture coordinates";

    for (const bool mirror : {true, false}) {
        SCOPED_TRACE(mirror ? "mirrored" : "mirrored back");
        // As an edit in the panel: a step that can be undone.
        const auto edited = grow(!mirror, [&](BaseObject* strip) {
            Doc().StartUndo();
            Doc().AddUndo(UNDOTYPE::CHANGE, strip);
            strip->SetParameter(MirroredStrip::Mirror, mirror);
            Doc().EndUndo();
            Evaluate();
        });
        EXPECT_TRUE(edited == (mirror ? mirrored : straight));
    }
}

// Curl and frizz act on a strand by its share of the longest strand: in the viewport, that is of the render's longest,
// not of the longest that the viewport's share of the roots happens to hold. So each strand of the viewport is the
// render's strand of its id, as it is when the viewport shows them all.
TEST_F(Generation, TheViewportCurlsAndFrizzesItsShareOfTheStrandsAsTheRenderDoes) {
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    BaseObject* frizz = groom_.Add(PluginId::FrizzModifier);
    Evaluate();
    Edit(curl, CurlModifier::Magnitude, 0.3);
    Edit(frizz, FrizzModifier::Amount, 0.5);
    Edit(frizz, FrizzModifier::IsLengthDependent, true);
    std::map<unsigned, std::vector<Vector3f>> render;
    ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        render = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
        return true;
    }));
    const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
    ASSERT_NEAR(render.size(), 5000, 1);
    ASSERT_NEAR(viewport.size(), 500, 50);
    float largest = 0;
    for (const auto& [id, points] : viewport) {
        const std::vector<Vector3f>& there = render.at(id);
        ASSERT_EQ(points.size(), there.size());
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], there[point]));
    }
    EXPECT_LT(largest, 1e-5f);
}

/// Each strand's points, widths, channels and texture coordinates, by its id.
std::map<unsigned, std::vector<float>> GetCarriedById(const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    using Quorvel::Plumara::IHair;
    std::map<unsigned, std::vector<float>> carried;
    const Quorvel::Plumara::StrandLayout layout = hair->GetStrandLayout();
    const std::vector<Quorvel::Plumara::StrandId> ids = hair->GetStrandIds();
    for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
        std::vector<float>& values = carried[ids[strand]];
        const auto add = [&](auto... value) { (values.push_back(value), ...); };
        for (const Vector3f& point : layout.Slice(hair->ReadVertices(), strand)) add(point.x(), point.y(), point.z());
        if (hair->HasWidths())
            for (const float width : layout.Slice(hair->ReadWidths(), strand)) add(width);
        for (int channel = 0; channel < hair->GetStrandChannelCount(IHair::PerStrand); ++channel)
            add(hair->ReadStrandChannel(IHair::PerStrand, channel)[strand]);
        for (int channel = 0; channel < hair->GetStrandChannelCount(IHair::PerVertex); ++channel)
            for (const float value : layout.Slice(hair->ReadStrandChannel(IHair::PerVertex, channel), strand))
                add(value);
        for (int channel = 0; channel < hair->GetTextureCoordinateChannelCount(); ++channel) {
            const Span<const Vector3f> coordinates = hair->ReadTextureCoordinates(channel);
            if (hair->GetTextureCoordinateDataType(channel) == IHair::PerStrand)
                add(coordinates[strand].x(), coordinates[strand].y());
            else
                for (const Vector3f& coordinate : layout.Slice(coordinates, strand))
                    add(coordinate.x(), coordinate.y());
        }
    }
    return carried;
}

// A strand's shape depends on its id, its guides and the stack, never on the other strands grown with it: behind a
// viewport share, every shaping operator gives each strand shown the render's strand of its id, with the widths,
// channels and texture coordinates that it carries; lengths measured against the longest strand take the render's.
TEST_F(Generation, EveryShapingOperatorShowsTheRendersStrandOfEachIdWithAllThatItCarries) {
    // Roots at random, so that the share's strands are spread over the render's rather than its first ones, and
    // strands blended from several guides, so that the share's longest is not the render's.
    Edit(groom_[1], FromGuides::Distribution, 2);
    Edit(groom_[1], FromGuides::GuideArea, 2);
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    using Edits = std::vector<std::pair<int, GeData>>;
    const std::pair<int, Edits> randomLength = {PluginId::LengthModifier, {{LengthModifier::Randomize, 0.5}}};
    const std::vector<std::vector<std::pair<int, Edits>>> stacks = {
        {randomLength,
         {PluginId::ChangeWidthModifier,
          {{ChangeWidthModifier::UseAbsoluteLength, true},
           {ChangeWidthModifier::UseLongestStrandLength, true},
           {ChangeWidthModifier::Randomize, 0.5}}}},
        {{PluginId::ChangeWidthModifier, {}},
         {PluginId::LengthModifier, {{LengthModifier::Randomize, 0.5}, {LengthModifier::ScaleWidth, true}}},
         {PluginId::CurlModifier, {{CurlModifier::IsLengthDependent, true}, {CurlModifier::Magnitude, 0.3}}},
         {PluginId::GenerateStrandDataModifier,
          {{GenerateStrandDataModifier::Method, int(GuideDataGenerator::GenerationMethod::StrandLength)},
           {GenerateStrandDataModifier::UseSourceRange, true}}}},
        {randomLength, {PluginId::FrizzModifier, {{FrizzModifier::Amount, 2.0}, {FrizzModifier::OutlierShare, 0.4}}}},
        {{PluginId::CurlModifier, {}}, {PluginId::DetailModifier, {{DetailModifier::SampleByLength, true}}}},
        {{PluginId::GravityModifier, {}},
         {PluginId::PushAwayFromSurfaceModifier, {}},
         {PluginId::RotateModifier, {{RotateModifier::Chaos, 2.0}}}},
        {{PluginId::SymmetryModifier, {}}, {PluginId::SurfaceCombModifier, {}}, {PluginId::NoiseModifier, {}}},
        {{PluginId::ChangeWidthModifier, {}},
         {PluginId::MultiplierModifier, {}},
         {PluginId::ChangeWidthModifier,
          {{ChangeWidthModifier::UseAbsoluteLength, true}, {ChangeWidthModifier::UseLongestStrandLength, true}}},
         {PluginId::FrizzModifier, {{FrizzModifier::IsLengthDependent, true}}}},
        {{PluginId::GravityModifier, {}}, {PluginId::ResolveCollisionsModifier, {}}},
    };
    for (std::size_t index = 0; index < stacks.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& stack = stacks[index];
        std::vector<BaseObject*> added;
        for (const auto& [type, edits] : stack) {
            added.push_back(groom_.Add(type));
            for (const auto& [id, value] : edits) added.back()->SetParameter(id, value);
        }
        Evaluate();
        std::map<unsigned, std::vector<float>> render;
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetCarriedById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        const auto viewport = GetCarriedById(GetPublishedHair(groom_.hair));
        ASSERT_LT(viewport.size() * 5, render.size());
        float largest = 0;
        for (const auto& [id, values] : viewport) {
            const auto found = render.find(id);
            ASSERT_TRUE(found != render.end() && found->second.size() == values.size()) << "strand " << id;
            for (std::size_t i = 0; i < values.size(); ++i)
                largest = std::max(largest, std::abs(values[i] - found->second[i]));
        }
        EXPECT_LT(largest, 1e-5f);
        for (BaseObject* op : added) op->Remove().reset();
        groom_.operators.resize(2);
    }
}

/// The number of points of each strand's copy of its proxy in the mesh that a hair object's Mesh from Strands writes,
/// by the strand's id: the copies are the mesh's parts, in the order of the strands.
std::map<unsigned, int> GetProxyPointsById(BaseObject* hairObject) {
    const BaseObject* cache = hairObject->GetCache() ? hairObject->GetCache()->GetDeformCache() : nullptr;
    if (!cache || !cache->IsInstanceOf(Opolygon)) return {};
    const auto& mesh = *static_cast<const PolygonObject*>(cache);
    // Each copy's faces use its points alone, which follow those of the copy before.
    std::vector<int> lastOfPart;
    int last = -1;
    for (const CPolygon& face : mesh.GetPolygonR()) {
        const int first = std::min({face.a, face.b, face.c, face.d});
        if (first > last) lastOfPart.push_back(last = first);
        lastOfPart.back() = last = std::max({last, face.a, face.b, face.c, face.d});
    }
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    EXPECT_EQ(lastOfPart.size(), ids.size());
    std::map<unsigned, int> points;
    for (std::size_t part = 0; part < std::min(lastOfPart.size(), ids.size()); ++part)
        points[ids[part]] = lastOfPart[part] + 1 - (part == 0 ? 0 : lastOfPart[part - 1] + 1);
    return points;
}

// Mesh from Strands picks each strand's proxy at random by its id: behind a viewport share, a strand of the viewport
// wears the proxy that the render's strand of its id wears.
TEST_F(Generation, BehindAViewportShareEachStrandWearsTheProxyThatItsRenderStrandWears) {
    Edit(groom_[1], FromGuides::Distribution, 2);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* toMesh = groom_.Add(PluginId::MeshFromStrandsModifier);
    Evaluate();
    Edit(toMesh, MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
    InExcludeData proxies;
    for (const int quads : {1, 2, 3}) proxies.InsertObject(Doc().InsertObject(MakeQuadStrip(quads)));
    Edit(toMesh, MeshFromStrandsModifier::Proxies, GeData(InExcludeData::TypeId, proxies));
    std::map<unsigned, int> render;
    ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        render = GetProxyPointsById(FindFirstObjectByType(&clone, PluginId::HairObject));
        return true;
    }));
    const std::map<unsigned, int> viewport = GetProxyPointsById(groom_.hair);
    ASSERT_NEAR(render.size(), 5000, 50);
    ASSERT_NEAR(viewport.size(), 500, 50);
    int others = 0;
    for (const auto& [id, points] : viewport) {
        ASSERT_TRUE(render.contains(id)) << "strand " << id;
        others += points != render.at(id);
    }
    EXPECT_EQ(others, 0) << "of " << viewport.size();
}

/// The texture coordinates of the corners of each strand's faces in the mesh that a hair object's Mesh from Strands
/// writes, by the strand's id: every strand has as many faces, in the order of the strands.
std::map<unsigned, std::vector<Vector>> GetMeshCoordinatesById(BaseObject* hairObject) {
    const BaseObject* cache = hairObject->GetCache() ? hairObject->GetCache()->GetDeformCache() : nullptr;
    if (!cache) return {};
    const BaseTag* tag = nullptr;
    for (const BaseTag& each : cache->Tags())
        if (!tag && each.GetType() == Tuvw) tag = &each;
    if (!tag) return {};
    const auto faces = static_cast<const UVWTag*>(tag)->GetDataAddressR();
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    std::map<unsigned, std::vector<Vector>> coordinates;
    const std::size_t facesPerStrand = ids.empty() ? 0 : faces.size() / ids.size();
    for (std::size_t face = 0; face < facesPerStrand * ids.size(); ++face)
        for (int corner = 0; corner < 4; ++corner)
            coordinates[ids[face / facesPerStrand]].push_back(faces[face][corner]);
    return coordinates;
}

// Packed texture islands are laid out over every strand that a render makes a mesh of, so that a strand's ribbon
// shows in the viewport the part of a texture that it shows in a render. Those of the share alone were larger, and
// every strand took other coordinates. The viewport grows a render's strands for it only while islands are packed.
TEST_F(Generation, BehindAViewportSharePackedIslandsGiveEachStrandTheRendersCoordinates) {
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* toMesh = groom_.Add(PluginId::MeshFromStrandsModifier);
    Evaluate();
    Edit(toMesh, MeshFromStrandsModifier::Islands, true);
    Edit(toMesh, MeshFromStrandsModifier::PackIslands, true);
    // The viewport's strands whose corners lie elsewhere than those of the render's strand of their id.
    const auto countOthers = [&] {
        std::map<unsigned, std::vector<Vector>> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetMeshCoordinatesById(FindFirstObjectByType(&clone, PluginId::HairObject));
            return true;
        }));
        const std::map<unsigned, std::vector<Vector>> viewport = GetMeshCoordinatesById(groom_.hair);
        EXPECT_NEAR(render.size(), 5000, 50);
        EXPECT_NEAR(viewport.size(), 500, 50);
        int others = 0;
        for (const auto& [id, corners] : viewport) {
            const auto there = render.find(id);
            others += there == render.end() || corners != there->second;
        }
        return others;
    };
    // Planted evenly, the share is the render's first strands; over random areas, strands among them.
    for (const int distribution : {0, 2}) {
        Edit(groom_[1], FromGuides::Distribution, distribution);
        Evaluate();
        EXPECT_EQ(countOthers(), 0) << "distribution " << distribution;
    }
    SaveAndLoad();
    EXPECT_EQ(countOthers(), 0) << "reopened";

    toMesh = groom_.hair->GetDownLast();
    ASSERT_EQ(toMesh->GetType(), PluginId::MeshFromStrandsModifier);
    Edit(toMesh, MeshFromStrandsModifier::PackIslands, false);
    Evaluate();
    EXPECT_NEAR(GetPublishedHair(groom_.hair)->GetStrandCount(), 500, 50);
    EXPECT_FALSE(groom_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
}

/// The points of each strand's part of the mesh that a hair object's Mesh from Strands writes, and the texture
/// coordinates of the corners of its faces, by the strand's id: every strand has as many points and faces.
std::map<unsigned, std::vector<Vector>> GetMeshPartsById(BaseObject* hairObject) {
    const BaseObject* cache = hairObject->GetCache() ? hairObject->GetCache()->GetDeformCache() : nullptr;
    if (!cache || !cache->IsInstanceOf(Opolygon)) return {};
    const auto& mesh = *static_cast<const PolygonObject*>(cache);
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    if (ids.empty()) return {};
    std::map<unsigned, std::vector<Vector>> parts;
    const auto points = mesh.GetPointR();
    const std::size_t pointsPerStrand = points.size() / ids.size();
    for (std::size_t point = 0; point < pointsPerStrand * ids.size(); ++point)
        parts[ids[point / pointsPerStrand]].push_back(cache->GetMg() * points[point]);
    for (const auto& [id, corners] : GetMeshCoordinatesById(hairObject))
        parts[id].insert(parts[id].end(), corners.begin(), corners.end());
    return parts;
}

// Behind a viewport share, each strand's part of a tube or ribbon mesh, its points and the coordinates of every mapping
// method, is the part of the render's strand of its id, at any share and scale.
TEST_F(Generation, BehindAViewportShareEachStrandsPartOfTheMeshIsItsRenderStrandsPart) {
    using Generator = Quorvel::Plumara::MeshFromHairGenerator;
    Edit(groom_[1], FromGuides::Distribution, 2);
    Edit(groom_[1], FromGuides::GuideArea, 2);
    groom_.Add(PluginId::CurlModifier);
    groom_.Add(PluginId::ChangeWidthModifier)->SetParameter(ChangeWidthModifier::Randomize, 0.5);
    BaseObject* toMesh = groom_.Add(PluginId::MeshFromStrandsModifier);
    Evaluate();
    struct Case {
        Generator::MeshType type;
        Generator::MappingCoordinatesMethod method;
        bool isNormalized;
    };
    std::vector<Case> cases;
    for (const auto type : {Generator::Cylindrical, Generator::Ribbon})
        for (const auto method : {Generator::PerMeshVertex, Generator::PerStrandPoint, Generator::PerStrandEdges,
                                  Generator::PerStrandRoot, Generator::HairChannel})
            for (const bool isNormalized : {false, true}) cases.push_back({type, method, isNormalized});
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1) MovePoints([&](const Vector& point) { return point * scale; });
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", method " << c.method << ", normalized "
                                            << c.isNormalized << ", scale " << scale);
            Edit(toMesh, MeshFromStrandsModifier::MeshType, int(c.type));
            Edit(toMesh, MeshFromStrandsModifier::MappingMethod, int(c.method));
            Edit(toMesh, MeshFromStrandsModifier::Islands, c.isNormalized);
            for (const double share : {0.1, 0.5}) {
                Edit(groom_[1], FromGuides::ViewportFraction, share);
                std::map<unsigned, std::vector<Vector>> render;
                ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                    render = GetMeshPartsById(FindFirstObjectByType(&clone, PluginId::HairObject));
                    return true;
                }));
                const auto viewport = GetMeshPartsById(groom_.hair);
                ASSERT_NEAR(render.size(), 5000, 150);
                ASSERT_NEAR(viewport.size(), render.size() * share, 150);
                double largest = 0;
                for (const auto& [id, values] : viewport) {
                    const auto found = render.find(id);
                    ASSERT_TRUE(found != render.end() && found->second.size() == values.size()) << "strand " << id;
                    for (std::size_t i = 0; i < values.size(); ++i)
                        largest = std::max(largest, (values[i] - found->second[i]).GetLength());
                }
                EXPECT_LT(largest, 1e-5 * scale) << "share " << share;
            }
        }
    }
}

/// The points of each strand's curve in the world, in the curves of the Curves from Strands that ends a hair object's
/// stack, by the strand's id: every strand has as many points.
std::map<unsigned, std::vector<Vector>> GetCurvesById(BaseObject* hairObject) {
    const SplineObject* curves =
        CurvesFromStrandsModifier::GetInternalSplineObject(hairObject->GetDownLast(), hairObject->GetDocument(), false);
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    if (!curves || ids.empty()) return {};
    std::map<unsigned, std::vector<Vector>> byId;
    const auto points = curves->GetPointR();
    EXPECT_EQ(curves->GetSegmentCount(), std::ssize(ids));
    const std::size_t pointsPerStrand = points.size() / ids.size();
    for (std::size_t point = 0; point < pointsPerStrand * ids.size(); ++point)
        byId[ids[point / pointsPerStrand]].push_back(curves->GetMg() * points[point]);
    return byId;
}

// Behind a viewport share, the curves that Curves from Strands makes hold for each strand the curve of the render's
// strand of its id, through share and count edits and a reopen.
TEST_F(Generation, BehindAViewportShareEachCurveIsTheCurveOfItsRenderStrand) {
    Edit(groom_[1], FromGuides::Distribution, 2);
    Edit(groom_[1], FromGuides::GuideArea, 2);
    groom_.Add(PluginId::CurlModifier);
    groom_.Add(PluginId::FrizzModifier);
    groom_.Add(PluginId::CurvesFromStrandsModifier);
    Evaluate();
    const auto largestGap = [&] {
        std::map<unsigned, std::vector<Vector>> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetCurvesById(FindFirstObjectByType(&clone, PluginId::HairObject));
            return true;
        }));
        const auto viewport = GetCurvesById(groom_.hair);
        EXPECT_FALSE(viewport.empty());
        EXPECT_GT(render.size(), viewport.size());
        double largest = 0;
        for (const auto& [id, points] : viewport) {
            const auto found = render.find(id);
            if (found == render.end() || found->second.size() != points.size()) return 1e30;
            for (std::size_t i = 0; i < points.size(); ++i)
                largest = std::max(largest, (points[i] - found->second[i]).GetLength());
        }
        return largest;
    };
    for (const double share : {0.1, 0.5}) {
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        EXPECT_LT(largestGap(), 1e-5) << "share " << share;
    }
    Edit(groom_[1], FromGuides::RenderCount, 3000);
    EXPECT_LT(largestGap(), 1e-5) << "another count";
    SaveAndLoad();
    EXPECT_LT(largestGap(), 1e-5) << "reopened";
}

/// The names of the materials on the faces of each strand's part of the mesh that a hair object's Mesh from Strands
/// writes, by the strand's id: each part's faces use its points alone, which follow those of the part before, so that
/// proxies of any size are told apart.
std::map<unsigned, std::set<std::string>> GetPartMaterialsById(BaseObject* hairObject) {
    BaseObject* cache = hairObject->GetCache() ? hairObject->GetCache()->GetDeformCache() : nullptr;
    if (!cache || !cache->IsInstanceOf(Opolygon)) return {};
    const auto& mesh = *static_cast<const PolygonObject*>(cache);
    std::vector<std::size_t> partOfFace;
    int last = -1;
    std::size_t parts = 0;
    for (const CPolygon& face : mesh.GetPolygonR()) {
        if (std::min({face.a, face.b, face.c, face.d}) > last) ++parts;
        last = std::max({last, face.a, face.b, face.c, face.d});
        partOfFace.push_back(parts - 1);
    }
    std::vector<std::string> faces(partOfFace.size());
    for (const BaseTag& tag : cache->Tags()) {
        if (tag.GetType() != Ttexture) continue;
        GeData link, restriction;
        tag.GetParameter(TEXTURETAG_MATERIAL, link);
        tag.GetParameter(TEXTURETAG_RESTRICTION, restriction);
        const BaseList2D* material = link.GetLink(cache->GetDocument());
        const SelectionTag* selection = nullptr;
        for (const BaseTag& each : cache->Tags())
            if (each.GetType() == Tpolygonselection && each.GetName() == restriction.GetString())
                selection = static_cast<const SelectionTag*>(&each);
        for (std::size_t face = 0; face < faces.size(); ++face)
            if (!selection || selection->GetBaseSelect()->IsSelected(int(face)))
                faces[face] = material ? material->GetName().Utf8() : "";
    }
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    EXPECT_EQ(parts, ids.size());
    std::map<unsigned, std::set<std::string>> materials;
    for (std::size_t face = 0; face < faces.size() && partOfFace[face] < ids.size(); ++face)
        materials[ids[partOfFace[face]]].insert(faces[face]);
    return materials;
}

/// The name of the material on each strand's faces in the mesh that a hair object's Mesh from Strands writes, by the
/// strand's id, or "" for none: every strand has as many faces, in the order of the strands.
std::map<unsigned, std::string> GetMeshMaterialsById(BaseObject* hairObject) {
    BaseObject* cache = hairObject->GetCache() ? hairObject->GetCache()->GetDeformCache() : nullptr;
    if (!cache || !cache->IsInstanceOf(Opolygon)) return {};
    const auto& mesh = *static_cast<const PolygonObject*>(cache);
    std::vector<std::string> faces(mesh.GetPolygonR().size());
    for (const BaseTag& tag : cache->Tags()) {
        if (tag.GetType() != Ttexture) continue;
        GeData link, restriction;
        tag.GetParameter(TEXTURETAG_MATERIAL, link);
        tag.GetParameter(TEXTURETAG_RESTRICTION, restriction);
        const BaseList2D* material = link.GetLink(cache->GetDocument());
        const std::string name = material ? material->GetName().Utf8() : "";
        const SelectionTag* selection = nullptr;
        for (const BaseTag& each : cache->Tags())
            if (each.GetType() == Tpolygonselection && each.GetName() == restriction.GetString())
                selection = static_cast<const SelectionTag*>(&each);
        for (std::size_t face = 0; face < faces.size(); ++face)
            if (!selection || selection->GetBaseSelect()->IsSelected(int(face))) faces[face] = name;
    }
    const std::vector<Quorvel::Plumara::StrandId> ids = GetPublishedHair(hairObject)->GetStrandIds();
    std::map<unsigned, std::string> materials;
    const std::size_t facesPerStrand = ids.empty() ? 0 : faces.size() / ids.size();
    for (std::size_t face = 0; face < facesPerStrand * ids.size(); ++face)
        materials[ids[face / facesPerStrand]] = faces[face];
    return materials;
}

/// A groom whose strands take random strand groups as material ids, which are no indices into the list of three
/// materials, so that the ids that the faces have take the list's materials in turn.
class MaterialsInTurn : public Generation {
protected:
    void SetUp() override {
        Generation::SetUp();
        Edit(groom_[1], FromGuides::Distribution, 2);
        BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
        data->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::StrandGroups));
        data->SetParameter(GenerateStrandDataModifier::Method, int(GuideDataGenerator::GenerationMethod::Random));
        data->SetParameter(GenerateStrandDataModifier::UseSourceRange, true);
        data->SetParameter(GenerateStrandDataModifier::UseTargetRange, true);
        data->SetParameter(GenerateStrandDataModifier::TargetMaximum, 2000.0);
        toMesh_ = groom_.Add(PluginId::MeshFromStrandsModifier);
        Evaluate();
        InExcludeData materials;
        for (const char* name : {"first", "second", "third"}) {
            BaseMaterial* material = Doc().InsertMaterial(Material::Alloc());
            material->SetName(name);
            materials.InsertObject(material);
        }
        Edit(toMesh_, MeshFromStrandsModifier::Materials, GeData(InExcludeData::TypeId, materials));
        Edit(toMesh_, MeshFromStrandsModifier::MaterialByStrandGroup, true);
    }

    struct Compared {
        /// The viewport's strands that wear another material than the render's strand of their id, or that the
        /// render lacks.
        int others = 0;
        std::size_t viewportStrands = 0, renderStrands = 0;
    };

    Compared CompareWithTheRender() {
        std::map<unsigned, std::string> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetMeshMaterialsById(FindFirstObjectByType(&clone, PluginId::HairObject));
            return true;
        }));
        const std::map<unsigned, std::string> viewport = GetMeshMaterialsById(groom_.hair);
        Compared compared{0, viewport.size(), render.size()};
        int worn = 0;
        for (const auto& [id, material] : viewport) {
            const auto there = render.find(id);
            compared.others += there == render.end() || material != there->second;
            worn += !material.empty();
        }
        EXPECT_GT(worn, 0);
        return compared;
    }

    struct ComparedProxies {
        /// The viewport's strands whose proxy or the materials of whose parts differ from those of the render's strand
        /// of their id, or that the render lacks.
        int others = 0;
        /// The proxies' sizes in points, and the materials, that the viewport's strands wear.
        std::set<int> sizes;
        std::set<std::string> worn;
        std::size_t viewportStrands = 0, renderStrands = 0;
    };

    ComparedProxies CompareProxiesWithTheRender() {
        std::map<unsigned, int> renderProxies;
        std::map<unsigned, std::set<std::string>> renderMaterials;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
            renderProxies = GetProxyPointsById(hairObject);
            renderMaterials = GetPartMaterialsById(hairObject);
            return true;
        }));
        const std::map<unsigned, int> viewportProxies = GetProxyPointsById(groom_.hair);
        ComparedProxies compared;
        compared.viewportStrands = viewportProxies.size();
        compared.renderStrands = renderProxies.size();
        for (const auto& [id, points] : viewportProxies) {
            compared.sizes.insert(points);
            compared.others += !renderProxies.contains(id) || renderProxies.at(id) != points;
        }
        for (const auto& [id, names] : GetPartMaterialsById(groom_.hair)) {
            compared.worn.insert(names.begin(), names.end());
            compared.others += !renderMaterials.contains(id) || renderMaterials.at(id) != names;
        }
        return compared;
    }

    BaseObject* toMesh_ = nullptr;
};

// Behind a viewport share, the turns were counted over the ids of the share alone, so that a strand wore another
// material than its render strand, or none where the render gave it one.
TEST_F(MaterialsInTurn, BehindAViewportShareEachStrandWearsTheMaterialThatItsRenderStrandWears) {
    const auto countOthers = [&] {
        const Compared compared = CompareWithTheRender();
        EXPECT_NEAR(compared.renderStrands, 5000, 50);
        return compared.others;
    };
    for (const double share : {0.1, 0.5, 1.0}) {
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        EXPECT_EQ(countOthers(), 0) << "share " << share;
    }
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    // A proxy is copied onto every strand, and its faces take the strand's material.
    Edit(toMesh_, MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
    InExcludeData proxies;
    proxies.InsertObject(Doc().InsertObject(MakeQuadStrip(2)));
    Edit(toMesh_, MeshFromStrandsModifier::Proxies, GeData(InExcludeData::TypeId, proxies));
    EXPECT_EQ(countOthers(), 0) << "proxies";
    SaveAndLoad();
    EXPECT_EQ(countOthers(), 0) << "reopened";
}

// The materials taken in turn behind a share stay those of the render through the mesh's other settings, an undone
// share edit and a larger groom.
TEST_F(MaterialsInTurn, BehindAViewportShareFollowTheMeshsSettingsAndAnUndo) {
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    const auto countOthers = [&] {
        const Compared compared = CompareWithTheRender();
        EXPECT_GT(compared.renderStrands, compared.viewportStrands);
        return compared.others;
    };
    EXPECT_EQ(countOthers(), 0) << "ribbons";
    Edit(toMesh_, MeshFromStrandsModifier::StripOutput, true);
    EXPECT_EQ(countOthers(), 0) << "strips";
    Edit(toMesh_, MeshFromStrandsModifier::MeshType, int(Quorvel::Plumara::MeshFromHairGenerator::Cylindrical));
    EXPECT_EQ(countOthers(), 0) << "tubes";
    Edit(toMesh_, MeshFromStrandsModifier::SkipHiddenStrands, true);
    EXPECT_EQ(countOthers(), 0) << "hidden strands skipped";

    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, groom_[1]);
    groom_[1]->SetParameter(FromGuides::ViewportFraction, 0.5);
    Doc().EndUndo();
    Evaluate();
    EXPECT_EQ(countOthers(), 0) << "share edited";
    Doc().DoUndo();
    Evaluate();
    EXPECT_EQ(countOthers(), 0) << "share edit undone";

    MovePoints([](const Vector& point) { return point * 7.3; });
    EXPECT_EQ(countOthers(), 0) << "scale 7.3";
}

// Generate Strand Data maps its values to the target range from the least and greatest of them over the strands
// that reach it: behind a viewport share, those of the share alone gave each strand another value than the render's
// strand of its id, and so another curl or width wherever the channel drives one. A Source Range maps each value alone.
TEST_F(Generation, StrandDataMappedToItsRangeIsTheRendersBehindAViewportShare) {
    using Way = GuideDataGenerator::GenerationMethod;
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    Edit(groom_[1], FromGuides::GuideArea, 2);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    groom_.Add(PluginId::LengthModifier)->SetParameter(LengthModifier::Randomize, 0.5);
    BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
    data->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::NewStrandDataChannel));
    Evaluate();
    struct Case {
        const char* name;
        Way method;
        bool useSourceRange;
        bool growsEveryStrand;
    };
    const Case cases[] = {
        {"a constant", Way::Constant, false, false},
        {"random", Way::Random, false, true},
        {"index", Way::Index, false, true},
        {"strand length", Way::StrandLength, false, true},
        {"curviness", Way::StrandCurviness, false, true},
        {"object position", Way::ObjectSpacePosition, false, true},
        {"strand length from a source range", Way::StrandLength, true, false},
        {"random from a source range", Way::Random, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(data, GenerateStrandDataModifier::Method, int(c.method));
        if (c.method != Way::Constant) Edit(data, GenerateStrandDataModifier::UseSourceRange, c.useSourceRange);
        EXPECT_EQ(PlModifier::FromObject(groom_[1])->IsUsingRenderCount(), c.growsEveryStrand);
        std::map<unsigned, std::vector<float>> render;
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetCarriedById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        const auto viewport = GetCarriedById(GetPublishedHair(groom_.hair));
        ASSERT_NEAR(viewport.size(), 500, 50);
        float largest = 0;
        for (const auto& [id, values] : viewport) {
            const auto found = render.find(id);
            ASSERT_TRUE(found != render.end() && found->second.size() == values.size()) << "strand " << id;
            for (std::size_t i = 0; i < values.size(); ++i)
                largest = std::max(largest, std::abs(values[i] - found->second[i]));
        }
        EXPECT_LT(largest, 1e-5f);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Stored values are taken once and then replayed by strand id: taken behind a viewport share of the strands, they
// held only the share's, and a render left its other strands without values. Replayed, they map to the target range
// from the least and greatest of those stored, so the viewport grows its share alone again.
TEST_F(Generation, StrandDataStoredBehindAViewportShareHoldsEveryStrandOfARender) {
    using Way = GuideDataGenerator::GenerationMethod;
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    Edit(groom_[1], FromGuides::GuideArea, 2);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
    data->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::NewStrandDataChannel));
    data->SetParameter(GenerateStrandDataModifier::TargetMinimum, 0.5);
    data->SetParameter(GenerateStrandDataModifier::SourceMaximum, 200.0);
    Evaluate();
    const auto renderValues = [&] {
        std::map<unsigned, std::vector<float>> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetCarriedById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        return render;
    };
    struct Case {
        const char* name;
        Way method;
        bool useSourceRange, useTargetRange;
    };
    for (const Case& c :
         {Case{"a constant", Way::Constant, false, true},
          Case{"strand length from a source range", Way::StrandLength, true, true},
          Case{"strand length as it is", Way::StrandLength, false, false}, Case{"random", Way::Random, false, true}}) {
        SCOPED_TRACE(c.name);
        Edit(data, GenerateStrandDataModifier::Method, int(c.method));
        Edit(data, GenerateStrandDataModifier::UseSourceRange, c.useSourceRange);
        Edit(data, GenerateStrandDataModifier::UseTargetRange, c.useTargetRange);
        const auto generated = renderValues();
        Edit(data, GenerateStrandDataModifier::StoreValues, true);
        EXPECT_EQ(GetNodeFloatArraySize(data, GenerateStrandDataModifier::StoredValues), generated.size());
        Evaluate();
        EXPECT_FALSE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount());
        const auto render = renderValues();
        const auto viewport = GetCarriedById(GetPublishedHair(groom_.hair));
        ASSERT_NEAR(viewport.size(), 500, 50);
        float largest = 0;
        for (const auto& [id, values] : generated) {
            const auto found = render.find(id);
            ASSERT_TRUE(found != render.end() && found->second.size() == values.size()) << "strand " << id;
            for (std::size_t i = 0; i < values.size(); ++i)
                largest = std::max(largest, std::abs(values[i] - found->second[i]));
        }
        for (const auto& [id, values] : viewport) {
            for (std::size_t i = 0; i < values.size(); ++i)
                largest = std::max(largest, std::abs(values[i] - generated.at(id)[i]));
        }
        EXPECT_LT(largest, 1e-5f);
        Edit(data, GenerateStrandDataModifier::StoreValues, false);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Create Clumps made its clumps of the strands that the viewport shows: behind a share of them, random clumps took
// other centres, and the strands of a guide that had no strand in sight joined another guide's clump in the render.
TEST_F(Generation, ClumpsCreatedBehindAViewportShareAreThoseCreatedWhenItShowsEveryStrand) {
    // So many guides that a share of the strands leaves some of them without a strand.
    groom_[0]->SetParameter(FromMesh::Count, 400);
    BaseObject* clump = groom_.Add(PluginId::ClumpModifier);
    const Groom leaders = AddGroom(mesh_, {PluginId::GuidesFromMeshModifier});
    leaders[0]->SetParameter(FromMesh::Count, 12);
    leaders[0]->SetParameter(FromMesh::Seed, 7);
    Evaluate();
    const auto render = [&] {
        std::map<unsigned, std::vector<Vector3f>> strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            // The groom's hair object stands where it stands in the document.
            BaseObject* hair = clone.GetFirstObject();
            for (const BaseObject* object = Doc().GetFirstObject(); object != groom_.hair; object = object->GetNext())
                hair = hair->GetNext();
            strands = GetStrandsById(GetPublishedHair(hair));
            return true;
        }));
        return strands;
    };
    const auto getClumpFaces = [&] {
        GeData holder;
        std::vector<int> faces;
        if (const IntegerArrayData* array = GetNodeIntegerArray(clump, ClumpModifier::ClumpFaceIndices, holder))
            array->GetVectorOfInt(faces);
        return faces;
    };
    for (const int method : {Quorvel::Plumara::Clumper::AtRandom, Quorvel::Plumara::Clumper::FromStrandGroups,
                             Quorvel::Plumara::Clumper::FromGuides, Quorvel::Plumara::Clumper::FromExternalStrands}) {
        SCOPED_TRACE(method);
        Edit(clump, ClumpModifier::CreateMethod, method);
        if (method == Quorvel::Plumara::Clumper::AtRandom) Edit(clump, ClumpModifier::RandomClumpCount, 30);
        if (method == Quorvel::Plumara::Clumper::FromExternalStrands)
            Edit(clump, ClumpModifier::ExternalStrands, BaseLink(leaders.hair));
        Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
        // The clumps of the last method meet the new method's guides until new ones are made.
        TakeConsole();
        std::map<unsigned, std::vector<Vector3f>> whole;
        std::vector<int> wholeFaces;
        for (const double share : {1.0, 0.37, 0.1}) {
            SCOPED_TRACE(share);
            Edit(groom_[1], FromGuides::ViewportFraction, share);
            Press(clump, DescID(ClumpModifier::CreateClumpsButton));
            Evaluate();
            const std::map<unsigned, std::vector<Vector3f>> rendered = render();
            if (share == 1.0) {
                whole = rendered;
                wholeFaces = getClumpFaces();
                ASSERT_NEAR(whole.size(), 5000, 1);
                ASSERT_FALSE(wholeFaces.empty());
                continue;
            }
            EXPECT_EQ(getClumpFaces(), wholeFaces);
            ASSERT_EQ(rendered.size(), whole.size());
            int differing = 0;
            for (const auto& [id, points] : rendered) differing += points != whole.at(id);
            EXPECT_EQ(differing, 0) << "of " << whole.size() << " strands";
        }
        EXPECT_THAT(TakeConsole(), IsEmpty());
    }

    // Selected strands are known by their ids: clumps made of them, and their deletion, take the same strands of the
    // render's, and the render's other strands stay out of the clumps.
    auto& modifier = *static_cast<ClumpModifier*>(PlModifier::FromObject(clump));
    const auto getArrays = [&] {
        std::vector<std::vector<int>> arrays;
        for (const int id : {ClumpModifier::ClumpFaceIndices, ClumpModifier::RootFaceIndices,
                             ClumpModifier::RootClosestClumpIndices}) {
            GeData holder;
            std::vector<int> values;
            if (const IntegerArrayData* array = GetNodeIntegerArray(clump, id, holder)) array->GetVectorOfInt(values);
            arrays.push_back(values);
        }
        return arrays;
    };
    Edit(clump, ClumpModifier::CreateMethod, int(Quorvel::Plumara::Clumper::AtRandom));
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    std::vector<Quorvel::Plumara::StrandId> selected = GetHair()->GetStrandIds();
    selected.resize(60);
    std::vector<std::vector<std::vector<int>>> made;
    for (const double share : {1.0, 0.1}) {
        SCOPED_TRACE(share);
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        Edit(clump, ClumpModifier::Mode, int(ClumpModifier::Off));
        ASSERT_TRUE(modifier.DeleteClumpsCommand(&Doc()));
        Edit(clump, ClumpModifier::Mode, int(ClumpModifier::ClumpHairs));
        modifier.SetSelectorStrandIds(selected, true);
        Press(clump, DescID(ClumpModifier::CreateClumpsButton));
        made.push_back(getArrays());
        ASSERT_TRUE(modifier.DeleteClumpsCommand(&Doc()));
        Evaluate();
        made.push_back(getArrays());
    }
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0][2].size(), 5000u);
    EXPECT_EQ(std::ranges::count_if(made[0][2], [](int index) { return index >= 0; }), 60);
    EXPECT_TRUE(made[2] == made[0]) << "the same clumps of the selected strands";
    EXPECT_TRUE(made[3] == made[1]) << "the same deleted";
}

// The springs were kept by strand index: behind a viewport share, the render's hair started them all afresh, so its
// strands did not swing while the viewport's did.
TEST_F(Generation, ARenderBehindAViewportShareSwingsAsTheViewportAndAsARenderOfAllStrands) {
    BaseObject* oscillator = groom_.Add(PluginId::OscillatorModifier);
    const auto render = [&] {
        std::map<unsigned, std::vector<Vector3f>> strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        return strands;
    };
    constexpr int LastFrame = 5;
    // Plays the mesh, and the hair object with it, along a curve from frame 0, and renders the last frame.
    const auto play = [&](double share) {
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        for (int frame = 0; frame <= LastFrame; ++frame) {
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            mesh_->SetMg(Matrix(Vector(0.3 * frame * frame, 0.5 * frame, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
            Evaluate();
        }
        return render();
    };
    const auto whole = play(1), shared = play(0.1);
    EXPECT_TRUE(WithThreads(1, render) == shared) << "the same on one thread";
    const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
    Edit(oscillator, OscillatorModifier::Amount, 0.0);
    const auto unswung = render();
    ASSERT_NEAR(whole.size(), 5000, 1);
    ASSERT_EQ(shared.size(), whole.size());
    ASSERT_NEAR(viewport.size(), 500, 50);

    const auto tipGap = [](const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
        return Distance(a.back(), b.back());
    };
    float viewportGap = 0;
    for (const auto& [id, points] : viewport) viewportGap = std::max(viewportGap, tipGap(points, shared.at(id)));
    EXPECT_LT(viewportGap, 1e-5f) << "a strand of the viewport is the render's strand of its id";

    // The strands that the viewport does not show swing as they do in a render of all strands.
    std::vector<float> shares;
    float smallestSwing = std::numeric_limits<float>::max();
    for (const auto& [id, points] : shared) {
        if (viewport.contains(id)) continue;
        const std::vector<Vector3f>& rest = unswung.at(id);
        const float swing = tipGap(whole.at(id), rest);
        smallestSwing = std::min(smallestSwing, swing);
        shares.push_back((points.back() - rest.back() - (whole.at(id).back() - rest.back())).length() / swing);
    }
    ASSERT_FALSE(shares.empty());
    std::sort(shares.begin(), shares.end());
    EXPECT_GT(smallestSwing, 1e-2f);
    EXPECT_LT(shares.back(), 0.2f) << "median " << shares[shares.size() / 2];
}

// Normalize evens a strand among the strands grown with it, and the oscillator gave the strands that the viewport does
// not show the springs of their neighbours: behind a viewport share, a viewport strand was not the render's strand of
// its id (0.7 apart on a ball of 50), and the render changed with the share. The viewport now grows every strand for
// them and shows those of its share.
TEST_F(Generation, BehindNormalizeOrTheOscillatorAViewportShareShowsTheRendersStrandsOfItsIds) {
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    // Strands that cross, for Normalize to even out.
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    const std::vector<Vector> points(mesh_->GetPointR().begin(), mesh_->GetPointR().end());
    enum Case { Grid, Neighbours, Oscillator };
    for (const double scale : {1.0, 7.3}) {
        for (std::size_t point = 0; point < points.size(); ++point) mesh_->GetPointW()[point] = points[point] * scale;
        mesh_->Message(MSG_UPDATE);
        Edit(groom_[0], FromMesh::Length, 2 * scale);
        for (const Case shaping : {Grid, Neighbours, Oscillator}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", case " << int(shaping));
            BaseObject* op =
                groom_.Add(shaping == Oscillator ? PluginId::OscillatorModifier : PluginId::NormalizeModifier);
            if (shaping != Oscillator) {
                op->SetParameter(NormalizeModifier::Method, shaping == Grid ? 0 : 1);
                op->SetParameter(NormalizeModifier::Resolution, 20);
            }
            Strands whole;
            for (const double share : {1.0, 0.5, 0.1}) {
                SCOPED_TRACE(share);
                Edit(groom_[1], FromGuides::ViewportFraction, share);
                // The grid takes the extent of the strands of its first computation.
                if (shaping != Oscillator) Edit(op, NormalizeModifier::GridSize, 0.0);
                // A few frames of a move and a turn, to a frame at which the strands swing.
                for (int frame = 0; shaping == Oscillator && frame <= 4; ++frame) {
                    Doc().SetTime(BaseTime(frame, Doc().GetFps()));
                    const double angle = 0.1 * frame * frame, cos = std::cos(angle), sin = std::sin(angle);
                    mesh_->SetMg(Matrix(Vector(0.3 * frame * frame, 0.5 * frame, 0) * scale, {cos, sin, 0},
                                        {-sin, cos, 0}, {0, 0, 1}));
                    Evaluate();
                }
                const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
                ASSERT_NEAR(rendered.size(), 5000, 1);
                if (share == 1.0) whole = rendered;
                EXPECT_LT(LargestGap(viewport, rendered) / scale, 1e-5f) << "a viewport strand is the render's strand";
                EXPECT_LT(LargestGap(rendered, whole) / scale, 1e-5f) << "the render is the render at a share of 1";
                if (share == 0.1) {
                    EXPECT_EQ(GetIds(viewport), GetViewportIdsWithout(op)) << "the share's strands";
                }
            }
            if (shaping == Oscillator) {
                const Strands swung = Render();
                Edit(op, OscillatorModifier::Amount, 0.0);
                EXPECT_GT(LargestGap(swung, Render()) / scale, 1e-2f) << "the strands swing";
                Doc().SetTime(BaseTime());
                mesh_->SetMg({});
            }
            op->Remove().reset();
            groom_.operators.pop_back();
            Evaluate();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Behind an operator that needs every strand, the strands that the viewport's share shows are those that it shows
// without it: the share of roots that the root cache restores, and the share of copies of a Multiplier.
TEST_F(Generation, BehindNormalizeAViewportShareShowsTheRendersCopiesAndRememberedRootsOfItsIds) {
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    enum Case { RememberedRoots, Copies };
    for (const Case source : {RememberedRoots, Copies}) {
        SCOPED_TRACE(int(source));
        if (source == RememberedRoots) {
            Edit(groom_[1], FromGuides::CacheRootsSwitch, true);
        } else {
            Edit(groom_[1], FromGuides::CacheRootsSwitch, false);
            Edit(groom_[1], FromGuides::RenderCount, 1000);
            BaseObject* copies = groom_.Add(PluginId::MultiplierModifier);
            copies->SetParameter(MultiplierModifier::Copies, 4);
            copies->SetParameter(MultiplierModifier::CopiesViewPercent, 50);
        }
        Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
        BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
        Evaluate();
        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
        ASSERT_NEAR(rendered.size(), source == Copies ? 4000 : 5000, 10);
        EXPECT_NEAR(double(viewport.size()), source == Copies ? 200 : 500, 60);
        EXPECT_LT(LargestGap(viewport, rendered), 1e-5f) << "a viewport strand is the render's strand";
        EXPECT_EQ(GetIds(viewport), GetViewportIdsWithout(normalize)) << "the share's strands";
        // Another share shows other strands.
        Edit(groom_[1], FromGuides::ViewportFraction, 0.3);
        const std::vector<unsigned> wider = GetIds(GetStrandsById(GetPublishedHair(groom_.hair)));
        EXPECT_GT(wider.size(), viewport.size() * 2);
        EXPECT_EQ(wider, GetViewportIdsWithout(normalize)) << "the wider share's strands";
        normalize->Remove().reset();
        groom_.operators.pop_back();
    }
    ASSERT_EQ(groom_.operators.back()->GetType(), PluginId::MultiplierModifier);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Symmetry names an image by the hashed id of its strand: behind an operator that needs every strand, the viewport
// showed the image of every strand beside its share of the strands (5,500 strands for 1,000).
TEST_F(Generation, BehindNormalizeAViewportShareShowsTheImagesOfItsStrandsAlone) {
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    groom_.Add(PluginId::SymmetryModifier);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
    Evaluate();
    const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
    ASSERT_NEAR(double(rendered.size()), 10000, 20);
    EXPECT_NEAR(double(viewport.size()), 1000, 120);
    EXPECT_LT(LargestGap(viewport, rendered), 1e-5f) << "a viewport strand is the render's strand";
    EXPECT_EQ(GetIds(viewport), GetViewportIdsWithout(normalize)) << "the share's strands and their images";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// An image whose hashed id a strand holds takes another id, and strands whose ids repeat take the hashed ids of
// theirs: behind an operator that needs every strand, the viewport left out, for a strand that its share leaves out,
// the strand of its image's hashed id in place of its image, so it showed that image.
TEST_F(Generation, BehindNormalizeAViewportShareShowsTheImagesOfItsStrandsAloneWhereAStrandHoldsTheIdOfAnImage) {
    Edit(groom_[1], FromGuides::RenderCount, 2000);
    // Random ids from fewer than there are strands, so that many repeat.
    BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
    data->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::StrandIds));
    data->SetParameter(GenerateStrandDataModifier::Method, int(GuideDataGenerator::GenerationMethod::Random));
    data->SetParameter(GenerateStrandDataModifier::UseSourceRange, true);
    data->SetParameter(GenerateStrandDataModifier::TargetMaximum, 1000.0);
    BaseObject* symmetry = groom_.Add(PluginId::SymmetryModifier);
    groom_.Add(PluginId::NormalizeModifier);
    for (const double share : {0.5, 0.1}) {
        SCOPED_TRACE(share);
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        const std::shared_ptr<Hair> input = GetPlugHair(symmetry, PlugId::InputStrands);
        const std::shared_ptr<Hair> output = GetPlugHair(symmetry, PlugId::OutputStrands);
        const std::vector<Quorvel::Plumara::StrandId> inputIds = input->GetStrandIds(), ids = output->GetStrandIds();
        const std::vector<Quorvel::Plumara::StrandId>& leftOut = input->GetLeftOutOfShare();
        ASSERT_EQ(ids.size(), 2 * inputIds.size()) << "every strand has its image, after the strands";
        std::vector<Quorvel::Plumara::StrandId> sorted = inputIds;
        std::ranges::sort(sorted);
        ASSERT_GT(std::ranges::count_if(leftOut,
                                        [&](Quorvel::Plumara::StrandId id) {
                                            return std::ranges::binary_search(sorted, Quorvel::Plumara::HashMix32(id));
                                        }),
                  0)
            << "a strand left out whose image's hashed id a strand holds";
        std::vector<unsigned> expected;
        for (std::size_t strand = 0; strand < inputIds.size(); ++strand) {
            if (std::ranges::binary_search(leftOut, inputIds[strand])) continue;
            expected.push_back(ids[strand]);
            expected.push_back(ids[inputIds.size() + strand]);
        }
        std::ranges::sort(expected);
        const std::vector<unsigned> shown = GetIds(GetStrandsById(GetPublishedHair(groom_.hair)));
        std::vector<unsigned> strays, missing;
        std::ranges::set_difference(shown, expected, std::back_inserter(strays));
        std::ranges::set_difference(expected, shown, std::back_inserter(missing));
        EXPECT_THAT(strays, IsEmpty()) << "images of strands that the share leaves out";
        EXPECT_THAT(missing, IsEmpty()) << "the share's strands and their images";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Propagation names a side strand by the hashed id of its base strand: behind an operator that needs every strand,
// the viewport showed the side strands of every strand beside its share of the strands (15,500 strands for 2,000 at a
// share of 0.1). And with Count per Strand off, it spreads its count over the strands that reach it: a viewport that
// grew only its share of them gave each more side strands, which no render has.
TEST_F(Generation, AViewportShareShowsTheRendersSideStrandsBehindNormalizeAndWhereTheirCountIsSpreadOverEveryStrand) {
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    BaseObject* propagation = groom_.Add(PluginId::PropagationModifier);
    propagation->SetParameter(PropagationModifier::Length, 0.4);
    struct Case {
        bool isBehindNormalize;
        bool isCountPerStrand;
        int count;
    };
    // An odd count per strand, so that the sides run on from one base strand to the next.
    const Case cases[] = {{true, true, 3}, {false, false, 15000}};
    Strands whole;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isBehindNormalize ? "behind Normalize" : "spread over every strand");
        propagation->SetParameter(PropagationModifier::CountPerStrand, c.isCountPerStrand);
        propagation->SetParameter(PropagationModifier::Count, c.count);
        BaseObject* normalize = c.isBehindNormalize ? groom_.Add(PluginId::NormalizeModifier) : nullptr;
        for (const double share : {1.0, 0.5, 0.1}) {
            SCOPED_TRACE(share);
            Edit(groom_[1], FromGuides::ViewportFraction, share);
            const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
            ASSERT_NEAR(double(rendered.size()), 20000, 10);
            if (share == 1.0) whole = rendered;
            EXPECT_NEAR(double(viewport.size()), 20000 * share, 250);
            EXPECT_LT(LargestGap(viewport, rendered), 1e-5f) << "a viewport strand is the render's strand";
            EXPECT_LT(LargestGap(rendered, whole), 1e-5f) << "the render is the render at a share of 1";
            if (normalize) {
                EXPECT_EQ(GetIds(viewport), GetViewportIdsWithout(normalize))
                    << "the share's strands and their side strands";
            }
        }
        if (normalize) {
            normalize->Remove().reset();
            groom_.operators.pop_back();
        }
    }
    // Per strand, the count needs no other strands.
    Edit(propagation, PropagationModifier::CountPerStrand, true);
    Edit(propagation, PropagationModifier::Count, 1);
    const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair));
    EXPECT_NEAR(double(viewport.size()), 10000 * 0.1, 250);
    EXPECT_LT(LargestGap(viewport, Render()), 1e-5f);
    // And switched off again on the groom shown.
    Edit(propagation, PropagationModifier::Count, 15000);
    Edit(propagation, PropagationModifier::CountPerStrand, false);
    const Strands spread = GetStrandsById(GetPublishedHair(groom_.hair));
    EXPECT_NEAR(double(spread.size()), 20000 * 0.1, 250);
    EXPECT_LT(LargestGap(spread, whole), 1e-5f);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The kept pushes were those of the strands at the same index: behind a viewport share, a render's strand took
// another strand's push, or none.
TEST_F(Generation, ARenderBehindAViewportShareKeepsThePushesOfTheViewportAndOfARenderOfAllStrands) {
    using Strands = std::map<unsigned, std::vector<Vector3f>>;
    const auto largestGap = [](const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
        float largest = 0;
        for (std::size_t point = 0; point < std::min(a.size(), b.size()); ++point)
            largest = std::max(largest, Distance(a[point], b[point]));
        return largest;
    };
    Edit(groom_[0], FromMesh::Length, 8.0);
    using Resolve = Quorvel::Plumara::ResolveCollisions;
    const std::pair<int, int> cases[] = {{PluginId::ResolveCollisionsModifier, Resolve::Stiff},
                                         {PluginId::ResolveCollisionsModifier, Resolve::Bend},
                                         {PluginId::ResolveCollisionsModifier, Resolve::Soft},
                                         {PluginId::PushAwayFromSurfaceModifier, 0}};
    for (const auto& [type, mode] : cases) {
        SCOPED_TRACE(testing::Message() << type << " mode " << mode);
        BaseObject* modifier = groom_.Add(type);
        Evaluate();
        BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
        ball->SetParameter(PRIM_SPHERE_RAD, 1.5);
        InExcludeData obstacles;
        obstacles.InsertObject(ball);
        if (type == PluginId::ResolveCollisionsModifier) {
            Edit(modifier, ResolveCollisionsModifier::CollideWithDistributionMesh, false);
            Edit(modifier, ResolveCollisionsModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
            Edit(modifier, ResolveCollisionsModifier::Mode, mode);
            Edit(modifier, ResolveCollisionsModifier::Plasticity, 0.5);
            Edit(modifier, ResolveCollisionsModifier::RecoveryRate, 0.25);
        } else {
            Edit(modifier, PushAwayFromSurfaceModifier::CollideWithDistributionMesh, false);
            Edit(modifier, PushAwayFromSurfaceModifier::CollisionObjects, GeData(InExcludeData::TypeId, obstacles));
            Edit(modifier, PushAwayFromSurfaceModifier::Distance, 0.5);
            Edit(modifier, PushAwayFromSurfaceModifier::PreserveState, true);
            Edit(modifier, PushAwayFromSurfaceModifier::RecoveryRate, 0.0);
            Edit(modifier, PushAwayFromSurfaceModifier::Plasticity, 0.5);
        }
        // The ball sweeps through the hair and out of it, and the last frame is rendered: what it left and the hair
        // that it had no part in.
        const auto play = [&](double share) {
            Edit(groom_[1], FromGuides::ViewportFraction, share);
            for (int frame = 0; frame <= 6; ++frame) {
                Doc().SetTime(BaseTime(frame, Doc().GetFps()));
                ball->SetMg(MatrixMove(Vector(frame < 6 ? frame - 0.5 : 100, 6, 0.5)));
                Evaluate();
            }
            std::pair<Strands, Strands> rendered;
            EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                BaseObject* hair = FindFirstObjectByType(&clone, PluginId::HairObject);
                rendered = {GetStrandsById(GetPublishedHair(hair)),
                            GetStrandsById(GetPlugHair(hair->GetDown()->GetNext(), PlugId::OutputHair))};
                return true;
            }));
            return rendered;
        };
        const auto [whole, free] = play(1);
        const Strands shared = play(0.1).first, viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_TRUE(WithThreads(1, [&] { return play(0.1).first; }) == shared) << "the same on one thread";
        ASSERT_EQ(shared.size(), whole.size());
        ASSERT_NEAR(viewport.size(), 500, 50);

        float viewportGap = 0;
        for (const auto& [id, points] : viewport)
            viewportGap = std::max(viewportGap, largestGap(points, shared.at(id)));
        EXPECT_LT(viewportGap, 1e-5f) << "a strand of the viewport is the render's strand of its id";

        std::vector<float> gaps;
        float largestPush = 0;
        for (const auto& [id, points] : shared) {
            largestPush = std::max(largestPush, largestGap(whole.at(id), free.at(id)));
            if (!viewport.contains(id)) gaps.push_back(largestGap(points, whole.at(id)));
        }
        std::sort(gaps.begin(), gaps.end());
        EXPECT_GT(largestPush, 1.0f);
        // A push is a strand's own meeting with the ball, which its neighbours only approach: most strands keep about
        // theirs, and the few at the edge of the ball's path may not.
        const std::string measured = "off by a median " + std::to_string(gaps[gaps.size() / 2]) + ", at most " +
                                     std::to_string(gaps.back()) + ", of a largest push of " +
                                     std::to_string(largestPush);
        EXPECT_LT(gaps[gaps.size() / 2], 0.05f * largestPush) << measured;
        EXPECT_LT(gaps[gaps.size() * 9 / 10], 0.2f * largestPush) << measured;
        modifier->Remove().reset();
        ball->Remove().reset();
        Evaluate();
    }
}

TEST_F(Generation, TheRenderShowsTheViewportsRootsAtEveryFrameWhileTheMeshMoves) {
    // The render's hair roots; its guides' roots must be the viewport's.
    const auto renderRoots = [&] {
        decltype(GetRoots(GetHair())) roots;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const BaseObject* hair = FindFirstObjectByType(&clone, PluginId::HairObject);
            roots = GetRoots(GetPlugHair(hair->GetDownLast(), PlugId::OutputHair));
            EXPECT_TRUE(GetRoots(GetPlugHair(hair->GetDown(), PlugId::OutputGuides)) == GetRoots(GetGuides()));
            return true;
        }));
        return roots;
    };
    const std::vector<Vector> rest(mesh_->GetPointR().begin(), mesh_->GetPointR().end());
    const auto bend = [&](int frame) {
        // Each frame bends the strip another way, so that roots placed anew would land elsewhere.
        int i = 0;
        MovePoints([&](const Vector&) {
            const Vector& point = rest[i++];
            return Vector(point.x * (1 + 0.05 * frame * point.x), point.y + 0.2 * std::sin(frame * point.x), point.z);
        });
    };
    for (const bool useRenderCount : {true, false}) {
        bend(0);
        Edit(groom_[1], FromGuides::UseRenderCount, useRenderCount);
        const auto first = renderRoots();
        ASSERT_NEAR(first.second.size(), 5000, 1);
        for (int frame = 1; frame <= 24; ++frame) {
            bend(frame);
            const auto viewport = GetRoots(GetHair()), render = renderRoots();
            ASSERT_TRUE(render == first) << useRenderCount << " " << frame;
            if (useRenderCount) {
                ASSERT_TRUE(viewport == render) << frame;
                continue;
            }
            // The viewport shows a share of the render's strands, each on its own root.
            std::map<unsigned, Quorvel::Plumara::MeshSurfacePosition> byId;
            for (std::size_t i = 0; i < render.second.size(); ++i) byId[render.second[i]] = render.first[i];
            ASSERT_NEAR(viewport.second.size(), 500, 1);
            for (std::size_t i = 0; i < viewport.second.size(); ++i) {
                ASSERT_TRUE(byId.contains(viewport.second[i])) << frame;
                ASSERT_TRUE(byId[viewport.second[i]] == viewport.first[i]) << frame;
            }
        }
    }
    // What moves the viewport's roots moves the render's.
    const auto before = renderRoots();
    Edit(groom_[1], FromGuides::Seed, 7);
    EXPECT_FALSE(renderRoots() == before);
}

// A distribution mesh switched through moved copies of itself gives the render the viewport's roots at every frame,
// and so does the scene saved and reopened on the way.
TEST_F(Generation, TheRenderShowsTheViewportsRootsWhileTheLinkRunsThroughMovedCopies) {
    const auto renderRoots = [&] {
        decltype(GetRoots(GetHair())) roots;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const BaseObject* hair = FindFirstObjectByType(&clone, PluginId::HairObject);
            roots = GetRoots(GetPlugHair(hair->GetDownLast(), PlugId::OutputHair));
            return true;
        }));
        return roots;
    };
    Edit(groom_[1], FromGuides::UseRenderCount, true);
    for (int frame = 1; frame <= 6; ++frame) {
        auto* copy = static_cast<PolygonObject*>(Doc().InsertObject(mesh_->GetClone()));
        copy->SetName("copy " + std::to_string(frame));
        for (Vector& point : copy->GetPointW()) point.y += 0.01 * std::sin(frame + 3 * point.x);
        copy->Message(MSG_UPDATE);
    }
    Evaluate();
    ASSERT_TRUE(GetRoots(GetHair()) == renderRoots());
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 4) {
            const auto before = GetRoots(GetHair());
            SaveAndLoad();
            EXPECT_TRUE(GetRoots(GetHair()) == before);
            EXPECT_TRUE(renderRoots() == before);
        }
        Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(Doc().SearchObject("copy " + std::to_string(frame))));
        const auto viewport = GetRoots(GetHair());
        ASSERT_NEAR(viewport.second.size(), 5000, 1);
        EXPECT_TRUE(viewport == renderRoots());
    }
}

// A render of a reopened scene, taken before the viewport evaluates it, plants what the viewport then shows, and keeps
// it while the mesh moves.
TEST_F(Generation, ARenderBeforeTheFirstEvaluationShowsTheViewportsRoots) {
    const auto renderRoots = [&] {
        decltype(GetRoots(GetHair())) roots;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const BaseObject* hair = FindFirstObjectByType(&clone, PluginId::HairObject);
            roots = GetRoots(GetPlugHair(hair->GetDownLast(), PlugId::OutputHair));
            return true;
        }));
        return roots;
    };
    Edit(groom_[1], FromGuides::UseRenderCount, true);
    SaveAndReload();
    mesh_ = static_cast<PolygonObject*>(FindFirstObjectByType(&Doc(), Opolygon));
    ASSERT_TRUE(mesh_);
    const BaseObject* hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    groom_ = {const_cast<BaseObject*>(hair), {hair->GetDown(), hair->GetDownLast()}};
    const auto first = renderRoots();
    ASSERT_NEAR(first.second.size(), 5000, 1);
    Evaluate();
    EXPECT_TRUE(GetRoots(GetHair()) == first);
    for (int frame = 1; frame <= 3; ++frame) {
        MovePoints([&](const Vector& point) { return point + Vector(0, 0.02 * std::sin(frame + 3 * point.x), 0); });
        EXPECT_TRUE(GetRoots(GetHair()) == first) << frame;
        EXPECT_TRUE(renderRoots() == first) << frame;
    }
}

// Circles in texture space grow the same hair however the artist came to their settings: through Use Guide
// Proximity, which circles take no notice of, another distance or space and back, or a save and a reopen.
TEST_F(Generation, CirclesInTextureSpaceGrowTheSameHairWhateverTheEditsBefore) {
    const std::pair<int, GeData> settings[] = {
        {FromGuides::GuideArea, int(Quorvel::Plumara::HairFromGuidesGenerator::GuideArea::Circle)},
        {FromGuides::InterpolateInUvSpace, true},
        {FromGuides::GuideProximityDistance, 50.0},
    };
    const auto growFresh = [&](bool useProximity) {
        const Groom groom = AddGroom(Doc().InsertObject(Host::MakeSphere(50, 24)),
                                     {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom[0]->SetParameter(FromMesh::Count, 40);
        groom[1]->SetParameter(FromGuides::RenderCount, 5000);
        for (const auto& [id, value] : settings) groom[1]->SetParameter(id, value);
        groom[1]->SetParameter(FromGuides::UseGuideProximity, useProximity);
        Evaluate();
        const auto roots = GetRoots(GetPlugHair(groom[1], PlugId::OutputHair));
        groom.hair->Remove().reset();
        return roots;
    };
    const auto expected = growFresh(false);
    ASSERT_GT(expected.second.size(), 100u);
    EXPECT_TRUE(growFresh(true) == expected);

    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(Doc().InsertObject(Host::MakeSphere(50, 24))));
    for (const auto& [id, value] : settings) Edit(groom_[1], id, value);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto roots = GetRoots(GetHair());
        EXPECT_EQ(roots.second.size(), expected.second.size());
        EXPECT_TRUE(roots == expected);
    };
    check("set");
    Edit(groom_[1], FromGuides::UseGuideProximity, true);
    check("proximity on");
    Edit(groom_[1], FromGuides::UseGuideProximity, false);
    check("proximity off");
    Edit(groom_[1], FromGuides::GuideProximityDistance, 0.05);
    Edit(groom_[1], FromGuides::GuideProximityDistance, 50.0);
    check("another distance and back");
    Edit(groom_[1], FromGuides::InterpolateInUvSpace, false);
    Edit(groom_[1], FromGuides::InterpolateInUvSpace, true);
    check("object space and back");
    SaveAndLoad();
    check("reopened");
}

// A Guide Proximity Distance that leaves out every root grows nothing, and Hair from Guides fails and says why, as it
// does for an empty Selection; a distance that reaches the guides again grows the hair and takes the failure back.
TEST_F(Generation, ADistanceThatLeavesOutEveryRootFailsAndSaysWhy) {
    struct Case {
        const char* name;
        int area;
        bool useProximity;
        bool inUvSpace;
        double distance;
        const char* error;  // null: the hair grows
    };
    const std::string closest =
        "no root stands within its Guide Proximity Distance of a guide; raise the distance, or switch Use Guide "
        "Proximity off";
    const std::string circle = "no root stands within its Guide Proximity Distance of a guide whose circle holds it";
    const std::string circleInUvSpace = circle + " in texture space, as the Circle guide area asks";
    for (const Case& c : {
             Case{"closest", 0, true, false, 0, closest.c_str()},
             {"closest, off", 0, false, false, 0, nullptr},
             // Without a surface of the guides, barycentric weights are found at the mesh's corners, in object space.
             {"barycentric in texture space", 1, true, true, 0, closest.c_str()},
             {"circle", 2, false, false, 0, circle.c_str()},
             {"circle in texture space", 2, true, true, 1e-5, circleInUvSpace.c_str()},
             {"circle, a distance that reaches", 2, false, false, 0.5, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        TakeConsole();
        Edit(groom_[1], FromGuides::GuideArea, c.area);
        Edit(groom_[1], FromGuides::InterpolateInUvSpace, c.inUvSpace);
        Edit(groom_[1], FromGuides::UseGuideProximity, true);
        Edit(groom_[1], FromGuides::GuideProximityDistance, c.distance);
        Edit(groom_[1], FromGuides::UseGuideProximity, c.useProximity);
        const std::string failure = Host::FindEvaluationFailure(Doc()).Utf8();
        if (c.error) {
            EXPECT_EQ(GetHair()->GetStrandCount(), 0);
            const std::string why = std::string("Hair from Guides grows no strands: ") + c.error;
            EXPECT_THAT(TakeConsole(), Contains(HasSubstr(why)));
            EXPECT_THAT(failure, HasSubstr(why));
        } else {
            EXPECT_GT(GetHair()->GetStrandCount(), 100);
            EXPECT_EQ(failure, "");
        }
        Edit(groom_[1], FromGuides::UseGuideProximity, true);
        Edit(groom_[1], FromGuides::GuideProximityDistance, 50.0);
        EXPECT_GT(GetHair()->GetStrandCount(), 100);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        Edit(groom_[1], FromGuides::UseGuideProximity, false);
        Edit(groom_[1], FromGuides::InterpolateInUvSpace, false);
    }
}

// A Distribution Map of 0 leaves no place for a root, and Hair from Guides fails and says so; a viewport share of 0,
// or one that comes to less than one root of the count, asks for none, and is no failure.
TEST_F(Generation, ADistributionMapOfNothingFailsAndSaysWhy) {
    Edit(groom_[1], FromGuides::DistributionMap, BaseLink(MakeColorShader(groom_[1], 0.0)));
    EXPECT_EQ(GetHair()->GetStrandCount(), 0);
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                HasSubstr("Hair from Guides grows no strands: its Distribution Map is too low everywhere on the mesh"));
    Edit(groom_[1], FromGuides::DistributionMap, BaseLink(MakeColorShader(groom_[1], 1.0)));
    EXPECT_GT(GetHair()->GetStrandCount(), 100);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    Edit(groom_[1], FromGuides::ViewportFraction, 0.0);
    EXPECT_EQ(GetHair()->GetStrandCount(), 0);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    for (const auto& [count, share] : {std::pair(100, 0.005), {3, 0.1}, {1, 0.5}}) {
        SCOPED_TRACE(testing::Message() << count << " roots at a share of " << share);
        Edit(groom_[1], FromGuides::RenderCount, count);
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        EXPECT_EQ(GetHair()->GetStrandCount(), 0);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    }
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    EXPECT_EQ(GetHair()->GetStrandCount(), 1);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
}

TEST_F(Generation, SelectionsLimitRootsAndMustBeTheMeshsOwn) {
    auto* tag = static_cast<SelectionTag*>(mesh_->MakeTag(Tpolygonselection));
    tag->GetBaseSelect()->Select(3);
    Edit(groom_[1], FromGuides::UseSelection, true);
    Edit(groom_[1], FromGuides::SelectionTagLink, BaseLink(tag));
    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(tag));
    EXPECT_TRUE(GetNodeBool(groom_[0], FromMesh::UseSelection));
    for (const auto& hair : {GetGuides(), GetHair()}) {
        EXPECT_GT(hair->GetStrandCount(), 3);
        for (const auto& root : hair->ReadSurfaceDependencies()) EXPECT_GE(root.faceIndex, 6);
    }

    // A selection of no faces grows nothing, and says so.
    tag->GetBaseSelect()->DeselectAll();
    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(mesh_));
    Edit(groom_[1], FromGuides::SelectionTagLink, BaseLink(tag));
    EXPECT_GT(GetGuides()->GetStrandCount(), 3);
    EXPECT_EQ(GetHair()->GetStrandCount(), 0);
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr("Hair from Guides grows no strands: its Selection holds no faces")));
    // Use Guide Faces plants on the guides' faces in place of the selection, so an empty one keeps nothing from
    // growing.
    Edit(groom_[1], FromGuides::UseGuideFaces, true);
    EXPECT_GT(GetHair()->GetStrandCount(), 3);
    EXPECT_THAT(TakeConsole(), Not(Contains(HasSubstr("grows no strands"))));
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    Edit(groom_[1], FromGuides::UseGuideFaces, false);

    // Guides from Mesh planting new roots on that selection grows no guides and says so, also on the mesh cut down to
    // it. A Count of 0, and remembered roots, grow what they grow without that.
    const std::string why = "Guides from Mesh failed: Guides from Mesh grows no guides: its Selection holds no faces";
    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(tag));
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        Edit(groom_[0], FromMesh::CutMeshToSelection, cut);
        EXPECT_TRUE(!GetGuides() || GetGuides()->GetStrandCount() == 0);
        EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), HasSubstr(why));
    }
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr(why)));
    Edit(groom_[0], FromMesh::CutMeshToSelection, false);
    Edit(groom_[0], FromMesh::Count, 0);
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), Not(HasSubstr("grows no guides")));
    Edit(groom_[0], FromMesh::Count, 40);
    tag->GetBaseSelect()->Select(3);
    Edit(groom_[0], FromMesh::Seed, 3);
    Edit(groom_[0], FromMesh::RememberRoots, true);
    tag->GetBaseSelect()->DeselectAll();
    Edit(groom_[0], FromMesh::Seed, 4);
    EXPECT_GT(GetGuides()->GetStrandCount(), 3);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    Edit(groom_[0], FromMesh::RememberRoots, false);
    TakeConsole();

    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(AddQuadStrip()));
    groom_[0]->SetParameter(FromMesh::SelectionTagLink, BaseLink(tag));
    EXPECT_THAT(TakeConsole(), Contains("Selection tag is from a different object"));
}

// The faces that a selection tag holds change while it stays the tag linked: the viewport kept the roots of the faces
// that it held before, and showed other strands than a render of the edited selection.
TEST_F(Generation, RootsFollowAnEditOfTheirSelectionTag) {
    auto* tag = static_cast<SelectionTag*>(mesh_->MakeTag(Tpolygonselection));
    tag->GetBaseSelect()->Select(3);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    const auto select = [&](std::initializer_list<int> polygons) {
        tag->GetBaseSelect()->DeselectAll();
        for (const int polygon : polygons) tag->GetBaseSelect()->Select(polygon);
        tag->Message(MSG_UPDATE);
        Evaluate();
    };
    for (const auto& [op, useSelection, link] :
         {std::tuple(1, int(FromGuides::UseSelection), int(FromGuides::SelectionTagLink)),
          std::tuple(0, int(FromMesh::UseSelection), int(FromMesh::SelectionTagLink))}) {
        SCOPED_TRACE(op == 0 ? "guides" : "hair");
        Edit(groom_[op], useSelection, true);
        Edit(groom_[op], link, BaseLink(tag));
        for (const auto& polygons : {std::initializer_list<int>{0, 1}, {3}, {2}}) {
            select(polygons);
            const int lowest = 2 * *polygons.begin(), highest = 2 * *(polygons.end() - 1) + 1;
            const std::shared_ptr<Hair> planted = op == 0 ? GetGuides() : GetHair();
            ASSERT_GT(planted->GetStrandCount(), 0);
            for (const auto& root : planted->ReadSurfaceDependencies()) {
                EXPECT_GE(root.faceIndex, lowest);
                EXPECT_LE(root.faceIndex, highest);
            }
            std::map<unsigned, std::vector<Vector3f>> render;
            ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                render = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
                return true;
            }));
            const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
            ASSERT_FALSE(viewport.empty());
            int differing = 0;
            for (const auto& [id, points] : viewport) differing += !render.contains(id) || render.at(id) != points;
            EXPECT_EQ(differing, 0) << "of " << viewport.size();
        }
        Edit(groom_[op], useSelection, false);
    }
}

// An edit of a selection tag's faces that is undone, and one after the scene is saved and opened again, reach the
// roots of the viewport as they reach a render.
TEST_F(Generation, RootsFollowTheirSelectionTagThroughUndoAndAReopen) {
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    const auto select = [](SelectionTag* tag, std::initializer_list<int> polygons) {
        tag->GetBaseSelect()->DeselectAll();
        for (const int polygon : polygons) tag->GetBaseSelect()->Select(polygon);
        tag->Message(MSG_UPDATE);
    };
    const auto expectOn = [&](int op, int polygon) {
        const std::shared_ptr<Hair> planted = op == 0 ? GetGuides() : GetHair();
        ASSERT_GT(planted->GetStrandCount(), 0);
        for (const auto& root : planted->ReadSurfaceDependencies()) {
            EXPECT_GE(root.faceIndex, 2 * polygon);
            EXPECT_LE(root.faceIndex, 2 * polygon + 1);
        }
        EXPECT_EQ(LargestGap(GetStrandsById(GetPublishedHair(groom_.hair)), Render()), 0.0f);
    };
    for (const auto& [op, useSelection, link] :
         {std::tuple(1, int(FromGuides::UseSelection), int(FromGuides::SelectionTagLink)),
          std::tuple(0, int(FromMesh::UseSelection), int(FromMesh::SelectionTagLink))}) {
        SCOPED_TRACE(op == 0 ? "guides" : "hair");
        auto* tag = static_cast<SelectionTag*>(mesh_->MakeTag(Tpolygonselection));
        select(tag, {3});
        Edit(groom_[op], useSelection, true);
        Edit(groom_[op], link, BaseLink(tag));
        expectOn(op, 3);

        Doc().StartUndo();
        Doc().AddUndo(UNDOTYPE::CHANGE, tag);
        select(tag, {0});
        Doc().EndUndo();
        Evaluate();
        expectOn(op, 0);
        Doc().DoUndo();
        Evaluate();
        expectOn(op, 3);

        SaveAndLoad();
        mesh_ = static_cast<PolygonObject*>(FindFirstObjectByType(&Doc(), Opolygon));
        GeData holder;
        tag = static_cast<SelectionTag*>(GetNodeLink(groom_[op], link, holder, &Doc()));
        ASSERT_TRUE(tag && tag->GetType() == Tpolygonselection);
        expectOn(op, 3);
        select(tag, {2});
        Evaluate();
        expectOn(op, 2);
        Edit(groom_[op], useSelection, false);
    }
}

// A vertex map that plants the roots is repainted while it stays the map linked: the viewport must plant anew from its
// new values, as a render does, whether the map lies on the mesh or on an object of the same points that the hair
// object does not watch.
TEST_F(Generation, RootsFollowARepaintOfTheirDistributionMap) {
    Edit(groom_[1], FromGuides::ViewportFraction, 0.5);
    const int pointCount = mesh_->GetPointCount();
    PolygonObject* const holders[] = {mesh_, AddQuadStrip(4)};
    for (PolygonObject* holder : holders) {
        SCOPED_TRACE(holder == mesh_ ? "on the mesh" : "on another object");
        auto* weights = holder->InsertTag(NodeCast<VertexMapTag>(VariableTag::Alloc(Tvertexmap, pointCount)));
        const auto paint = [&](float first, float rest) {
            for (int point = 0; point < pointCount; ++point)
                weights->GetDataAddressW()[point] = point < pointCount / 2 ? first : rest;
            weights->Message(MSG_UPDATE);
            Evaluate();
        };
        for (const auto& [op, map] :
             {std::pair(1, int(FromGuides::DistributionMap)), std::pair(0, int(FromMesh::DistributionMap))}) {
            SCOPED_TRACE(op == 0 ? "guides" : "hair");
            const auto planted = [&, op = op] { return (op == 0 ? GetGuides() : GetHair())->GetStrandCount(); };
            paint(1, 1);
            BaseShader* shader = groom_[op]->InsertShader(BaseShader::Alloc(Xvertexmap));
            SetNodeLink(shader, SLA_DIRTY_VMAP_OBJECT, weights);
            Edit(groom_[op], map, BaseLink(shader));
            const int whole = planted();
            ASSERT_GT(whole, 0);
            for (const auto& [first, rest] : {std::pair(0.0f, 1.0f), {1.0f, 0.0f}, {1.0f, 1.0f}}) {
                SCOPED_TRACE(testing::Message() << "painted " << first << ", " << rest);
                paint(first, rest);
                const int painted = planted();
                Edit(groom_[op], map, BaseLink());
                Edit(groom_[op], map, BaseLink(shader));
                EXPECT_EQ(planted(), painted) << "as linked afresh";
                if (holder == mesh_) {
                    EXPECT_EQ(painted < whole, first != rest);
                }
                EXPECT_EQ(LargestGap(GetStrandsById(GetPublishedHair(groom_.hair)), Render()), 0.0f);
            }
            Edit(groom_[op], map, BaseLink());
        }
    }
}

// Noise takes its drift from an object that moves while the clock stands: by its parent, by an undone edit, by its
// keys, after a render and after a reopen, or that is deleted. The viewport blows along where the object stands, as a
// render of the frame does, on one thread as on eight; with no drift a move of the object computes nothing.
TEST_F(Generation, NoiseDriftsAlongItsDirectionObjectInTheViewportAsInARender) {
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    Edit(groom_[1], FromGuides::RenderCount, 400);
    BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
    BaseObject* pointer = Doc().InsertObject(BaseObject::Alloc(Onull), parent, nullptr);
    pointer->SetName("pointer");
    pointer->SetMg(MatrixMove(Vector(1, 0, 0)));
    BaseObject* noise = groom_.Add(PluginId::NoiseModifier);
    Evaluate();
    Edit(noise, NoiseModifier::MovementSpeed, 1.0);
    Edit(noise, NoiseModifier::UseDirectionObject, true);
    Edit(noise, NoiseModifier::DirectionObject, BaseLink(pointer));
    Doc().SetTime(BaseTime(3, Doc().GetFps()));
    Evaluate();
    const auto shown = [&] { return GetStrandsById(GetPublishedHair(groom_.hair)); };
    const auto expectAsRendered = [&](const char* when) {
        SCOPED_TRACE(when);
        const Strands viewport = shown();
        EXPECT_FALSE(viewport.empty());
        EXPECT_EQ(LargestGap(viewport, Render()), 0.0f);
        return viewport;
    };
    const Strands linked = expectAsRendered("linked");
    parent->SetMg(MatrixMove(Vector(-1, 0, 2)));
    Evaluate();
    const Strands moved = expectAsRendered("moved by its parent");
    EXPECT_GT(LargestGap(moved, linked), 1e-3f);

    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, pointer);
    pointer->SetMg(MatrixMove(Vector(0, 3, 0)));
    Doc().EndUndo();
    Evaluate();
    expectAsRendered("moved");
    Doc().DoUndo();
    Evaluate();
    EXPECT_EQ(expectAsRendered("undone"), moved);

    Render();
    pointer->SetMg(MatrixMove(Vector(0, 0, -2)));
    Evaluate();
    const Strands afterRender = expectAsRendered("after a render");
    const Strands onOne = WithThreads(1, [&] {
        pointer->SetMg(MatrixMove(Vector(2, 1, 0)));
        Evaluate();
        return shown();
    });
    const Strands onEight = WithThreads(8, [&] {
        pointer->SetMg(MatrixMove(Vector(0, 0, -2)));
        Evaluate();
        EXPECT_EQ(shown(), afterRender);
        pointer->SetMg(MatrixMove(Vector(2, 1, 0)));
        Evaluate();
        return shown();
    });
    EXPECT_EQ(onOne, onEight);

    ASSERT_TRUE(Host::SetAnimation(
        *pointer, DescID(ID_BASEOBJECT_REL_POSITION),
        {{BaseTime(0, Doc().GetFps()), Vector(0, 0, 1)}, {BaseTime(10, Doc().GetFps()), Vector(4, 0, 0)}}));
    for (const int frame : {4, 6, 5}) {
        Doc().SetTime(BaseTime(frame, Doc().GetFps()));
        Evaluate();
        expectAsRendered(("keyed, at frame " + std::to_string(frame)).c_str());
    }

    SaveAndLoad();
    pointer = FindFirstObjectByType(&Doc(), Onull);
    for (; pointer && pointer->GetName() != "pointer"; pointer = pointer->GetDown()) {
    }
    ASSERT_TRUE(pointer);
    noise = groom_.hair->GetDownLast();
    const Strands reopened = expectAsRendered("reopened");
    pointer->GetUp()->SetMg(MatrixMove(Vector(3, 0, 0)));
    Evaluate();
    EXPECT_GT(LargestGap(expectAsRendered("moved after a reopen"), reopened), 1e-3f);
    Edit(noise, NoiseModifier::WorldSpace, true);
    pointer->GetUp()->SetMg(MatrixMove(Vector(-3, 0, 0)));
    Evaluate();
    expectAsRendered("moved in world space");

    Edit(noise, NoiseModifier::MovementSpeed, 0.0);
    const std::uint32_t stamp = GetPlugHair(noise, PlugId::OutputStrands)->GetDirty();
    pointer->GetUp()->SetMg(MatrixMove(Vector(1, 2, 0)));
    Evaluate();
    EXPECT_EQ(GetPlugHair(noise, PlugId::OutputStrands)->GetDirty(), stamp) << "without drift, no compute";
    Edit(noise, NoiseModifier::MovementSpeed, 1.0);
    pointer->GetUp()->Remove().reset();
    Evaluate();
    expectAsRendered("deleted");
}

// Push Away from Surface and Resolve Collisions place their obstacles in the hair's space. The hair moves alone while
// the clock stands, with the mesh that it follows, by that mesh's parent, by an undone edit, by an edited key, after a
// render and after a reopen: the viewport meets the obstacles where the hair stands now, as a render of the frame does,
// on one thread as on eight, and a twin obstacle linked at the same place pushes alike. With no obstacle listed, or
// nothing moved, nothing computes.
TEST_F(Generation, ObstaclesMeetTheHairWhereItStandsWhenTheHairMovesAlone) {
    Edit(groom_[0], FromMesh::Length, 8.0);
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    Edit(groom_[1], FromGuides::RenderCount, 400);
    // The mesh that the hair follows, below a parent.
    BaseObject* parent = Doc().InsertObject(BaseObject::Alloc(Onull));
    Doc().InsertObject(mesh_->Remove(), parent, nullptr);
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 1.5);
    ball->SetMg(MatrixMove(Vector(1.5, 4, 0.5)));
    BaseObject* twin = Doc().InsertObject(BaseObject::Alloc(Osphere));
    twin->SetParameter(PRIM_SPHERE_RAD, 1.5);
    twin->SetMg(ball->GetMg());
    Doc().SetTime(BaseTime(3, Doc().GetFps()));
    Evaluate();

    using Resolve = Quorvel::Plumara::ResolveCollisions;
    using Push = PushAwayFromSurfaceModifier;
    using Resolver = ResolveCollisionsModifier;
    struct Case {
        const char* name;
        int type;
        std::vector<std::pair<int, GeData>> edits;
        int listId, collideWithMeshId;
    };
    const Case cases[] = {
        {"push away",
         PluginId::PushAwayFromSurfaceModifier,
         {{Push::Distance, 0.5}},
         Push::CollisionObjects,
         Push::CollideWithDistributionMesh},
        {"push away, keeping its state",
         PluginId::PushAwayFromSurfaceModifier,
         {{Push::Distance, 0.5}, {Push::PreserveState, true}},
         Push::CollisionObjects,
         Push::CollideWithDistributionMesh},
        {"resolve stiffly",
         PluginId::ResolveCollisionsModifier,
         {{Resolver::Mode, Resolve::Stiff}},
         Resolver::CollisionObjects,
         Resolver::CollideWithDistributionMesh},
        {"resolve softly, keeping rotations",
         PluginId::ResolveCollisionsModifier,
         {{Resolver::Mode, Resolve::Soft}, {Resolver::PreserveRotations, true}},
         Resolver::CollisionObjects,
         Resolver::CollideWithDistributionMesh},
    };
    const auto shown = [&] { return GetStrandsById(GetPublishedHair(groom_.hair)); };
    const auto expectAsRendered = [&](const char* when) {
        SCOPED_TRACE(when);
        const Strands viewport = shown();
        EXPECT_FALSE(viewport.empty());
        EXPECT_EQ(LargestGap(viewport, Render()), 0.0f);
        return viewport;
    };
    const auto listing = [](BaseObject* object) {
        InExcludeData list;
        if (object) list.InsertObject(object);
        return GeData(InExcludeData::TypeId, list);
    };
    BaseObject* modifier = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (modifier) {
            modifier->Remove().reset();
            groom_.operators.resize(2);
        }
        mesh_->SetMg(Matrix());
        parent->SetMg(Matrix());
        modifier = groom_.Add(c.type);
        Evaluate();
        Edit(modifier, c.collideWithMeshId, false);
        for (const auto& [id, value] : c.edits) Edit(modifier, id, value);
        Edit(modifier, c.listId, listing(ball));
        const Strands linked = expectAsRendered("linked");
        // Another ball at the same place, and the first one again, push alike.
        Edit(modifier, c.listId, listing(twin));
        EXPECT_EQ(expectAsRendered("its twin linked"), linked);
        Edit(modifier, c.listId, listing(ball));

        mesh_->SetMg(MatrixMove(Vector(0.7, -1, 0)));
        Evaluate();
        ASSERT_EQ(groom_.hair->GetMg(), mesh_->GetMg()) << "the hair stands on its mesh";
        const Strands moved = expectAsRendered("moved with its mesh");
        EXPECT_GT(LargestGap(moved, linked), 0.1f);
        parent->SetMg(MatrixMove(Vector(-0.5, 0.5, 0)) * MatrixRotY(0.3));
        Evaluate();
        expectAsRendered("moved by the mesh's parent");

        Doc().StartUndo();
        Doc().AddUndo(UNDOTYPE::CHANGE, mesh_);
        mesh_->SetMg(MatrixMove(Vector(0.2, 1, 0.3)));
        Doc().EndUndo();
        Evaluate();
        expectAsRendered("moved");
        Doc().DoUndo();
        Evaluate();
        expectAsRendered("undone");

        Render();
        mesh_->SetMg(MatrixMove(Vector(-0.4, -0.5, 0)));
        Evaluate();
        const Strands afterRender = expectAsRendered("after a render");
        const Strands onOne = WithThreads(1, [&] {
            mesh_->SetMg(MatrixMove(Vector(0.5, -1.5, 0.2)));
            Evaluate();
            return shown();
        });
        const Strands onEight = WithThreads(8, [&] {
            mesh_->SetMg(MatrixMove(Vector(-0.4, -0.5, 0)));
            Evaluate();
            EXPECT_EQ(shown(), afterRender);
            mesh_->SetMg(MatrixMove(Vector(0.5, -1.5, 0.2)));
            Evaluate();
            return shown();
        });
        EXPECT_EQ(onOne, onEight);

        // Keyed, and the key edited at the frame that stands.
        for (const double height : {-1.0, 0.5}) {
            ASSERT_TRUE(Host::SetAnimation(
                *mesh_, DescID(ID_BASEOBJECT_REL_POSITION),
                {{BaseTime(0, Doc().GetFps()), Vector(0, 0, 0)}, {BaseTime(6, Doc().GetFps()), Vector(1, height, 0)}}));
            Evaluate();
            expectAsRendered(height < 0 ? "keyed" : "its key edited");
        }
        ASSERT_TRUE(Host::SetAnimation(*mesh_, DescID(ID_BASEOBJECT_REL_POSITION), {}));

        const std::uint32_t stamp = GetPlugHair(modifier, PlugId::OutputStrands)->GetDirty();
        Evaluate();
        EXPECT_EQ(GetPlugHair(modifier, PlugId::OutputStrands)->GetDirty(), stamp) << "nothing moved, no compute";
        Edit(modifier, c.listId, listing(nullptr));
        const std::uint32_t unlisted = GetPlugHair(modifier, PlugId::OutputStrands)->GetDirty();
        mesh_->SetMg(MatrixMove(Vector(0.3, -0.2, 0)));
        Evaluate();
        EXPECT_EQ(GetPlugHair(modifier, PlugId::OutputStrands)->GetDirty(), unlisted) << "no obstacle, no compute";
        Edit(modifier, c.listId, listing(ball));
    }

    // The last one, reopened.
    mesh_->SetMg(MatrixMove(Vector(0.7, -1, 0)));
    Evaluate();
    SaveAndLoad();
    BaseObject* mesh = FindFirstObjectByType(&Doc(), Opolygon);
    ASSERT_TRUE(mesh);
    const Strands reopened = expectAsRendered("reopened");
    mesh->SetMg(MatrixMove(Vector(-0.3, -1.8, 0)));
    Evaluate();
    EXPECT_GT(LargestGap(expectAsRendered("moved after a reopen"), reopened), 0.1f);
}

// Without a state kept from frame to frame, Push Away from Surface and Resolve Collisions give a frame's strands from
// its input and obstacles alone: a new frame where nothing moved computes nothing, and one where a keyed obstacle
// moved shows where it stands, as a render of the frame does. With a kept state, each new frame computes again.
TEST_F(Generation, ObstaclesWithoutAKeptStateComputeOnlyForAFrameWhereSomethingMoved) {
    Edit(groom_[0], FromMesh::Length, 8.0);
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    Edit(groom_[1], FromGuides::RenderCount, 400);
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 1.5);
    ball->SetMg(MatrixMove(Vector(1.5, 4, 0.5)));
    InExcludeData obstacles;
    obstacles.InsertObject(ball);
    const GeData listed(InExcludeData::TypeId, obstacles);
    using Push = PushAwayFromSurfaceModifier;
    using Resolver = ResolveCollisionsModifier;
    const struct {
        const char* name;
        int type, listId, keepsStateId;
    } cases[] = {
        {"push away", PluginId::PushAwayFromSurfaceModifier, Push::CollisionObjects, Push::PreserveState},
        {"resolve", PluginId::ResolveCollisionsModifier, Resolver::CollisionObjects, Resolver::PreserveRotations},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BaseObject* modifier = groom_.Add(c.type);
        Evaluate();
        Edit(modifier, c.listId, listed);
        const auto stamp = [&] { return GetPlugHair(modifier, PlugId::OutputStrands)->GetDirty(); };
        const auto playFrame = [&](int frame) {
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            Evaluate();
        };
        for (const bool keepsState : {false, true}) {
            SCOPED_TRACE(keepsState ? "keeping its state" : "without a kept state");
            Edit(modifier, c.keepsStateId, keepsState);
            playFrame(0);
            const std::uint32_t before = stamp();
            playFrame(1);
            EXPECT_EQ(stamp() != before, keepsState) << "a new frame where nothing moved";
        }
        Edit(modifier, c.keepsStateId, false);
        ASSERT_TRUE(Host::SetAnimation(
            *ball, DescID(ID_BASEOBJECT_REL_POSITION),
            {{BaseTime(0, Doc().GetFps()), Vector(0, 3, 0.5)}, {BaseTime(4, Doc().GetFps()), Vector(4, 5, 0.5)}}));
        std::vector<Strands> shown;
        for (const int frame : {2, 3}) {
            playFrame(frame);
            shown.push_back(GetStrandsById(GetPublishedHair(groom_.hair)));
            EXPECT_EQ(LargestGap(shown.back(), Render()), 0.0f) << "frame " << frame;
        }
        EXPECT_GT(LargestGap(shown[1], shown[0]), 0.1f) << "the obstacle moves the strands";
        ASSERT_TRUE(Host::SetAnimation(*ball, DescID(ID_BASEOBJECT_REL_POSITION), {}));
        ball->SetMg(MatrixMove(Vector(1.5, 4, 0.5)));
        modifier->Remove().reset();
        groom_.operators.resize(2);
        Evaluate();
    }
}

// A frame that a Push Away from Surface or a Resolve Collisions without a kept state does not compute again must show
// what a render of it shows, whatever moves with the clock: an obstacle by its parent's keys or by a constraint to a
// keyed object, an obstacle's keyed size, the modifier's own keyed value, or the hair that reaches it. The frames are
// played forward, then jumped back and on.
TEST_F(Generation, ObstaclesWithoutAKeptStateFollowWhatMovesWithTheClock) {
    Edit(groom_[0], FromMesh::Length, 8.0);
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    Edit(groom_[1], FromGuides::RenderCount, 400);
    using Push = PushAwayFromSurfaceModifier;
    using Resolver = ResolveCollisionsModifier;
    const auto at = [](int frame) { return BaseTime(frame, Doc().GetFps()); };
    std::vector<BaseObject*> added;
    const auto add = [&](int type, BaseObject* parent = nullptr) {
        return added.emplace_back(Doc().InsertObject(BaseObject::Alloc(type), parent));
    };
    const auto addBall = [&](BaseObject* parent = nullptr) {
        BaseObject* ball = add(Osphere, parent);
        ball->SetParameter(PRIM_SPHERE_RAD, 1.5);
        ball->SetMg(MatrixMove(Vector(1.5, 4, 0.5)));
        return ball;
    };
    const auto keyMove = [&](BaseObject* object, const Vector& from, const Vector& to) {
        ASSERT_TRUE(Host::SetAnimation(*object, DescID(ID_BASEOBJECT_REL_POSITION), {{at(0), from}, {at(4), to}}));
    };
    // Each sets up what moves and gives the obstacle to list.
    const std::pair<const char*, std::function<BaseObject*(BaseObject * modifier)>> movers[] = {
        {"the obstacle's parent keyed",
         [&](BaseObject*) {
             BaseObject* parent = add(Onull);
             keyMove(parent, Vector(-1.5, -1, 0), Vector(2.5, 1, 0));
             return addBall(parent);
         }},
        {"the obstacle constrained to a keyed null",
         [&](BaseObject*) {
             BaseObject* target = add(Onull);
             keyMove(target, Vector(0, 3, 0.5), Vector(4, 5, 0.5));
             BaseObject* ball = addBall();
             BaseTag* tag = ball->MakeTag(Tconstraint);
             tag->SetParameter(ID_CA_CONSTRAINT_TAG_PSR, true);
             tag->SetParameter(ID_CA_CONSTRAINT_TAG_TARGET, BaseLink(target));
             return ball;
         }},
        {"the obstacle's radius keyed",
         [&](BaseObject*) {
             BaseObject* ball = addBall();
             EXPECT_TRUE(Host::SetAnimation(*ball, DescID(PRIM_SPHERE_RAD), {{at(0), 0.5}, {at(4), 3.0}}));
             return ball;
         }},
        {"the modifier's own value keyed",
         [&](BaseObject* modifier) {
             const bool isPush = modifier->GetType() == PluginId::PushAwayFromSurfaceModifier;
             const int keyed = isPush ? int(Push::Distance) : int(Resolver::AngleStep);
             EXPECT_TRUE(Host::SetAnimation(*modifier, DescID(keyed),
                                            {{at(0), isPush ? 0.0 : 0.005}, {at(4), isPush ? 1.5 : 0.7}}));
             return addBall();
         }},
        {"the hair drifting by a noise before",
         [&](BaseObject*) {
             BaseObject* noise = added.emplace_back(
                 Doc().InsertObject(BaseObject::Alloc(PluginId::NoiseModifier), groom_.hair, groom_[1]));
             Evaluate();
             Edit(noise, NoiseModifier::MovementSpeed, 5.0);
             Edit(noise, NoiseModifier::MovementDirection, Vector(1, 0, 0));
             return addBall();
         }},
    };
    const struct {
        const char* name;
        int type, listId, collideWithMeshId, keepsStateId;
    } kinds[] = {
        {"push away", PluginId::PushAwayFromSurfaceModifier, Push::CollisionObjects, Push::CollideWithDistributionMesh,
         Push::PreserveState},
        {"resolve", PluginId::ResolveCollisionsModifier, Resolver::CollisionObjects,
         Resolver::CollideWithDistributionMesh, Resolver::PreserveRotations},
    };
    for (const auto& kind : kinds) {
        for (const auto& [name, setUp] : movers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + name);
            BaseObject* modifier = groom_.Add(kind.type);
            Evaluate();
            Edit(modifier, kind.keepsStateId, false);
            Edit(modifier, kind.collideWithMeshId, false);
            Doc().SetTime(at(0));
            Evaluate();
            InExcludeData obstacles;
            obstacles.InsertObject(setUp(modifier));
            Edit(modifier, kind.listId, GeData(InExcludeData::TypeId, obstacles));
            std::map<int, Strands> shown;
            for (const int frame : {1, 2, 3, 1, 3}) {
                Doc().SetTime(at(frame));
                Evaluate();
                shown[frame] = GetStrandsById(GetPublishedHair(groom_.hair));
                EXPECT_EQ(LargestGap(shown[frame], Render()), 0.0f) << "frame " << frame;
            }
            EXPECT_GT(LargestGap(shown[3], shown[1]), 0.05f) << "the strands move from frame to frame";

            Host::ResetAnimations();
            modifier->Remove().reset();
            groom_.operators.resize(2);
            for (auto object = added.rbegin(); object != added.rend(); ++object) (*object)->Remove().reset();
            added.clear();
            Doc().SetTime(at(0));
            Evaluate();
        }
    }
}

// A dynamics simulation stands in the world. At the frame where it starts, the hair moved alone while the clock stands
// (with the mesh that it follows, by an undone move) starts it again where the hair stands, as a render of the frame
// does. A script that holds the strands above a floor of the world shows it.
TEST_F(Generation, DynamicsAtItsFirstFrameMeetsTheWorldWhereTheHairStandsWhenTheHairMovesAlone) {
    const std::string script = folder_.File("floor.py");
    std::ofstream(script) << R"(
RuvoDefaultParameters = ()

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    for strand in range(simulator.GetStrandCount()):
        points = simulator.GetStrandPointsInWorldCoordinates(strand)
        held = [(p[0], max(p[1], 0.5), p[2]) for p in points[1:]]
        simulator.SetStrandPointsInWorldCoordinates(strand, 1, simulator.GetStrandPointCount(strand), held)
    return True
)";
    Edit(groom_[0], FromMesh::Length, 2.0);
    Edit(groom_[1], FromGuides::ViewportFraction, 1.0);
    Edit(groom_[1], FromGuides::RenderCount, 200);
    BaseObject* dynamics = groom_.Add(PluginId::RuvoPhysicsModifier);
    Evaluate();
    Edit(dynamics, RuvoPhysicsModifier::ScriptFile, Filename(script));
    Doc().SetTime(BaseTime(0, Doc().GetFps()));
    Evaluate();
    const auto expectAsRendered = [&](const char* when) {
        SCOPED_TRACE(when);
        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_EQ(viewport.size(), 200u);
        EXPECT_EQ(LargestGap(viewport, Render()), 0.0f);
        return viewport;
    };
    const Strands first = expectAsRendered("first");
    mesh_->SetMg(MatrixMove(Vector(0, -1, 0)));
    Evaluate();
    EXPECT_GT(LargestGap(expectAsRendered("moved down"), first), 0.5f) << "the floor holds the strands";
    mesh_->SetMg(MatrixMove(Vector(0.3, 0.7, 0)));
    Evaluate();
    expectAsRendered("moved up");
    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, mesh_);
    mesh_->SetMg(MatrixMove(Vector(0.2, -1.5, 0.3)));
    Doc().EndUndo();
    Evaluate();
    expectAsRendered("moved again");
    Doc().DoUndo();
    Evaluate();
    expectAsRendered("undone");
}

TEST_F(Generation, RememberedAndCachedRootsSurviveSavingAndNewSeeds) {
    Edit(groom_[1], FromGuides::GuideArea, 2);
    Edit(groom_[0], FromMesh::RememberRoots, true);
    Edit(groom_[1], FromGuides::CacheRootsSwitch, true);
    const auto guideRoots = GetRoots(GetGuides()), hairRoots = GetRoots(GetHair());
    EXPECT_GT(GetNodeIntegerArraySize(groom_[1], FromGuides::CachedFaces), 5 * hairRoots.first.size());
    const auto strands = GetAllStrands(*GetHair());
    for (const auto& points : strands) EXPECT_GT(points.back().y(), 10);

    SaveAndLoad();
    Edit(groom_[0], FromMesh::Seed, 9);
    Edit(groom_[1], FromGuides::Seed, 9);
    EXPECT_TRUE(GetRoots(GetGuides()) == guideRoots);
    EXPECT_TRUE(GetRoots(GetHair()) == hairRoots);
    EXPECT_TRUE(GetAllStrands(*GetHair()) == strands);

    ResizeNodeVectorArray(groom_[0], FromMesh::CachedCoordinates, 30);
    Edit(groom_[1], FromGuides::CacheRootsSwitch, false);
    SaveAndLoad();
    EXPECT_EQ(GetGuides()->GetStrandCount(), 30);
    EXPECT_EQ(GetNodeIntegerArraySize(groom_[1], FromGuides::CachedFaces), 0u);
}

TEST_F(Generation, DetachedRootsLandOnTheClosestPointsWithTheirIdsAndDirections) {
    const std::shared_ptr<Hair> before = GetGuides();
    Edit(groom_[0], FromMesh::DetachRootsSwitch, true);
    EXPECT_EQ(GetGuides()->GetStrandCount() + GetHair()->GetStrandCount(), 0);

    PolygonObject* remodelled = AddQuadStrip(1);
    for (Vector& point : remodelled->GetPointW()) point = Vector(point.z * 20 - 10, -1, 10 - point.x * 20);
    remodelled->Message(MSG_UPDATE);
    Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(remodelled));
    Edit(groom_[0], FromMesh::DetachRootsSwitch, false);

    const std::shared_ptr<Hair> after = GetGuides();
    ASSERT_EQ(after->GetStrandIds(), before->GetStrandIds());
    EXPECT_EQ(GetNodeFloatArraySize(groom_[0], FromMesh::CachedRotations), 40u);
    for (int guide = 0; guide < 40; ++guide) {
        const Geometry::Xform3f was = before->ReadStrandToObjectTransforms()[guide],
                                is = after->ReadStrandToObjectTransforms()[guide];
        EXPECT_LT(Distance(is.translation(), was.translation() - Vector3f(0, 1, 0)), 1e-4f);
        EXPECT_LT(Distance(is.column(1), was.column(1)), 1e-3f);
    }
}

TEST_F(Generation, DetachedRootsComeBackWhereTheyWereOnMeshesOfAnySize) {
    for (const double radius : {0.05, 0.5, 50.0}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        PolygonObject* sphere = Doc().InsertObject(Host::MakeSphere(radius, 24));
        Edit(groom_[0], FromMesh::DistributionMesh, BaseLink(sphere));
        const std::shared_ptr<Hair> before = GetGuides();
        Edit(groom_[0], FromMesh::DetachRootsSwitch, true);
        Edit(groom_[0], FromMesh::DetachRootsSwitch, false);
        const std::shared_ptr<Hair> after = GetGuides();
        ASSERT_EQ(after->GetStrandIds(), before->GetStrandIds());
        for (int guide = 0; guide < 40; ++guide) {
            const Geometry::Xform3f was = before->ReadStrandToObjectTransforms()[guide],
                                    is = after->ReadStrandToObjectTransforms()[guide];
            EXPECT_LT(Distance(is.translation(), was.translation()), 1e-5f * 2 * radius) << guide;
            EXPECT_LT(Distance(is.column(2), was.column(2)), 1e-3f) << guide;
        }
    }
}

TEST_F(Generation, APartingKeepsGuidesApartUntilItIsDeleted) {
    const auto countCrossings = [&] {
        const std::shared_ptr<Hair> guides = GetGuides(), hair = GetHair();
        const StrandPoints guidePoints = GetAllStrands(*guides), points = GetAllStrands(*hair);
        int count = 0;
        for (int strand = 0; strand < hair->GetStrandCount(); ++strand) {
            const auto isRight = [&](const auto& guide) {
                return guidePoints[Quorvel::Plumara::FindStrandByKey(*guides, guide.guideIndex)][0].x() > 2;
            };
            const auto list = hair->ReadGuideLists()[strand];
            count += std::ranges::any_of(list, isRight) && !std::ranges::all_of(list, isRight);
        }
        return count;
    };
    EXPECT_GT(countCrossings(), 10);

    auto& modifier = *groom_[1]->GetNodeData<FromGuides>();
    EXPECT_EQ(modifier.SurfaceToolAddComponent(&Doc(), {}, {}, 0), 0);  // Never placed.
    EXPECT_EQ(modifier.SurfaceToolAddComponent(&Doc(), {}, {}, 0), 1);
    ASSERT_TRUE(modifier.SurfaceToolUpdateComponent(&Doc(), 1, {2, 0, 0.5}, {2, 0, 2.5}, 0));
    Doc().SetActiveObject(groom_[1]);
    Evaluate();
    EXPECT_EQ(countCrossings(), 0);

    BaseDraw& view = Host::GetViewport();
    view.LookAt({2, 10, 0}, {2, 0, 0.5});
    const Vector minusEnd = view.WS({2, 0, -1.5});
    ASSERT_EQ(modifier.DetectHandle(groom_[1], &view, int(minusEnd.x), int(minusEnd.y), {}), 5);
    ASSERT_TRUE(modifier.MoveHandle(groom_[1], nullptr, view.WS({2, 0, -2.5}), 5, {}, &view));
    EXPECT_NEAR(ReadVectors(groom_[1], FromGuides::PartingHalves)[1].length(), 3, 0.02);

    Press(groom_[1], FromGuides::DeletePartingButton);
    EXPECT_EQ(GetNodeInt32(groom_[1], FromGuides::SelectedParting), 0);
    EXPECT_GT(countCrossings(), 10);
}

TEST_F(Generation, PartingsAreDrawnAsFencesWithEndHandlesOnTheSelectedOne) {
    auto& modifier = *groom_[1]->GetNodeData<FromGuides>();
    for (int i = 0; i < 3; ++i) modifier.SurfaceToolAddComponent(&Doc(), {}, {}, 0);
    modifier.SurfaceToolUpdateComponent(&Doc(), 1, {1, 0, 0.5}, {1, 0, 1.5}, 0);
    modifier.SurfaceToolUpdateComponent(&Doc(), 2, {3, 0, 0.5}, {3, 0, 2.5}, 0);
    Doc().SetActiveObject(groom_[1]);
    Evaluate();

    const auto draw = [&](Host::DrawCall::Kind kind) {
        Host::DrawDocument(Host::GetViewport());
        std::vector<Vector> points;
        for (const Host::DrawCall& call : Host::GetViewport().GetDrawCalls())
            if (call.kind == kind && call.object.ForceGetLink() == groom_[1])
                for (const GlVertex& vertex : *call.vertices) points.push_back(Vector(vertex.position));
        return points;
    };
    const auto at = [](double x, double y, double z) {
        return Truly([=](const Vector& point) { return std::hypot(point.x - x, point.y - y, point.z - z) < 1e-3; });
    };
    using enum Host::DrawCall::Kind;
    EXPECT_THAT(draw(Handle), ElementsAre(at(1, 0, 0.5), at(3, 0, 0.5), at(3, 0, 2.5), at(3, 0, -1.5)));
    EXPECT_THAT(draw(Lines), AllOf(SizeIs(20), Contains(at(1, 50, 1.5)), Contains(at(3, 50, -1.5))));

    Edit(groom_[1], FromGuides::AutomaticPartings, true);
    EXPECT_THAT(draw(Handle), IsEmpty());
    EXPECT_THAT(draw(Lines), IsEmpty());
}

TEST_F(Generation, StoredFacesAndGuidesThatDoNotExistAreNeverRead) {
    auto& modifier = *groom_[1]->GetNodeData<FromGuides>();
    modifier.SurfaceToolAddComponent(&Doc(), {}, {}, 0);
    modifier.SurfaceToolUpdateComponent(&Doc(), 0, {3, 0, 0.5}, {3, 0, 2.5}, 0);
    Edit(groom_[0], FromMesh::RememberRoots, true);
    Edit(groom_[1], FromGuides::CacheRootsSwitch, true);

    const std::pair<BaseObject*, int> arrays[] = {{groom_[0], FromMesh::CachedFaces},
                                                  {groom_[1], FromGuides::CachedFaces},
                                                  {groom_[1], FromGuides::CachedGuideIndices},
                                                  {groom_[1], FromGuides::PartingFaces}};
    for (const auto& [op, id] : arrays) {
        std::vector<int> values = ReadIntegers(op, id);
        for (size_t i = 0; i < values.size(); i += 7) values[i] = i % 2 ? -2'000'000'000 : 2'000'000'000;
        SetNodeIntegerArray(op, id, values);
    }
    SaveAndLoad();

    for (const auto& hair : {GetGuides(), GetHair()}) {
        EXPECT_GT(hair->GetStrandCount(), 30);
        for (const auto& points : GetAllStrands(*hair)) ASSERT_LT(points.back().length(), 100);
    }
}

TEST_F(Generation, ALoadedPartingCountGrowsTheArraysToItUnlessItIsDamaged) {
    auto& modifier = *groom_[1]->GetNodeData<FromGuides>();
    modifier.SurfaceToolAddComponent(&Doc(), {}, {}, 0);
    modifier.SurfaceToolUpdateComponent(&Doc(), 0, {3, 0, 0.5}, {3, 0, 2.5}, 0);
    const auto sizes = [&] {
        return std::vector{GetNodeIntegerArraySize(groom_[1], FromGuides::PartingFaces),
                           GetNodeArraySize(groom_[1], VectorArrayData::TypeId, FromGuides::PartingCenters),
                           GetNodeArraySize(groom_[1], VectorArrayData::TypeId, FromGuides::PartingHalves)};
    };
    // A count above the arrays adds unplaced partings; one that no artist could draw is taken for the arrays'.
    const std::tuple<int, int, unsigned> cases[] = {{1, 1, 1}, {2'000'000'000, 1, 1}, {-5, 1, 1}, {3, 3, 3}};
    for (const auto& [stored, count, size] : cases) {
        SCOPED_TRACE(stored);
        SetNodeInt32(groom_[1], FromGuides::PartingCount, stored);
        SaveAndLoad();
        EXPECT_EQ(GetNodeInt32(groom_[1], FromGuides::PartingCount), count);
        EXPECT_THAT(sizes(), testing::Each(testing::Ge(size)));
        EXPECT_EQ(TakeConsole().empty(), stored == count);
    }
    EXPECT_THAT(ReadIntegers(groom_[1], FromGuides::PartingFaces), testing::ElementsAre(testing::Ge(0), -1, -1));
}

TEST_F(Generation, ParametersAreEnabledByWhatTheyDependOn) {
    const struct {
        int op, parameter, control;
        GeData enabling, disabling;
    } cases[] = {
        {0, FromMesh::Count, FromMesh::Distribution, 2, 4},
        {0, FromMesh::CutMeshToSelection, FromMesh::UseSelection, true, false},
        {1, FromGuides::UniformJitter, FromGuides::Distribution, 0, 2},
        {1, FromGuides::ViewportFraction, FromGuides::UseRenderCount, false, true},
        {1, FromGuides::KeepSegmentLengths, FromGuides::Interpolation, 0, 2},
        {1, FromGuides::Triangulation, FromGuides::GuideArea, 1, 2},
        {1, FromGuides::CircleRadius, FromGuides::CircleThroughNearest, false, true},
        // The distance holds in a circle whether or not proximity is on: off, the area alone enables it.
        {1, FromGuides::GuideProximityDistance, FromGuides::GuideArea, 2, 0},
        {1, FromGuides::GuideProximityDistance, FromGuides::UseGuideProximity, true, false},
        {1, FromGuides::PartingCosine, FromGuides::AutomaticPartings, true, false},
        {1, FromGuides::PartingTipDistance, FromGuides::AutomaticPartings, true, false},
        // Automatic partings grey the hand-drawn partings, the parting map and its channel, which still apply.
        {1, FromGuides::PartingMap, FromGuides::AutomaticPartings, false, true},
        {1, FromGuides::PartingChannel, FromGuides::AutomaticPartings, false, true},
        {1, FromGuides::PartingToolButton, FromGuides::AutomaticPartings, false, true},
        {1, FromGuides::MoveToolButton, FromGuides::AutomaticPartings, false, true},
    };
    for (const auto& [op, parameter, control, enabling, disabling] : cases) {
        for (const bool isEnabled : {true, false}) {
            Edit(groom_[op], control, isEnabled ? enabling : disabling);
            EXPECT_EQ(groom_[op]->GetNodeData<PlModifier>()->GetDEnabling(groom_[op], parameter, {}, {}, nullptr),
                      isEnabled)
                << parameter;
        }
    }
}

class Grooms : public PluginTest {
protected:
    Filename WriteGroom(const std::string& name, const std::string& stack) const {
        WriteFile(folder_.File(name + ".plgroom"),
                  "<Groom name='" + name + "'><Thumbnail>iVBORw0K</Thumbnail><Stack>" + stack + "</Stack></Groom>");
        return folder_.File(name + ".plgroom");
    }
};

TEST_F(Grooms, ThePickerOffersWhatSuitsAndCreatesItAsOneUndoStep) {
    WriteGroom("Any",
               "<Sphere optional='true'/><GuidesFromMesh count='20' length='8' rememberRoots='1'/><HairFromGuides/>");
    WriteGroom("Fixed", "<Sphere/>");
    WriteGroom("Broken", "<Sphere");
    PolygonObject* mesh = AddQuadStrip();
    mesh->SetRelScale(Vector(2));
    Doc().SetActiveObject(mesh);

    CallCommand(PluginId::SelectGroomDialogCommand);
    GeDialog& picker = *Host::FindDialog("Select Groom");
    TakeConsole();
    Host::EnterValue(picker, SelectGroomDialog::Directory, String(folder_.Path()));
    Host::Click(picker, SelectGroomDialog::Create);
    EXPECT_EQ(Host::TakePrompts().at(0).text, "No groom selected");
    for (const char* name : {"Fixed", "Broken"}) EXPECT_FALSE(Host::Click(picker, Host::FindButton(picker, name)));
    // The groom that cannot be read is named once, with its file, however often the picker looks at it again.
    EXPECT_THAT(TakeConsole(), ElementsAre("The groom " + folder_.File("Broken.plgroom") +
                                           " cannot be read: it is not well-formed XML: Error parsing start element "
                                           "tag at byte 67"));

    Host::EnterValue(picker, SelectGroomDialog::Scale, 3.0);
    Host::EnterValue(picker, SelectGroomDialog::Detail, 2.0);
    ASSERT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, "Any")));
    Evaluate();
    BaseObject* hair = Doc().GetActiveObject();
    ASSERT_EQ(hair->GetName(), "Any");
    EXPECT_EQ(GetNodeFloat(hair->GetDown(), FromMesh::Length), 12);
    EXPECT_EQ(GetPlugHair(hair->GetDown(), PlugId::OutputGuides)->GetVertexCount(), 20 * 20);
    EXPECT_GT(GetPublishedHair(hair)->GetStrandCount(), 100);

    EXPECT_TRUE(CallCommand(PluginId::SdkExampleCommand, 1));
    EXPECT_THAT(TakeConsole(),
                IsSupersetOf({"Created Spline: Any as Spline", "Distribution mesh has 1 polys, 2 triangles"}));
    Doc().DoUndo();
    Doc().DoUndo();
    EXPECT_TRUE(Doc().GetFirstObject() == mesh && !mesh->GetNext());
}

// A name that holds a character which shows nothing, or turns the direction of the text, reads as another: a groom
// whose file or own name holds one is refused as Generate Groom refuses it, and the picker says why once.
TEST_F(Grooms, AGroomWhoseNameHidesWhatItReadsAsIsRefused) {
    const std::string stack = "<Sphere optional='true'/><GuidesFromMesh count='4'/>";
    const struct {
        std::string file, name, why;
    } cases[] = {
        {"Fur\u200b", "Fur", "its file's name cannot hold a character that shows nothing"},
        {"Long\u2060Hair", "Long Hair", "its file's name cannot hold a character that shows nothing"},
        {"Fur\u202egnp.", "Fur", "its file's name cannot hold a character that turns the direction of the text"},
        {"\u200b", "Fur", "its file's name is blank"},
        {"Fur\u0007", "Fur", "its file's name cannot hold a control character"},
        {"Fur", "Fur\u200d", "its name cannot hold a character that shows nothing"},
        {"Fur", "Fur\u2066", "its name cannot hold a character that turns the direction of the text"},
        {"Fur", "F&#9;ur", "its name cannot hold a control character"},
    };
    CallCommand(PluginId::SelectGroomDialogCommand);
    GeDialog& picker = *Host::FindDialog("Select Groom");
    const std::string elsewhere = folder_.File("elsewhere");
    std::filesystem::create_directory(elsewhere);
    for (const auto& [file, name, why] : cases) {
        SCOPED_TRACE(file + " " + name);
        const Filename path = folder_.File(file + ".plgroom");
        WriteFile(path.Utf8(), "<Groom name='" + name + "'><Stack>" + stack + "</Stack></Groom>");
        const std::string line = "The groom " + path.Utf8() + " cannot be read: " + why;
        // The picker shows it disabled and says why once, however often it looks.
        TakeConsole();
        for (const std::string& directory : {folder_.Path(), elsewhere, folder_.Path()})
            Host::EnterValue(picker, SelectGroomDialog::Directory, String(directory));
        EXPECT_FALSE(Host::Click(picker, Host::FindButton(picker, String(file))));
        EXPECT_THAT(TakeConsole(), ElementsAre(line));
        EXPECT_FALSE(CreateGroom(path, &Doc(), {}, 1, 1));
        EXPECT_THAT(TakeConsole(), ElementsAre(line));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr);
        std::filesystem::remove(path.Utf8());
    }
    // Spaces inside a name, of any script, are a name's own.
    const Filename spaced = WriteGroom("Long\u3000Hair", stack);
    EXPECT_TRUE(CreateGroom(spaced, &Doc(), {}, 1, 1));
    EXPECT_EQ(Doc().GetActiveObject()->GetName(), "Long\u3000Hair");
    // So are a non-joiner that spells a word, and a joiner that binds an emoji, in its file's and its own name.
    for (const char* name : {"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", "\U0001f468\u200d\U0001f469"}) {
        const Filename joined = WriteGroom(name, stack);
        EXPECT_TRUE(CreateGroom(joined, &Doc(), {}, 1, 1)) << name;
        EXPECT_EQ(Doc().GetActiveObject()->GetName(), name);
    }
    // A groom from elsewhere may have no name of its own.
    WriteFile(folder_.File("Nameless.plgroom"), "<Groom><Stack>" + stack + "</Stack></Groom>");
    EXPECT_TRUE(CreateGroom(folder_.File("Nameless.plgroom"), &Doc(), {}, 1, 1));
}

TEST_F(Grooms, AFailureIsReportedAndLeavesNothingThatCannotBeUndone) {
    for (const char* stack : {"", "<Sphere", "<PolygonMesh/>", "<GuidesFromMesh/>"}) {
        EXPECT_FALSE(CreateGroom(WriteGroom("Bad", stack), &Doc(), {}, 1, 1)) << stack;
        EXPECT_EQ(Doc().GetFirstObject(), nullptr);
    }
    const Filename path = WriteGroom("Bad", "<Sphere/><GuidesFromMesh distribution='Nowhere'/>");
    EXPECT_EQ(LoadThumbnail(path), nullptr);
    EXPECT_FALSE(CreateGroom(path, &Doc(), {}, 1, 1));
    Doc().DoUndo();
    EXPECT_EQ(Doc().GetFirstObject(), nullptr);
}

TEST_F(Grooms, TheSphereIgnoresTheScaleAndOperatorsThatTheHostLacksAreSkipped) {
    ASSERT_TRUE(
        CreateGroom(WriteGroom("Ball", "<Sphere radius='20'/><RenderSettings/><GuidesFromMesh/>"), &Doc(), {}, 3, 1));
    EXPECT_THAT(TakeConsole(), Contains(HasSubstr("Operator 12 not implemented")));
    BaseObject* hair = Doc().GetActiveObject();
    EXPECT_EQ(hair->GetDown()->GetType(), PluginId::GuidesFromMeshModifier);
    EXPECT_EQ(GetNodeFloat(hair->GetNext(), PRIM_SPHERE_RAD), 20);
}

// A sphere's values are held within the limits of its parameters, as typed ones are; a text that is no finite number
// fails the groom with a line that names the file and the parameter.
TEST_F(Grooms, TheSphereTakesItsRadiusAndSegmentsWithinTheirLimits) {
    const struct {
        const char* sphere;
        double radius;
        int segments;
        std::vector<const char*> console;
    } cases[] = {
        {"<Sphere/>", 50, 48, {}},
        {"<Sphere radius='20' segments='64'/>", 20, 64, {}},
        {"<Sphere radius='-3' segments='5000'/>",
         0,
         1000,
         {"radius of Sphere beyond its range: it takes 0", "segments of Sphere beyond its range: it takes 1000"}},
        {"<Sphere segments='2'/>", 50, 4, {"segments of Sphere beyond its range: it takes 4"}},
        // A radius that a float holds but no sphere that strands grow on.
        {"<Sphere radius='1e38'/>", 1000000, 48, {"radius of Sphere beyond its range: it takes 1000000"}},
    };
    for (const auto& [sphere, radius, segments, console] : cases) {
        SCOPED_TRACE(sphere);
        TakeConsole();
        const Filename path = WriteGroom("Ball", sphere + std::string("<GuidesFromMesh/>"));
        ASSERT_TRUE(CreateGroom(path, &Doc(), {}, 2, 1));
        const BaseObject* made = Doc().GetActiveObject()->GetNext();
        EXPECT_EQ(GetNodeFloat(made, PRIM_SPHERE_RAD), radius);
        EXPECT_EQ(GetNodeInt32(made, PRIM_SPHERE_SUB), segments);
        std::vector<std::string> expected;
        for (const char* line : console) expected.push_back("The groom " + path.Utf8() + " sets " + line);
        EXPECT_EQ(TakeConsole(), expected);
    }
    const std::pair<const char*, const char*> broken[] = {{"<Sphere segments='many'/>", "segments"},
                                                          {"<Sphere radius='inf'/>", "radius"},
                                                          {"<Sphere radius='nan'/>", "radius"}};
    for (const auto& [sphere, parameter] : broken) {
        SCOPED_TRACE(sphere);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        const Filename path = WriteGroom("Broken", sphere + std::string("<GuidesFromMesh/>"));
        EXPECT_FALSE(CreateGroom(path, &Doc(), {}, 1, 1));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr);
        EXPECT_THAT(TakeConsole(),
                    ElementsAre(AllOf(HasSubstr(path.Utf8()), HasSubstr(std::string(parameter) + " of Sphere"))));
    }
}

TEST_F(Grooms, ACurvesBaseBecomesASplineWithASegmentForEachCurve) {
    const Filename path = WriteGroom("Curves",
                                     "<Curves><Splines><Spline>0 0 0 0 0 0 0 0 0 1 2 3 4 5 6 7 8 9</Spline>"
                                     "<Spline>0 0 0 1 1 1 0 0 0</Spline></Splines></Curves>");
    ASSERT_TRUE(CreateGroom(path, &Doc(), {}, 3, 1));
    auto& spline = dynamic_cast<SplineObject&>(*Doc().GetActiveObject()->GetNext());
    EXPECT_EQ(spline.GetSegmentW().size(), 2u);
    EXPECT_THAT(std::vector(spline.GetPointW().begin(), spline.GetPointW().end()),
                ElementsAre(Vector(), Vector(4, 5, 6), Vector(1)));
}

TEST_F(Grooms, AThumbnailIsDecoded) {
    WriteFile(folder_.File("Pictured.plgroom"),
              "<Groom><Thumbnail>"
              "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAD0lEQVR4nGP4z8DwHwg5ARACAwd7Gg1zAAAAAElFTkSuQmCC"
              "</Thumbnail></Groom>");
    const auto bitmap = LoadThumbnail(folder_.File("Pictured.plgroom"));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(std::pair(bitmap->GetBw(), bitmap->GetBh()), std::pair(2, 1));
}

TEST_F(Grooms, AClumpThatBringsNoClumpsMakesThemFromTheStrandsItMeets) {
    const std::string stack = "<Sphere/><GuidesFromMesh count='30' length='8'/><HairFromGuides renderCount='3000'/>";
    const std::string storedClump =
        "clumpFaceIndices='0' clumpBarycentricCoordinates='0.2 0.3 0.5' "
        "rootFaceIndices='0' rootBarycentricCoordinates='0.2 0.3 0.5' "
        "rootClosestClumpIndices='0'";
    // Clumps from guides give one clump for each guide that leads some strand; stored clumps stay as they are.
    const std::pair<std::string, int> cases[] = {
        {"<Clump amount='1' clumpCreateMethod='2'/>", 30},
        {"<Clump amount='1' clumpCreateMethod='2' " + storedClump + "/>", 1},
    };
    for (const auto& [clump, clumpCount] : cases) {
        SCOPED_TRACE(clump);
        ASSERT_TRUE(CreateGroom(WriteGroom("Clumped", stack + clump), &Doc(), {}, 1, 1));
        // A copy made before the first evaluation, as a render's is, clumps as the original does.
        BaseObject* copy = Doc().InsertObject(Doc().GetActiveObject()->GetClone());
        Evaluate();
        EXPECT_EQ(static_cast<ClumpModifier*>(PlModifier::FromObject(copy->GetDownLast()))->GetClumpCount(),
                  clumpCount);
        const std::unique_ptr<BaseObject> removed = copy->Remove();
        BaseObject* modifier = Doc().GetActiveObject()->GetDownLast();
        const auto& clumps = *static_cast<ClumpModifier*>(PlModifier::FromObject(modifier));
        EXPECT_EQ(clumps.GetClumpCount(), clumpCount);
        // The clumps are kept in the node, so that the scene brings them back.
        GeData holder;
        std::vector<int> faces;
        if (const IntegerArrayData* array = GetNodeIntegerArray(modifier, ClumpModifier::ClumpFaceIndices, holder))
            array->GetVectorOfInt(faces);
        EXPECT_EQ(std::ssize(faces), clumpCount);
        Evaluate();
        EXPECT_EQ(clumps.GetClumpCount(), clumpCount);
        Doc().DoUndo();
    }
}

// A groom's clump that brings no clumps makes them of the strands it meets: of all those that a render grows, whatever
// share of them the viewport shows, so that the render is that of a groom picked with every strand in sight.
TEST_F(Grooms, AClumpedGroomPickedBehindAViewportShareRendersAsOnePickedWithEveryStrand) {
    for (const std::string name : {"Curly", "WetFur"}) {
        SCOPED_TRACE(name);
        std::map<unsigned, std::vector<Vector3f>> whole;
        for (const double share : {1.0, 0.1}) {
            SCOPED_TRACE(share);
            ASSERT_TRUE(CreateGroom(Filename(SourcePath("res/grooms") + "/" + name + ".plgroom"), &Doc(), {}, 1, 1));
            BaseObject* fromGuides = FindFirstObjectByType(&Doc(), PluginId::HairFromGuidesModifier);
            ASSERT_TRUE(fromGuides);
            SetNodeInt32(fromGuides, FromGuides::RenderCount, 4000);
            SetNodeFloat(fromGuides, FromGuides::ViewportFraction, share);
            Evaluate();
            std::map<unsigned, std::vector<Vector3f>> rendered;
            ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                rendered = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
                return true;
            }));
            Doc().DoUndo();
            if (share == 1.0) {
                whole = rendered;
                ASSERT_NEAR(whole.size(), 4000, 1);
                continue;
            }
            ASSERT_EQ(rendered.size(), whole.size());
            int differing = 0;
            for (const auto& [id, points] : rendered) differing += points != whole.at(id);
            EXPECT_EQ(differing, 0) << "of " << whole.size() << " strands";
        }
    }
}

// A groom's clump asks the main thread for its clumps once. The answer went to the active document only, so a request
// that met another document was lost, and the clump stayed without clumps when its own document came back.
TEST_F(Grooms, AClumpWhoseClumpsWereAskedForInAnotherDocumentMakesThemWhenItsDocumentComesBack) {
    const std::string stack =
        "<Sphere/><GuidesFromMesh count='30' length='8'/><HairFromGuides renderCount='3000'/>"
        "<Clump amount='1' clumpCreateMethod='2'/>";
    ASSERT_TRUE(CreateGroom(WriteGroom("Clumped", stack), &Doc(), {}, 1, 1));
    BaseDocument* const doc = &Doc();
    BaseObject* modifier = doc->GetActiveObject()->GetDownLast();
    const auto& clumps = *static_cast<ClumpModifier*>(PlModifier::FromObject(modifier));
    // Evaluated without running events, and those run while no document is active.
    ASSERT_TRUE(doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS::NONE));
    SetActiveDocument(nullptr);
    Evaluate();
    SetActiveDocument(doc);
    Edit(modifier, DescID(ClumpModifier::Amount), 0.9);
    EXPECT_EQ(clumps.GetClumpCount(), 30);
}

// A scene saved before the main thread has made a groom's clumps keeps no clumps, and brings back none.
TEST_F(Grooms, AClumpedGroomSavedBeforeItsClumpsAreMadeBringsThemBack) {
    const std::string stack =
        "<Sphere/><GuidesFromMesh count='30' length='8'/><HairFromGuides renderCount='3000'/>"
        "<Clump amount='1' clumpCreateMethod='2'/>";
    ASSERT_TRUE(CreateGroom(WriteGroom("Clumped", stack), &Doc(), {}, 1, 1));
    ASSERT_TRUE(Doc().ExecutePasses(nullptr, true, true, true, BUILDFLAGS::NONE));
    SaveAndReload();
    Evaluate();
    BaseObject* modifier = FindFirstObjectByType(&Doc(), PluginId::ClumpModifier);
    ASSERT_TRUE(modifier);
    EXPECT_EQ(static_cast<ClumpModifier*>(PlModifier::FromObject(modifier))->GetClumpCount(), 30);
}

// The grooms that ship: the picker shows each with its own picture, and each grows hair on its sphere.
TEST_F(Grooms, EveryShippedGroomIsPicturedAndGrowsOnItsSphere) {
    const std::string folder = SourcePath("res/grooms");
    const std::set<std::string> names = {"Curly", "Feathers", "Fur", "LongHair", "WetFur"};
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().stem().string());
    EXPECT_EQ(files, names);

    CallCommand(PluginId::SelectGroomDialogCommand);
    GeDialog& picker = *Host::FindDialog("Select Groom");
    Host::EnterValue(picker, SelectGroomDialog::Directory, String(folder));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Host::Gadget* gadget = picker.FindGadget(Host::FindButton(picker, String(name)));
        ASSERT_TRUE(gadget && gadget->isEnabled);
        const auto* button = dynamic_cast<const BitmapButtonCustomGui*>(gadget->customGui.get());
        ASSERT_TRUE(button);
        EXPECT_EQ(std::pair(button->GetImage().GetBw(), button->GetImage().GetBh()), std::pair(128, 128));

        const Filename path(folder + "/" + name + ".plgroom");
        ASSERT_TRUE(CreateGroom(path, &Doc(), {}, 1, 1));
        Evaluate();
        BaseObject* hair = Doc().GetActiveObject();
        EXPECT_EQ(hair->GetName(), String(name));
        EXPECT_EQ(GetNodeFloat(hair->GetNext(), PRIM_SPHERE_RAD), 50);
        const auto published = GetPublishedHair(hair);
        ASSERT_TRUE(published);
        EXPECT_GT(published->GetStrandCount(), 5000);
        Doc().DoUndo();
    }
}

// Every parameter that a groom scales has a place in its modifier, or the groom could not be made at a scale.
TEST_F(Grooms, EveryOperatorIsMadeFromAGroomAtAnyScale) {
    const auto& library = Quorvel::Plugins::Plumara::OperatorDefinitionLibraryInstance();
    for (const auto& [type, pluginId] : GetOperatorTypeIdMap()) {
        const Core::OperatorDefinition* definition = library.GetDefinition(static_cast<Core::OperatorTypeId>(type));
        if (!definition || pluginId <= 0) continue;
        SCOPED_TRACE(definition->GetName());
        const Testing::AssertionCounter assertions;
        const Filename path = WriteGroom("Scaled", std::string("<Sphere/><") + definition->GetName() + "/>");
        ASSERT_TRUE(CreateGroom(path, &Doc(), {}, 0.5, 1));
        EXPECT_EQ(assertions.Count(), 0) << assertions.LastExpression();
        BaseObject* node = Doc().GetActiveObject()->GetDown();
        ASSERT_EQ(node->GetType(), pluginId);
        // Recorded back at the inverse scale, every parameter with units is at its default again: the node kept it.
        Core::OperatorTemplate recorded;
        recorded.type = definition->type;
        const Testing::LogCapture log;
        ASSERT_TRUE(recorded.GetParameterValues(PlModifier::FromObject(node)->GetParameterContainer(), library, 2));
        for (const auto& [name, text] : recorded.parameterValues)
            EXPECT_EQ(definition->GetDefinition(name.c_str())->units, Core::ParameterUnits::None) << name;
        EXPECT_FALSE(log.Contains("is not exported for grooms"));
        Doc().DoUndo();
    }
}

// What the panel shows as a length, the groom's scale reaches: every parameter that an operator takes from a length of
// its node is a length to the engine, or a groom picked at a scale leaves it at its own size.
TEST_F(Grooms, EveryLengthOfAnOperatorsPanelIsALengthThatAGroomScales) {
    const auto& library = Quorvel::Plugins::Plumara::OperatorDefinitionLibraryInstance();
    for (const auto& [type, pluginId] : GetOperatorTypeIdMap()) {
        const Core::OperatorDefinition* definition = library.GetDefinition(static_cast<Core::OperatorTypeId>(type));
        if (!definition || pluginId <= 0) continue;
        SCOPED_TRACE(definition->GetName());
        ASSERT_TRUE(CreateGroom(WriteGroom("Lengths", std::string("<Sphere/><") + definition->GetName() + "/>"), &Doc(),
                                {}, 1, 1));
        BaseObject* node = Doc().GetActiveObject()->GetDown();
        const PlModifier* modifier = PlModifier::FromObject(node);
        ASSERT_TRUE(modifier);
        Description description;
        ASSERT_TRUE(node->GetDescription(&description));
        for (int index = 0; index < std::ssize(definition->GetParameters()); ++index) {
            const int id = modifier->GetNodeParamId(index);
            const DescriptionEntry* entry = id > 0 ? description.Find(DescID(id)) : nullptr;
            if (!entry || entry->settings.GetInt32(DESC_UNIT) != DESC_UNIT_METER) continue;
            EXPECT_EQ(definition->GetParameter(index).units, Core::ParameterUnits::Distance)
                << definition->GetParameter(index).name;
        }
        Doc().DoUndo();
    }
}

// A groom grown at a scale on a mesh of that size is the groom at its own size, scaled: every length of every
// operator follows the scale, and nothing else does. Strands are matched by their ids, which come from the same
// random streams at any scale.
/// The grooms that ship, one case each, so that they grow side by side.

TEST_F(Grooms, ShipsTheGroomsThatAreGrownAtEveryScale) {
    std::set<std::string> shipped;
    for (const auto& file : std::filesystem::directory_iterator(SourcePath("res/grooms")))
        shipped.insert(file.path().stem().string());
    EXPECT_EQ(shipped, std::set<std::string>(std::begin(ShippedGrooms), std::end(ShippedGrooms)));
}

class ShippedGroom : public Grooms, public testing::WithParamInterface<const char*> {};

TEST_P(ShippedGroom, GrowsAlikeAtAnyScale) {
    using Strands = std::map<Quorvel::Plumara::StrandId, std::vector<Vector3f>>;
    const auto grow = [&](const std::filesystem::path& path, double scale) {
        std::unique_ptr<PolygonObject> sphere = Host::MakeSphere(50, 24);
        for (Vector& point : sphere->GetPointW()) point *= scale;
        sphere->Message(MSG_UPDATE);
        BaseObject* mesh = Doc().InsertObject(std::move(sphere));
        EXPECT_TRUE(CreateGroom(Filename(path.string()), &Doc(), {mesh}, scale, 1));
        Evaluate();
        Strands strands;
        if (const auto published = GetPublishedHair(Doc().GetActiveObject())) {
            const StrandPoints points = GetAllStrands(*published);
            const std::vector<Quorvel::Plumara::StrandId> ids = published->GetStrandIds();
            for (std::size_t strand = 0; strand < points.size(); ++strand) strands[ids.at(strand)] = points[strand];
        }
        Doc().DoUndo();
        const std::unique_ptr<BaseObject> removed = mesh->Remove();
        return strands;
    };
    // The strands that are missing at the scale, and those that have other points or stray from the scaled ones by more
    // than `tolerance` of the groom's size.
    struct Strays {
        int missing = 0, moved = 0;
    };
    const auto countStrays = [](const Strands& whole, const Strands& scaled, float scale, float tolerance) {
        Geometry::Box3f bounds;
        for (const auto& [id, points] : whole)
            for (const Vector3f& point : points) bounds += point;
        const float reach = tolerance * scale * bounds.dim().length();
        Strays strays;
        for (const auto& [id, points] : whole) {
            const auto found = scaled.find(id);
            if (found == scaled.end()) {
                ++strays.missing;
                continue;
            }
            bool isStray = found->second.size() != points.size();
            for (std::size_t point = 0; !isStray && point < points.size(); ++point)
                isStray = !(Distance(found->second[point], points[point] * scale) <= reach);
            strays.moved += isStray;
        }
        return strays;
    };

    std::filesystem::path file = SourcePath(std::string("res/grooms/") + GetParam() + ".plgroom");
#if defined(PLUMARA_ADDRESS_SANITIZER)
    // Under the sanitizers the same paths grow a tenth of the render hair and of the side strands.
    file = WriteLeanGroom(file, folder_.Path());
    constexpr std::size_t LeastStrandCount = 500;
#else
    constexpr std::size_t LeastStrandCount = 5000;
#endif
    const Strands whole = grow(file, 1);
    ASSERT_GT(whole.size(), LeastStrandCount);

    // By a power of two every product and every sum scales exactly: smaller or larger, the groom is the same
    // numbers scaled, to the last bit.
    for (const float scale : {1.0f / 128, 64.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const Strands scaled = grow(file, scale);
        EXPECT_EQ(scaled.size(), whole.size());
        const Strays strays = countStrays(whole, scaled, scale, 0);
        EXPECT_EQ(strays.missing + strays.moved, 0);
    }

    // By other factors the mesh's points round otherwise, by a part in ten million. No face's running share of
    // the area lies that near a whole number, so every face gets the same whole candidate roots and every guide
    // grows alike; the render hair's candidates, a million of them, are shared out and thinned by their crowding
    // from the host's points in double, so the same ones are kept. Every strand grows at both scales and matches
    // to within 1e-4 of the groom's size.
    for (const double scale : {0.01, 0.37, 7.3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const Strands scaled = grow(file, scale);
        EXPECT_EQ(scaled.size(), whole.size());
        const Strays strays = countStrays(whole, scaled, static_cast<float>(scale), 1e-4f);
        EXPECT_EQ(strays.missing, 0) << "of " << whole.size();
        EXPECT_EQ(strays.moved, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Grooms, ShippedGroom, testing::ValuesIn(ShippedGrooms),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(Grooms, TheAddOperatorMenuListsEveryOperatorAndAddsTheChosenOne) {
    BaseContainer submenu;
    ASSERT_TRUE(dynamic_cast<CommandData&>(*FindPlugin(PluginId::OperatorsMenuCommand)->instance)
                    .GetSubContainer(&Doc(), submenu));
    constexpr int TitleCount = 1, OperatorCount = 30;
    EXPECT_EQ(submenu.GetContainer(0).GetCount(), TitleCount + OperatorCount);
    EXPECT_EQ(submenu.GetContainer(0).GetString(PluginId::CurlModifier),
              GetObjectName(PluginId::CurlModifier) + "&i1050520");

    ASSERT_TRUE(CallCommand(PluginId::OperatorsMenuCommand, PluginId::CurlModifier));
    EXPECT_TRUE(std::ranges::any_of(
        Doc().GetAllObjects(), [](const BaseObject* object) { return object->GetType() == PluginId::CurlModifier; }));
}

TEST_F(Grooms, TheMenuIsBuiltOnce) {
    CreatePlumaraMenu();
    const BaseContainer menuBar = *GetMenuResource("M_EDITOR");
    EXPECT_TRUE(SearchMenuResource(menuBar, "PLUGIN_CMD_1050483") && SearchMenuResource(menuBar, "PLUGIN_CMD_1050520"));
    CreatePlumaraMenu();
    EXPECT_TRUE(*GetMenuResource("M_EDITOR") == menuBar);
}

// Generate Strand Data gave the strands new ids, which no longer named those that the viewport's share leaves out:
// behind an operator that needs every strand, the viewport showed every strand (5,000 for 500).
TEST_F(Generation, BehindNormalizeAViewportShareShowsItsStrandsAloneUnderTheirNewIds) {
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    BaseObject* data = groom_.Add(PluginId::GenerateStrandDataModifier);
    data->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::StrandIds));
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
    for (const auto method :
         {GuideDataGenerator::GenerationMethod::Random, GuideDataGenerator::GenerationMethod::Index}) {
        SCOPED_TRACE(int(method));
        Edit(data, GenerateStrandDataModifier::Method, int(method));
        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
        ASSERT_EQ(rendered.size(), 5000u);
        EXPECT_NEAR(double(viewport.size()), 500, 60);
        EXPECT_LT(LargestGap(viewport, rendered), 1e-5f) << "a viewport strand is the render's strand";
        // Index numbers the strands that reach it, which are others without Normalize.
        EXPECT_EQ(viewport.size(), GetViewportIdsWithout(normalize).size()) << "the share's strands";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Two copies may hash to one id; the later then takes another. Behind an operator that needs every strand, the
// copies that the viewport showed were those whose ids the share's copies take when the share is copied alone: where
// the earlier copy is not shown, the later keeps the hashed id there, so the viewport showed the earlier copy, of
// another strand or past the share's copies, in place of the later.
TEST_F(Generation, BehindNormalizeAViewportShareShowsTheCopiesOfItsStrandsWhoseIdsCollide) {
    // A seed whose roots hold two strands whose copies 12 and 8 hash alike, the first before the second.
    Edit(groom_[1], FromGuides::Seed, 3);
    Edit(groom_[1], FromGuides::RenderCount, 2000);
    constexpr int Copies = 20, Shown = 10;
    BaseObject* copies = groom_.Add(PluginId::MultiplierModifier);
    copies->SetParameter(MultiplierModifier::Copies, Copies);
    copies->SetParameter(MultiplierModifier::CopiesViewPercent, 100 * Shown / Copies);
    groom_.Add(PluginId::NormalizeModifier);
    Strands whole;
    for (const double share : {1.0, 0.5}) {
        SCOPED_TRACE(share);
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        // The Multiplier makes every copy of every strand, and its copies of a strand follow one another.
        const std::shared_ptr<Hair> input = GetPlugHair(copies, PlugId::InputStrands);
        const std::shared_ptr<Hair> output = GetPlugHair(copies, PlugId::OutputStrands);
        ASSERT_EQ(output->GetStrandCount(), Copies * input->GetStrandCount());
        const std::vector<Quorvel::Plumara::StrandId> inputIds = input->GetStrandIds(), ids = output->GetStrandIds();
        std::vector<unsigned> expected;
        int collisions = 0;
        for (int strand = 0; strand < std::ssize(inputIds); ++strand) {
            for (int copy = 0; copy < Copies; ++copy) {
                const Quorvel::Plumara::StrandId id = ids[Copies * strand + copy];
                collisions += id != Quorvel::Plumara::StrandIdHashFunction(inputIds[strand], copy);
                if (copy < Shown && !std::ranges::binary_search(input->GetLeftOutOfShare(), inputIds[strand]))
                    expected.push_back(id);
            }
        }
        ASSERT_GE(collisions, 1);
        std::ranges::sort(expected);
        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render();
        if (share == 1.0) whole = rendered;
        const std::vector<unsigned> shown = GetIds(viewport);
        std::vector<unsigned> strays, missing;
        std::ranges::set_difference(shown, expected, std::back_inserter(strays));
        std::ranges::set_difference(expected, shown, std::back_inserter(missing));
        EXPECT_THAT(strays, IsEmpty()) << "copies of other strands, or past the share's copies";
        EXPECT_THAT(missing, IsEmpty()) << "the share's copies of the share's strands";
        EXPECT_LT(LargestGap(viewport, rendered), 1e-5f) << "a viewport strand is the render's strand";
        EXPECT_LT(LargestGap(rendered, whole), 1e-5f) << "the render is the render at a share of 1";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Each operator that adds strands or gives them new ids, before or after one that needs every strand: the viewport
// shows the render's strand of each of its ids and the render stays the same at any share, at both sizes, at a keyed
// frame of a swing, through an undone edit of the share and a reopen.
TEST_F(Generation, AViewportShareShowsTheRendersStrandsOfItsIdsBesideOperatorsThatAddOrRenumberStrands) {
    Edit(groom_[0], FromMesh::LengthRandomness, 0.6);
    Edit(groom_[1], FromGuides::RenderCount, 1000);
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.5);
    groom_.hair->SetName("Groomed");
    const Groom reference =
        AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    reference[0]->SetParameter(FromMesh::Count, 5);
    reference[1]->SetParameter(FromGuides::RenderCount, 4);
    // The reference shows its every strand: what it shows is its own.
    reference[1]->SetParameter(FromGuides::ViewportFraction, 1.0);
    Evaluate();
    const auto render = [] {
        Strands strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = GetStrandsById(GetPublishedHair(clone.SearchObject("Groomed")));
            return true;
        }));
        return strands;
    };
    enum Adder { Symmetry, Propagation, Multiplier, RandomIds, ScatterReference, ScatterEnvelope };
    const auto addAdder = [&](Adder adder) {
        const int types[] = {PluginId::SymmetryModifier,   PluginId::PropagationModifier,
                             PluginId::MultiplierModifier, PluginId::GenerateStrandDataModifier,
                             PluginId::ScatterModifier,    PluginId::ScatterModifier};
        BaseObject* op = groom_.Add(types[adder]);
        if (adder == Propagation) {
            op->SetParameter(PropagationModifier::Count, 3);
            op->SetParameter(PropagationModifier::Length, 0.4);
        } else if (adder == Multiplier) {
            op->SetParameter(MultiplierModifier::Copies, 4);
            op->SetParameter(MultiplierModifier::CopiesViewPercent, 50);
        } else if (adder == RandomIds) {
            op->SetParameter(GenerateStrandDataModifier::Target, int(GuideDataGenerator::TargetData::StrandIds));
            op->SetParameter(GenerateStrandDataModifier::Method, int(GuideDataGenerator::GenerationMethod::Random));
            // Each drawn id is then mapped alone, not by the least and greatest of the strands that reach it.
            op->SetParameter(GenerateStrandDataModifier::UseSourceRange, true);
            op->SetParameter(GenerateStrandDataModifier::TargetMaximum, 1e6);
        } else if (adder == ScatterReference || adder == ScatterEnvelope) {
            InExcludeData list;
            list.InsertObject(reference.hair);
            op->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
            op->SetParameter(ScatterModifier::OutputShape, adder == ScatterReference ? 0 : 3);
        }
    };
    enum Needer { Normalize, Oscillator, SpreadPropagation };
    const auto addNeeder = [&](Needer needer) {
        if (needer == Normalize) {
            groom_.Add(PluginId::NormalizeModifier)->SetParameter(NormalizeModifier::Resolution, 20);
        } else if (needer == Oscillator) {
            groom_.Add(PluginId::OscillatorModifier);
        } else {
            BaseObject* op = groom_.Add(PluginId::PropagationModifier);
            op->SetParameter(PropagationModifier::CountPerStrand, false);
            op->SetParameter(PropagationModifier::Count, 600);
            op->SetParameter(PropagationModifier::Length, 0.3);
        }
    };
    // Plays the mesh along a curve to a frame at which the strands swing.
    const auto play = [&](double scale) {
        for (int frame = 0; frame <= 3; ++frame) {
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            mesh_->SetMg(Matrix(Vector(0.3 * frame * frame, 0.5 * frame, 0) * scale, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
            Evaluate();
        }
    };
    const std::vector<Vector> points(mesh_->GetPointR().begin(), mesh_->GetPointR().end());
    for (const double scale : {1.0, 7.3}) {
        for (std::size_t point = 0; point < points.size(); ++point) mesh_->GetPointW()[point] = points[point] * scale;
        mesh_->Message(MSG_UPDATE);
        Edit(groom_[0], FromMesh::Length, 2 * scale);
        for (const Adder adder : {Symmetry, Propagation, Multiplier, RandomIds, ScatterReference, ScatterEnvelope}) {
            for (const Needer needer : {Normalize, Oscillator, SpreadPropagation}) {
                for (const bool isAdderFirst : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "scale " << scale << ", adder " << int(adder) << ", needer "
                                                    << int(needer) << (isAdderFirst ? ", first" : ", after"));
                    const std::size_t operatorCount = groom_.operators.size();
                    if (isAdderFirst) addAdder(adder);
                    addNeeder(needer);
                    if (!isAdderFirst) addAdder(adder);
                    Strands whole;
                    for (const double share : {1.0, 0.5, 0.1}) {
                        SCOPED_TRACE(share);
                        Edit(groom_[1], FromGuides::ViewportFraction, share);
                        if (needer == Oscillator) play(scale);
                        const Strands viewport = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = render();
                        if (share == 1.0) whole = rendered;
                        ASSERT_FALSE(viewport.empty());
                        EXPECT_LT(LargestGap(viewport, rendered) / scale, 1e-5f) << "a viewport strand";
                        EXPECT_LT(LargestGap(rendered, whole) / scale, 1e-5f) << "the render at a share of 1";
                    }
                    Doc().SetTime(BaseTime());
                    mesh_->SetMg({});
                    while (groom_.operators.size() > operatorCount) {
                        groom_.operators.back()->Remove().reset();
                        groom_.operators.pop_back();
                    }
                }
            }
        }
    }

    // An edit of the share undone, and the scene reopened, show the same strands.
    addAdder(Multiplier);
    addNeeder(Normalize);
    addAdder(Symmetry);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), whole = render();
    ASSERT_LT(shown.size(), whole.size() / 5);
    EXPECT_LT(LargestGap(shown, whole), 1e-5f);
    Edit(groom_[1], FromGuides::ViewportFraction, 0.5);
    Doc().DoUndo();
    Evaluate();
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(groom_.hair)) == shown) << "after undo";
    SaveAndLoad();
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(groom_.hair)) == shown) << "after a reopen";
    EXPECT_TRUE(render() == whole) << "a render after a reopen";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The roots of a triangle were numbered in a block of 10,000 ids of its own, so that its candidates past 10,000 took
// the ids of the next triangle's first ones: two render roots shared an id and the later took the id's hash, which at
// a viewport share, where the earlier was not planted, it did not take; and Symmetry names an image by that same hash.
// A viewport strand was another render strand than that of its id. Each distribution that plants by a count, on two
// triangles that take over 10,000 candidates each, alone and behind operators that name strands by hashed ids, at
// both sizes and after a reopen.
TEST_F(Generation, AViewportShareShowsTheRendersStrandsOfItsIdsOnTrianglesOfManyCandidates) {
    PolygonObject* square = AddQuadStrip(1);
    Groom large = AddGroom(square, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    large.hair->SetName("Large");
    large[0]->SetParameter(FromMesh::Count, 40);
    large[1]->SetParameter(FromGuides::GuideArea, 0);
    Evaluate();
    const auto render = [] { return Testing::Render("Large"); };
    // Normalize needs every strand: the viewport grows them all for it, and leaves out those of the ids that its share
    // does not plant.
    enum Adder { None, Symmetry, Multiplier, Propagation, Normalize };
    const auto addAdder = [&](Adder adder) {
        if (adder == Symmetry) large.Add(PluginId::SymmetryModifier);
        if (adder == Normalize) large.Add(PluginId::NormalizeModifier)->SetParameter(NormalizeModifier::Resolution, 20);
        if (adder == Multiplier) {
            BaseObject* copies = large.Add(PluginId::MultiplierModifier);
            copies->SetParameter(MultiplierModifier::Copies, 2);
            copies->SetParameter(MultiplierModifier::CopiesViewPercent, 100);
        }
        if (adder == Propagation) {
            BaseObject* sides = large.Add(PluginId::PropagationModifier);
            sides->SetParameter(PropagationModifier::Count, 1);
            sides->SetParameter(PropagationModifier::Length,
                                0.4 * large[0]->GetDataInstance()->GetFloat(FromMesh::Length));
        }
    };
    // Even plants from four candidates a root: 24,000 candidates a triangle, 20,000 by area, and a grid of 48,000
    // points over the square's texture. An image's hashed id may meet another strand's id at random, about once in
    // 2^32 / (strands) images, where the render's image takes another id that a share without that strand does not:
    // these counts meet none.
    const struct {
        int distribution, count;
        std::vector<Adder> adders;
    } cases[] = {{7, 12000, {None, Symmetry, Multiplier, Propagation, Normalize}},
                 {2, 40000, {None, Symmetry, Normalize}},
                 {0, 48000, {None}}};
    const std::vector<Vector> points(square->GetPointR().begin(), square->GetPointR().end());
    for (const double scale : {1.0, 7.3}) {
        for (std::size_t point = 0; point < points.size(); ++point) square->GetPointW()[point] = points[point] * scale;
        square->Message(MSG_UPDATE);
        large[0]->SetParameter(FromMesh::Length, scale);
        for (const auto& [distribution, count, adders] : cases) {
            Edit(large[1], FromGuides::Distribution, distribution);
            Edit(large[1], FromGuides::RenderCount, count);
            for (const Adder adder : adders) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", distribution " << distribution << ", adder " << int(adder));
                addAdder(adder);
                Strands whole;
                for (const double share : {1.0, 0.5, 0.1}) {
                    SCOPED_TRACE(share);
                    Edit(large[1], FromGuides::ViewportFraction, share);
                    const Strands viewport = GetStrandsById(GetPublishedHair(large.hair)), rendered = render();
                    if (share == 1.0) whole = rendered;
                    ASSERT_NEAR(double(rendered.size()), (adder == None || adder == Normalize ? 1 : 2) * count,
                                count / 50);
                    EXPECT_EQ(FindStrays(viewport, rendered, 1e-5f * float(scale)).count, 0)
                        << "of " << viewport.size() << " viewport strands";
                    if (adder == Normalize && share < 1) {
                        large.operators.back()->SetDeformMode(false);
                        Evaluate();
                        const std::vector<unsigned> ofShare = GetIds(GetStrandsById(GetPublishedHair(large.hair)));
                        large.operators.back()->SetDeformMode(true);
                        Evaluate();
                        std::vector<unsigned> strays;
                        std::ranges::set_difference(GetIds(viewport), ofShare, std::back_inserter(strays));
                        EXPECT_THAT(strays, SizeIs(0)) << "strands past the share's, of " << viewport.size();
                        EXPECT_EQ(viewport.size(), ofShare.size());
                    }
                    EXPECT_LT(LargestGap(rendered, whole) / scale, 1e-5f) << "the render at a share of 1";
                }
                if (adder != None) {
                    large.operators.back()->Remove().reset();
                    large.operators.pop_back();
                }
            }
        }
    }

    // A reopened scene shows the same strands.
    addAdder(Symmetry);
    Edit(large[1], FromGuides::ViewportFraction, 0.5);
    const Strands shown = GetStrandsById(GetPublishedHair(large.hair)), rendered = render();
    EXPECT_EQ(FindStrays(shown, rendered, 1e-4f).count, 0);
    SaveAndReload();
    BaseObject* reopened = Doc().SearchObject("Large");
    ASSERT_TRUE(reopened);
    Evaluate();
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(reopened)) == shown) << "after a reopen";
    EXPECT_TRUE(render() == rendered) << "a render after a reopen";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Symmetry names an image by the hash of its source's id. Where a render strand held that id, the render's image took
// another, and a share that lacked that strand did not: the viewport showed the image under the id of another render
// strand. On 128 triangles of 170 candidates each, the image of triangle 127's candidate 167, of id 1,270,167, wants
// 420,086, the id of triangle 42's candidate 86.
// At seed 11 a share of 0.1 keeps the first, and one of 0.5 leaves out the second; each share, and the render.
TEST_F(Generation, AViewportShareShowsTheRendersImagesWhoseHashedIdsMeetARootsId) {
    constexpr unsigned Source = 1'270'167, Met = 420'086;
    PolygonObject* strip = AddQuadStrip(64);
    Groom groom = AddGroom(
        strip, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::SymmetryModifier});
    groom.hair->SetName("Mirrored");
    groom[0]->SetParameter(FromMesh::Count, 40);
    groom[1]->SetParameter(FromGuides::GuideArea, 0);
    groom[1]->SetParameter(FromGuides::Distribution, 3);
    groom[1]->SetParameter(FromGuides::RenderCount, 128 * 170);
    Evaluate();
    const auto render = [] { return Testing::Render("Mirrored"); };
    groom[1]->SetParameter(FromGuides::Seed, 11);
    Evaluate();
    const Strands rendered = render();
    ASSERT_EQ(rendered.size(), 2u * 128 * 170);
    ASSERT_TRUE(rendered.contains(Source) && rendered.contains(Met));
    for (const double share : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(share);
        Edit(groom[1], FromGuides::ViewportFraction, share);
        const Strands viewport = GetStrandsById(GetPublishedHair(groom.hair));
        EXPECT_EQ(viewport.contains(Source), true);
        EXPECT_EQ(viewport.contains(Met), share == 1);
        EXPECT_EQ(FindStrays(viewport, rendered, 1e-5f).count, 0) << "of " << viewport.size() << " viewport strands";
        EXPECT_TRUE(render() == rendered) << "the render";
    }

    // Remembered roots, whose share is a part of those remembered, and a reopened scene show the render's strands too.
    Edit(groom[1], FromGuides::CacheRootsSwitch, true);
    for (const double share : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(testing::Message() << "remembered, " << share);
        Edit(groom[1], FromGuides::ViewportFraction, share);
        const Strands viewport = GetStrandsById(GetPublishedHair(groom.hair));
        EXPECT_NEAR(double(viewport.size()), share * double(rendered.size()), 0.02 * double(rendered.size()));
        EXPECT_EQ(FindStrays(viewport, rendered, 1e-5f).count, 0) << "of " << viewport.size() << " viewport strands";
        EXPECT_TRUE(render() == rendered) << "the render";
    }
    const Strands shown = GetStrandsById(GetPublishedHair(groom.hair));
    SaveAndReload();
    BaseObject* reopened = Doc().SearchObject("Mirrored");
    ASSERT_TRUE(reopened);
    Evaluate();
    EXPECT_TRUE(GetStrandsById(GetPublishedHair(reopened)) == shown) << "after a reopen";
    EXPECT_TRUE(render() == rendered) << "a render after a reopen";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A channel's values that are no places in the list take the materials in turn over a render's values, as strand
// groups do, and a proxy chosen by a channel is the render strand's proxy: behind a viewport share each strand wears
// the proxy and the material of the render's strand of its id, on proxies of several sizes, at another scale and after
// a reopen.
TEST_F(MaterialsInTurn, BehindAViewportShareAChannelChoosesEachStrandsMaterialAndProxyAsInARender) {
    using G = GenerateStrandDataModifier;
    BaseObject* data = groom_[2];
    Edit(data, G::Target, int(GuideDataGenerator::TargetData::NewStrandDataChannel));
    // The channel that it adds comes after those that the strands had.
    const int added = GetPublishedHair(groom_.hair)->GetStrandChannelCount(IHair::PerStrand) - 1;
    const int channel = GetStrandChannelAttributeValue(Quorvel::Plumara::StrandChannelType::PerStrand, added);
    Edit(toMesh_, MeshFromStrandsModifier::MaterialByStrandGroup, false);
    Edit(toMesh_, MeshFromStrandsModifier::MaterialChannel, channel);
    for (const double share : {0.1, 0.5}) {
        Edit(groom_[1], FromGuides::ViewportFraction, share);
        const Compared compared = CompareWithTheRender();
        EXPECT_GT(compared.renderStrands, compared.viewportStrands);
        EXPECT_EQ(compared.others, 0) << "ribbons, share " << share;
    }

    // Values 1 to 4 choose among three proxies, the last for 3 and 4, and take the three materials in turn.
    Edit(data, G::TargetMinimum, 1.0);
    Edit(data, G::TargetMaximum, 4.0);
    Edit(toMesh_, MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
    InExcludeData proxies;
    for (const int quads : {1, 2, 3}) proxies.InsertObject(Doc().InsertObject(MakeQuadStrip(quads)));
    Edit(toMesh_, MeshFromStrandsModifier::Proxies, GeData(InExcludeData::TypeId, proxies));
    Edit(toMesh_, MeshFromStrandsModifier::ProxyChannel, channel);
    // The viewport's strands whose proxy or materials differ from those of the render's strand of their id.
    const auto countOthers = [&] {
        const ComparedProxies compared = CompareProxiesWithTheRender();
        EXPECT_EQ(compared.sizes.size(), 3u);
        // The fourth value's turn has no entry, and its strands wear none.
        EXPECT_THAT(compared.worn, ElementsAre("", "first", "second", "third"));
        EXPECT_GT(compared.renderStrands, compared.viewportStrands);
        return compared.others;
    };
    EXPECT_EQ(countOthers(), 0) << "proxies";
    MovePoints([](const Vector& point) { return point * 7.3; });
    EXPECT_EQ(countOthers(), 0) << "scale 7.3";
    SaveAndLoad();
    EXPECT_EQ(countOthers(), 0) << "reopened";
}

// A map chooses each strand's material alone, and Baked Hair shows a share of its own choice among the baked strands:
// behind a viewport share each strand wears the material and the proxy of the render's strand of its id with either.
TEST_F(MaterialsInTurn, BehindAViewportShareAMapAndBakedHairGiveEachStrandTheRendersMaterialAndProxy) {
    Edit(groom_[1], FromGuides::ViewportFraction, 0.1);
    Edit(toMesh_, MeshFromStrandsModifier::MaterialByStrandGroup, false);
    SetNodeLinkShader(toMesh_, MeshFromStrandsModifier::MaterialMap,
                      toMesh_->InsertShader(BaseShader::Alloc(Xgradient)));
    Evaluate();
    const auto countOthers = [&](const char* what) {
        const Compared compared = CompareWithTheRender();
        EXPECT_GT(compared.renderStrands, compared.viewportStrands) << what;
        return compared.others;
    };
    EXPECT_EQ(countOthers("map"), 0);
    std::set<std::string> worn;
    for (const auto& [id, material] : GetMeshMaterialsById(groom_.hair)) worn.insert(material);
    EXPECT_GT(worn.size(), 1u) << "the map chooses among the materials";

    Edit(toMesh_, MeshFromStrandsModifier::MaterialByStrandGroup, true);
    Press(groom_[2], BakeableInterface::BakeButton);
    BaseObject* baked = groom_.hair->GetDown();
    ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    for (const double share : {0.5, 0.1}) {
        Edit(baked, BakedHairModifier::ViewportFraction, share);
        EXPECT_EQ(countOthers("baked"), 0) << "baked, share " << share;
    }
    Edit(toMesh_, MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
    InExcludeData proxies;
    for (const int quads : {1, 2, 3}) proxies.InsertObject(Doc().InsertObject(MakeQuadStrip(quads)));
    Edit(toMesh_, MeshFromStrandsModifier::Proxies, GeData(InExcludeData::TypeId, proxies));
    // Proxies of several sizes: the materials are told by the parts of the mesh.
    const auto countOtherProxies = [&] {
        const ComparedProxies compared = CompareProxiesWithTheRender();
        EXPECT_GT(compared.renderStrands, compared.viewportStrands);
        return compared.others;
    };
    EXPECT_EQ(countOtherProxies(), 0) << "baked proxies";
    // The same mesh, to the bit, and the same materials on 1, 3 and 8 threads, each reached from another share.
    const auto shown = [&](int threads) {
        return Testing::WithThreads(threads, [&] {
            Edit(baked, BakedHairModifier::ViewportFraction, 0.1 + 0.05 * threads);
            Edit(baked, BakedHairModifier::ViewportFraction, 0.1);
            const BaseObject* cache = groom_.hair->GetCache() ? groom_.hair->GetCache()->GetDeformCache() : nullptr;
            std::vector<Vector> points;
            if (cache && cache->IsInstanceOf(Opolygon)) {
                const auto span = static_cast<const PolygonObject*>(cache)->GetPointR();
                points.assign(span.begin(), span.end());
            }
            return std::pair(points, GetPartMaterialsById(groom_.hair));
        });
    };
    const auto one = shown(1);
    EXPECT_FALSE(one.first.empty());
    EXPECT_TRUE(one == shown(3)) << "3 threads";
    EXPECT_TRUE(one == shown(8)) << "8 threads";
    SaveAndLoad();
    EXPECT_EQ(countOtherProxies(), 0) << "reopened";
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
