// A hair object that grows on, or is shaped by, what another hair object makes of its strands: the viewport shows the
// strands that a render grows of the ids that it shows, whatever share of its strands the other one shows.

#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/AdoptExternalGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaver.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;

using Strands = std::map<unsigned, std::vector<Geometry::Vector3f>>;

/// A source groom on a strip that shows a tenth of its strands in the viewport and ends in a converter, and a second
/// groom that takes what the converter makes.
class LinkedHairShareTest : public PluginTest {
public:
    /// Copies of the source's mesh, as proxies, on the three strands of a groom grown on a strip of its own.
    void CopySource() {
        grownMesh_ = AddQuadStrip(1);
        AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, grownMesh_);
        grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 3);
        grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 3);
        grown_[1]->SetParameter(HairFromGuidesModifier::UseRenderCount, true);
        BaseObject* proxy = grown_.Add(PluginId::MeshFromStrandsModifier);
        Evaluate();
        Edit(proxy, MeshFromStrandsModifier::MeshType, 2);
        InExcludeData list;
        list.InsertObject(source_.hair, 1);
        Edit(proxy, MeshFromStrandsModifier::Proxies, GeData(InExcludeData::TypeId, list));
    }

protected:
    void SetUp() override {
        PluginTest::SetUp();
        sourceMesh_ = AddQuadStrip(2);
        source_ = AddGroom(sourceMesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        source_.hair->SetName("Source");
        source_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        source_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 60);
        source_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
    }

    /// The second groom, named "Grown", with operators after the first that take the source.
    void AddGrown(const std::vector<int>& operators, const BaseObject* mesh) {
        grown_ = AddGroom(mesh, operators);
        grown_.hair->SetName("Grown");
        Evaluate();
    }

    /// Scales the meshes and the guides grown on them about the origin.
    void ScaleSource(double scale) {
        for (PolygonObject* mesh : {sourceMesh_, grownMesh_}) {
            if (!mesh) continue;
            const int count = mesh->GetPointCount();
            for (int point = 0; point < count; ++point) mesh->GetPointW()[point] = mesh->GetPointW()[point] * scale;
            mesh->Message(MSG_UPDATE);
        }
        if (grownMesh_) grownMesh_->SetMg(MatrixMove(scale * Vector(0, 0.5, -1)) * MatrixRotX(std::numbers::pi / 2));
        for (const Groom* groom : {&source_, &grown_})
            (*groom)[0]->SetParameter(GuidesFromMeshModifier::Length,
                                      scale * (*groom)[0]->GetParameter(GuidesFromMeshModifier::Length).GetFloat());
        Evaluate();
    }

    /// That the viewport shows the render's strands of its ids, at each share of the source and of the grown hair.
    void ExpectRenderStrandsAtEveryShare(const BaseObject* grownHairFromGuides, double scale) {
        const Strands rendered = Render("Grown");
        ASSERT_FALSE(rendered.empty());
        for (const double sourceShare : {1.0, 0.5, 0.1}) {
            Edit(source_[1], HairFromGuidesModifier::ViewportFraction, sourceShare);
            for (const double share : {1.0, 0.5, 0.1}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", source share " << sourceShare << ", share " << share);
                if (grownHairFromGuides)
                    Edit(const_cast<BaseObject*>(grownHairFromGuides), HairFromGuidesModifier::ViewportFraction, share);
                const Strands shown = GetStrandsById(GetPublishedHair(grown_.hair));
                ASSERT_FALSE(shown.empty());
                const auto [strays, gap] = CompareWithRender(shown, rendered);
                EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
                EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand";
                EXPECT_TRUE(Render("Grown") == rendered) << "the render is the same at any share";
                if (!grownHairFromGuides) break;
            }
        }
    }

    PolygonObject* sourceMesh_ = nullptr;
    PolygonObject* grownMesh_ = nullptr;
    Groom source_, grown_;
};

// The other groom's strands grew on the mesh of the source's viewport share: 192 of 195 strands had no render strand
// of their id.
TEST_F(LinkedHairShareTest, HairGrownOnAMeshFromStrandsShowsTheRenderStrandsAtEveryShare) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, source_.hair);
    grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 400);
    Evaluate();
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) ScaleSource(scale);
        ExpectRenderStrandsAtEveryShare(grown_[1], scale);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Hair grown between the ribbons of another groom, as strips: those of its viewport share gave other strands.
TEST_F(LinkedHairShareTest, HairFromTheRibbonsOfAnotherGroomAsStripsIsTheRenderHair) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    AddGrown({PluginId::HairFromMeshStripsModifier}, nullptr);
    InExcludeData list;
    list.InsertObject(source_.hair, IN_EXCLUDE_ENABLED);
    Edit(grown_[0], HairFromMeshStripsModifier::Strips, GeData(InExcludeData::TypeId, list));
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) ScaleSource(scale);
        ExpectRenderStrandsAtEveryShare(nullptr, scale);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The source edited, the edit undone, keyed frames of the source, a reopened scene and the source ahead of the grown
// hair in the scene: the viewport shows the render's strands at each, and the source makes the mesh of its share again
// once nothing grows on it.
TEST_F(LinkedHairShareTest, HairGrownOnAMeshFromStrandsShowsTheRenderStrandsThroughEditsUndoKeysAndAReopen) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, source_.hair);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 300);
    grown_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.3);
    const auto expectRenderStrands = [&](const char* when) {
        SCOPED_TRACE(when);
        const Strands shown = GetStrandsById(GetPublishedHair(grown_.hair)), rendered = Render("Grown");
        const auto [strays, gap] = CompareWithRender(shown, rendered);
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f) << "a viewport strand is the render's strand";
        return rendered;
    };
    const auto sourcePolygonCount = [&] {
        const BaseObject* cache = source_.hair->GetCache();
        const auto* mesh = cache ? dynamic_cast<const PolygonObject*>(cache->GetDeformCache()) : nullptr;
        return mesh ? mesh->GetPolygonCount() : -1;
    };
    Evaluate();
    const Strands before = expectRenderStrands("as set up");

    Edit(source_[0], GuidesFromMeshModifier::Length, 30.0);
    EXPECT_FALSE(expectRenderStrands("the source edited") == before);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_TRUE(expectRenderStrands("the edit undone") == before);

    constexpr int Fps = 30;
    ASSERT_TRUE(Host::SetAnimation(*source_[0], DescID(GuidesFromMeshModifier::Length),
                                   {{BaseTime(0, Fps), 20.0}, {BaseTime(10, Fps), 60.0}}));
    for (const int frame : {3, 7}) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        expectRenderStrands(frame == 3 ? "at frame 3" : "at frame 7");
    }
    const Strands keyed = expectRenderStrands("at frame 7 again");

    SaveAndReload();
    source_.hair = Doc().SearchObject("Source");
    grown_.hair = Doc().SearchObject("Grown");
    ASSERT_TRUE(source_.hair && grown_.hair);
    source_.operators = {source_.hair->GetDown(), source_.hair->GetDown()->GetNext(), source_.hair->GetDownLast()};
    grown_.operators = {grown_.hair->GetDown(), grown_.hair->GetDownLast()};
    Evaluate();
    EXPECT_TRUE(expectRenderStrands("reopened") == keyed);

    // Ahead of the source in the scene.
    Doc().InsertObject(grown_.hair->Remove());
    ASSERT_EQ(Doc().GetFirstObject(), grown_.hair);
    Edit(source_[1], HairFromGuidesModifier::ViewportFraction, 0.5);
    EXPECT_TRUE(expectRenderStrands("ahead of the source") == keyed);

    // Nothing grows on the source any more: at the second evaluation it lets go of the render's mesh, and shows the
    // mesh of its share as it did while it was read.
    const HairObject& source = *source_.hair->GetNodeData<HairObject>();
    const int shownCount = sourcePolygonCount();
    ASSERT_NE(source.GetRenderMesh(), nullptr);
    EXPECT_LT(shownCount, source.GetRenderMesh()->GetPolygonCount()) << "the mesh of the source's share";
    grown_.hair->SetDeformMode(false);
    Evaluate();
    Evaluate();
    EXPECT_FALSE(source.IsRenderHairWanted());
    EXPECT_EQ(source.GetRenderMesh(), nullptr);
    EXPECT_EQ(sourcePolygonCount(), shownCount);
    grown_.hair->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(sourcePolygonCount(), shownCount);
    EXPECT_TRUE(expectRenderStrands("grown again") == keyed);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The first evaluation after the grown hair is linked to the source, or after the source comes to end in a mesh, with
// the source behind and ahead of the grown hair in the scene: it grows on the render's mesh already.
TEST_F(LinkedHairShareTest, TheEvaluationThatLinksTheSourceGrowsOnTheMeshOfTheRenderStrands) {
    BaseObject* converter = source_.Add(PluginId::MeshFromStrandsModifier);
    grownMesh_ = AddQuadStrip(2);
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, grownMesh_);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 300);
    Evaluate();
    const auto expectRenderStrandsAtOnce = [&](const char* when) {
        SCOPED_TRACE(when);
        EventAdd();
        Host::PumpEventsOnce();
        const Strands shown = GetStrandsById(GetPublishedHair(grown_.hair));
        const auto [strays, gap] = CompareWithRender(shown, Render("Grown"));
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f);
        Evaluate();
    };
    const auto link = [&](const BaseObject* mesh) {
        String error;
        EXPECT_TRUE(
            Host::EditParameter(*grown_[0], GuidesFromMeshModifier::DistributionMesh, GeData(BaseLink(mesh)), &error))
            << error;
    };
    for (const bool isSourceAhead : {false, true}) {
        SCOPED_TRACE(isSourceAhead ? "the source ahead" : "the source behind");
        if (isSourceAhead) Doc().InsertObject(source_.hair->Remove());
        ASSERT_EQ(Doc().GetFirstObject(), isSourceAhead ? source_.hair : grown_.hair);
        link(grownMesh_);
        Evaluate();
        Evaluate();
        ASSERT_FALSE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
        link(source_.hair);
        expectRenderStrandsAtOnce("linked");

        converter->SetDeformMode(false);
        Evaluate();
        converter->SetDeformMode(true);
        expectRenderStrandsAtOnce("the converter switched on again");
    }

    // A source that no longer ends in a mesh is asked for nothing, and shows its share alone again.
    const std::size_t wholeCount = Render("Source").size();
    source_.operators.back()->Remove().reset();
    source_.operators.pop_back();
    Evaluate();
    Evaluate();
    EXPECT_FALSE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
    EXPECT_LT(GetStrandsById(GetPublishedHair(source_.hair)).size(), wholeCount / 4);
    // The grown hair says, while the source is no mesh, that it has nothing to grow on.
    TakeConsole();
}

// Two links: the source's mesh grows the middle groom, which ends in a mesh that grows the last one.
TEST_F(LinkedHairShareTest, HairGrownOnAMeshOfHairGrownOnAMeshShowsTheRenderStrands) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, source_.hair);
    grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 200);
    grown_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.2);
    grown_.Add(PluginId::MeshFromStrandsModifier);
    Groom last = AddGroom(grown_.hair, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    last.hair->SetName("Last");
    last[1]->SetParameter(HairFromGuidesModifier::RenderCount, 400);
    Evaluate();
    for (const double share : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(share);
        Edit(source_[1], HairFromGuidesModifier::ViewportFraction, share);
        Edit(last[1], HairFromGuidesModifier::ViewportFraction, share);
        const Strands shown = GetStrandsById(GetPublishedHair(last.hair));
        ASSERT_FALSE(shown.empty());
        const auto [strays, gap] = CompareWithRender(shown, Render("Last"));
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap, 1e-5f);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Proxies of another groom's mesh: each copy is the render's mesh, bent along the strand.
TEST_F(LinkedHairShareTest, AProxyThatIsAMeshFromStrandsIsTheRendersMesh) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    CopySource();
    const auto pointCount = [](const BaseObject* hairObject) {
        const BaseObject* cache = hairObject->GetCache();
        const auto* mesh = cache ? dynamic_cast<const PolygonObject*>(cache->GetDeformCache()) : nullptr;
        return mesh ? mesh->GetPointCount() : -1;
    };
    int rendered = -1;
    ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        rendered = pointCount(clone.SearchObject("Grown"));
        return true;
    }));
    ASSERT_GT(rendered, 0);
    for (const double share : {1.0, 0.1}) {
        SCOPED_TRACE(share);
        Edit(source_[1], HairFromGuidesModifier::ViewportFraction, share);
        EXPECT_EQ(pointCount(grown_.hair), rendered);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// What meets or takes another groom's mesh: each link, with the grown strands running through the source's ribbons.
struct MeshLink {
    const char* name;
    int type;
    /// The list of the operator that takes the source; 0 for its mesh link.
    int list;
    /// A switch that the list needs off; 0 for none.
    int off = 0;
};

class LinkedMeshShareTest : public LinkedHairShareTest, public testing::WithParamInterface<MeshLink> {};

TEST_P(LinkedMeshShareTest, HairThatMeetsAMeshFromStrandsShowsTheRenderStrandsAtEveryShare) {
    source_.Add(PluginId::MeshFromStrandsModifier);
    // Strands that grow along z at half the ribbons' height, through them.
    grownMesh_ = AddQuadStrip(2);
    grownMesh_->SetMg(MatrixMove(Vector(0, 0.5, -1)) * MatrixRotX(std::numbers::pi / 2));
    AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, grownMesh_);
    grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 300);
    const MeshLink& link = GetParam();
    BaseObject* op = grown_.Add(link.type, link.list ? nullptr : source_.hair);
    Evaluate();
    if (link.off) Edit(op, link.off, false);
    if (link.list) {
        InExcludeData list;
        list.InsertObject(source_.hair, 1);
        Edit(op, link.list, GeData(InExcludeData::TypeId, list));
    }
    Evaluate();
    for (const double scale : {1.0, 7.3}) {
        if (scale != 1.0) {
            ScaleSource(scale);
            // Before any share is edited: grounded strands lay 60.1 units from the render's, which grounded them all
            // afresh on the scaled mesh, while the viewport kept their record.
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", just scaled");
            const auto [strays, gap] =
                CompareWithRender(GetStrandsById(GetPublishedHair(grown_.hair)), Render("Grown"));
            EXPECT_EQ(strays, 0) << "viewport strands have no render strand of their id";
            EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand";
        }
        ExpectRenderStrandsAtEveryShare(grown_[1], scale);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedMeshShareTest,
                         testing::Values(MeshLink{"PushAway", PluginId::PushAwayFromSurfaceModifier,
                                                  PushAwayFromSurfaceModifier::CollisionObjects,
                                                  PushAwayFromSurfaceModifier::CollideWithDistributionMesh},
                                         MeshLink{"ResolveCollisions", PluginId::ResolveCollisionsModifier,
                                                  ResolveCollisionsModifier::CollisionObjects,
                                                  ResolveCollisionsModifier::CollideWithDistributionMesh},
                                         MeshLink{"Ground", PluginId::GroundStrandsModifier, 0,
                                                  GroundStrandsBase::Ungrounded}),
                         [](const testing::TestParamInfo<MeshLink>& info) { return std::string(info.param.name); });

// What the viewport shows of a hair object that ends in a mesh: the mesh with its texture coordinates, the texture
// coordinates that the hair object takes from it, and the strands that it draws and hands on.
struct Shown {
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
    std::vector<std::vector<UVWStruct>> meshCoordinates, ownCoordinates;
    Strands strands;
    std::vector<std::vector<GlVertex>> drawn;

    bool operator==(const Shown&) const = default;
};

std::vector<std::vector<UVWStruct>> GetUvwTags(const BaseObject& object) {
    std::vector<std::vector<UVWStruct>> coordinates;
    for (const BaseTag& tag : object.Tags())
        if (tag.GetType() == Tuvw) {
            const auto data = static_cast<const UVWTag&>(tag).GetDataAddressR();
            coordinates.emplace_back(data.begin(), data.end());
        }
    return coordinates;
}

Shown GetShown(BaseObject* hairObject) {
    Shown shown;
    const BaseObject* cache = hairObject->GetCache();
    if (const auto* mesh = cache ? dynamic_cast<const PolygonObject*>(cache->GetDeformCache()) : nullptr) {
        shown.points.assign(mesh->GetPointR().begin(), mesh->GetPointR().end());
        shown.polygons.assign(mesh->GetPolygonR().begin(), mesh->GetPolygonR().end());
        shown.meshCoordinates = GetUvwTags(*mesh);
    }
    shown.ownCoordinates = GetUvwTags(*hairObject);
    shown.strands = GetStrandsById(GetPublishedHair(hairObject));
    for (const Host::DrawCall& call : DrawGroom(hairObject)) shown.drawn.push_back(*call.vertices);
    return shown;
}

/// A hair object that grows on, meets or copies the source's mesh.
struct SourceReader {
    const char* name;
    /// Adds the reader and links it to the source.
    void (*link)(class SourceShareTest& test);
};

/// The texture coordinates of each strand of a hair, of every channel, by its id.
Strands GetCoordinatesById(const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    Strands coordinates;
    if (!hair) return coordinates;
    const std::vector<Quorvel::Plumara::StrandId> ids = hair->GetStrandIds();
    for (int channel = 0; channel < hair->GetTextureCoordinateChannelCount(); ++channel) {
        const std::vector<Geometry::Vector3f> values = hair->GetStrandTextureCoordinates(channel);
        for (std::size_t strand = 0; strand < ids.size(); ++strand) coordinates[ids[strand]].push_back(values[strand]);
    }
    return coordinates;
}

/// The source while another groom reads what it makes of a render's strands.
class SourceShareTest : public LinkedHairShareTest {
public:
    void GrowOnSource() {
        AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, source_.hair);
        grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 300);
        grown_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.5);
    }

    void GrowFromStrips() {
        AddGrown({PluginId::HairFromMeshStripsModifier}, nullptr);
        InExcludeData list;
        list.InsertObject(source_.hair, IN_EXCLUDE_ENABLED);
        Edit(grown_[0], HairFromMeshStripsModifier::Strips, GeData(InExcludeData::TypeId, list));
    }

    /// Strands that grow along z at half the ribbons' height, through them, and an operator that meets the ribbons.
    void MeetSource(int type, int list, int off) {
        grownMesh_ = AddQuadStrip(2);
        grownMesh_->SetMg(MatrixMove(Vector(0, 0.5, -1)) * MatrixRotX(std::numbers::pi / 2));
        AddGrown({PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier}, grownMesh_);
        grown_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        grown_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 300);
        BaseObject* op = grown_.Add(type, list ? nullptr : source_.hair);
        Evaluate();
        if (off) Edit(op, off, false);
        if (list) {
            InExcludeData objects;
            objects.InsertObject(source_.hair, 1);
            Edit(op, list, GeData(InExcludeData::TypeId, objects));
        }
    }

    Groom GroundAChainOnTheSource();
    void ExpectAChainWhoseMiddleIsUngroundedShowsTheRender(Groom third, double scale, int groundAgainFrame);

    /// Scales the meshes about the origin by their matrices, their points as they were.
    void ScaleSourceByMatrix(double scale) {
        for (PolygonObject* mesh : {sourceMesh_, grownMesh_})
            if (mesh) mesh->SetMg(MatrixScale(Vector(scale)) * mesh->GetMg());
        Evaluate();
    }

protected:
    void SetUp() override {
        LinkedHairShareTest::SetUp();
        source_.Add(PluginId::MeshFromStrandsModifier);
    }

    PolygonObject* thirdMesh_ = nullptr;

    /// Finds the two grooms again by name, after a reopen or an undo has put other objects in their place.
    void FindGrooms() {
        source_.hair = Doc().SearchObject("Source");
        grown_.hair = Doc().SearchObject("Grown");
        ASSERT_TRUE(source_.hair && grown_.hair);
        source_.operators = {source_.hair->GetDown(), source_.hair->GetDown()->GetNext(), source_.hair->GetDownLast()};
        grown_.operators = {grown_.hair->GetDown(), grown_.hair->GetDownLast()};
    }

    /// What the source shows while nothing reads it: the grown hair is switched off for it, and on again after.
    Shown ShownAlone() {
        grown_.hair->SetDeformMode(false);
        Evaluate();
        Evaluate();
        EXPECT_FALSE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
        Shown alone = GetShown(source_.hair);
        grown_.hair->SetDeformMode(true);
        Evaluate();
        return alone;
    }

    /// That the source shows what it shows alone, bit for bit, and the grown hair is that of a render.
    void ExpectSourceShowsItsShare(double scale) {
        const Shown shown = GetShown(source_.hair);
        EXPECT_TRUE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
        EXPECT_FALSE(shown.strands.empty());
        const Shown alone = ShownAlone();
        EXPECT_EQ(shown.strands.size(), alone.strands.size()) << "strands the source hands on";
        EXPECT_EQ(shown.polygons.size(), alone.polygons.size()) << "polygons of the source's mesh";
        EXPECT_TRUE(shown == alone) << "the source shows what it shows while nothing reads it";
        EXPECT_TRUE(GetShown(source_.hair) == alone) << "read again";
        // Proxies of the source's mesh are those of a render.
        const auto polygonCount = [](const BaseObject* hairObject) {
            const BaseObject* cache = hairObject ? hairObject->GetCache() : nullptr;
            const auto* mesh = cache ? dynamic_cast<const PolygonObject*>(cache->GetDeformCache()) : nullptr;
            return mesh ? mesh->GetPolygonCount() : -1;
        };
        int rendered = -1;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            rendered = polygonCount(clone.SearchObject("Grown"));
            return true;
        }));
        EXPECT_EQ(polygonCount(grown_.hair), rendered);
        const Strands grown = GetStrandsById(GetPublishedHair(grown_.hair));
        if (grown.empty()) return;
        const auto [strays, gap] = CompareWithRender(grown, Render("Grown"));
        EXPECT_EQ(strays, 0) << "of " << grown.size() << " viewport strands have no render strand of their id";
        EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand";
        // The roots' texture coordinates come from the render's mesh, not from those that the source shows.
        Strands renderCoordinates;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            renderCoordinates = GetCoordinatesById(GetPublishedHair(clone.SearchObject("Grown")));
            return true;
        }));
        const auto [coordinateStrays, coordinateGap] =
            CompareWithRender(GetCoordinatesById(GetPublishedHair(grown_.hair)), renderCoordinates);
        EXPECT_EQ(coordinateStrays, 0) << "strands whose texture coordinates are not the render's";
        EXPECT_LT(coordinateGap, 1e-6f) << "texture coordinates of the render";
    }
};

/// Each way of reading the source's mesh.
class SourceReaderTest : public SourceShareTest, public testing::WithParamInterface<SourceReader> {};

// The source showed every strand of a render, in its mesh, while the other groom read it: at a share of 0.1 its mesh
// had 10 times the polygons that it shows alone.
TEST_P(SourceReaderTest, TheSourceShowsItsShareWhileAnotherGroomReadsItsMesh) {
    Evaluate();
    GetParam().link(*this);
    Evaluate();
    for (const auto& [scale, byMatrix] : {std::pair(1.0, false), std::pair(7.3, false), std::pair(7.3, true)}) {
        if (byMatrix) {
            ScaleSource(1 / scale);
            ScaleSourceByMatrix(scale);
        } else if (scale != 1.0) {
            ScaleSource(scale);
        }
        for (const double share : {1.0, 0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (byMatrix ? " by matrix" : " by points")
                                            << ", source share " << share);
            Edit(source_[1], HairFromGuidesModifier::ViewportFraction, share);
            ExpectSourceShowsItsShare(scale);
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SourceReaderTest,
    testing::Values(SourceReader{"GrownOn", [](SourceShareTest& test) { test.GrowOnSource(); }},
                    SourceReader{"Strips", [](SourceShareTest& test) { test.GrowFromStrips(); }},
                    SourceReader{"PushAway",
                                 [](SourceShareTest& test) {
                                     test.MeetSource(PluginId::PushAwayFromSurfaceModifier,
                                                     PushAwayFromSurfaceModifier::CollisionObjects,
                                                     PushAwayFromSurfaceModifier::CollideWithDistributionMesh);
                                 }},
                    SourceReader{"ResolveCollisions",
                                 [](SourceShareTest& test) {
                                     test.MeetSource(PluginId::ResolveCollisionsModifier,
                                                     ResolveCollisionsModifier::CollisionObjects,
                                                     ResolveCollisionsModifier::CollideWithDistributionMesh);
                                 }},
                    SourceReader{"Ground",
                                 [](SourceShareTest& test) {
                                     test.MeetSource(PluginId::GroundStrandsModifier, 0, GroundStrandsBase::Ungrounded);
                                 }},
                    SourceReader{"Proxies", [](SourceShareTest& test) { test.CopySource(); }}),
    [](const testing::TestParamInfo<SourceReader>& info) { return std::string(info.param.name); });

/// Strands placed in the world by a matrix.
Strands InWorld(const Strands& strands, const Matrix& toWorld) {
    Strands placed;
    for (const auto& [id, points] : strands)
        for (const Geometry::Vector3f& point : points)
            placed[id].push_back(GetCommonValue(toWorld * GetHostValue(point)));
    return placed;
}

/// That a hair object stands where the object that it follows does, and shows, in the world, the strands and
/// texture coordinates of a render.
void ExpectFollowsAndShowsTheRender(BaseObject& hair, const BaseObject& followed, double scale) {
    EXPECT_TRUE(hair.GetMg() == followed.GetMg()) << "the grounded hair stands where what it follows does";
    Strands rendered, renderCoordinates;
    EXPECT_TRUE(Host::WithRenderClone(*GetActiveDocument(), [&](BaseDocument& clone) {
        BaseObject* hairObject = clone.SearchObject(hair.GetName());
        rendered = InWorld(GetStrandsById(GetPublishedHair(hairObject)), hairObject->GetMg());
        renderCoordinates = GetCoordinatesById(GetPublishedHair(hairObject));
        return true;
    }));
    const Strands shown = InWorld(GetStrandsById(GetPublishedHair(&hair)), hair.GetMg());
    ASSERT_FALSE(shown.empty());
    const auto [strays, gap] = CompareWithRender(shown, rendered);
    EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
    EXPECT_LT(gap / scale, 1e-5f) << "a viewport strand is the render's strand, in the world";
    const auto [coordinateStrays, coordinateGap] =
        CompareWithRender(GetCoordinatesById(GetPublishedHair(&hair)), renderCoordinates);
    EXPECT_EQ(coordinateStrays, 0);
    EXPECT_LT(coordinateGap, 1e-6f) << "texture coordinates of the render";
}

/// Whether the grounded hair comes before the source in the document, and so follows it before the source follows its
/// mesh in each pass.
class GroundedOnSourceTest : public SourceShareTest, public testing::WithParamInterface<bool> {};

// Hair grounded on the source's mesh while the source's mesh is moved, turned and scaled by its matrix: the grounded
// hair took the source's matrix of before the move, when it came first in the document, and grounded its strands off
// it, 0.0377 of the scale from the render's, their texture coordinates 0.8156 off.
TEST_P(GroundedOnSourceTest, FollowsTheSourcesMatrixAtOnceThroughEditsUndoKeysAndAReopen) {
    Evaluate();
    MeetSource(PluginId::GroundStrandsModifier, 0, GroundStrandsBase::Ungrounded);
    if (!GetParam()) Doc().InsertObject(grown_.hair->Remove(), nullptr, source_.hair);
    Evaluate();
    const auto expectRender = [&](const char* when, double scale) {
        SCOPED_TRACE(when);
        ExpectFollowsAndShowsTheRender(*grown_.hair, *source_.hair, scale);
    };
    expectRender("as grounded", 1);

    const Matrix placed = MatrixMove(Vector(3, -2, 1)) * MatrixRotY(0.7) * MatrixScale(Vector(7.3));
    for (PolygonObject* mesh : {sourceMesh_, grownMesh_}) mesh->SetMg(placed * mesh->GetMg());
    Evaluate();
    expectRender("right after the move", 7.3);
    Edit(grown_[1], HairFromGuidesModifier::ViewportFraction, 0.5);
    expectRender("the grounded hair edited", 7.3);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    expectRender("the edit undone", 7.3);

    constexpr int Fps = 30;
    for (PolygonObject* mesh : {sourceMesh_, grownMesh_}) {
        const Vector position = mesh->GetMg().off;
        ASSERT_TRUE(
            Host::SetAnimation(*mesh, DescID(ID_BASEOBJECT_REL_POSITION),
                               {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(5, 0, -3)}}));
    }
    for (const int frame : {3, 7, 0}) {
        SCOPED_TRACE(testing::Message() << "at frame " << frame);
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        expectRender("keyed", 7.3);
    }
    Doc().SetTime(BaseTime(7, Fps));
    Evaluate();
    SaveAndReload();
    FindGrooms();
    Evaluate();
    expectRender("reopened", 7.3);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Orders, GroundedOnSourceTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "ReaderFirst" : "ReaderLast";
});

/// A third groom, named "Third", on a strip of its own, grounded on the mesh of the grown hair, which is grounded on
/// the source's mesh; each comes before the one that it follows in the document.
Groom SourceShareTest::GroundAChainOnTheSource() {
    MeetSource(PluginId::GroundStrandsModifier, 0, GroundStrandsBase::Ungrounded);
    grown_.Add(PluginId::MeshFromStrandsModifier);
    thirdMesh_ = AddQuadStrip(2);
    thirdMesh_->SetMg(MatrixMove(Vector(0, 0.25, -1)) * MatrixRotX(std::numbers::pi / 2));
    Groom third = AddGroom(thirdMesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    third.hair->SetName("Third");
    third[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
    BaseObject* ground = third.Add(PluginId::GroundStrandsModifier, grown_.hair);
    Evaluate();
    Edit(ground, GroundStrandsBase::Ungrounded, false);
    return third;
}

/// The chain's middle, the grown hair, ungrounded so that it follows its own strip in place of the source, which moves
/// by keys played to frames 3, 7 and 0; grounded again at `groundAgainFrame`, the grounding undone, the scene reopened
/// and grounded again: at each step the third groom follows the grown hair and shows the render's strands.
void SourceShareTest::ExpectAChainWhoseMiddleIsUngroundedShowsTheRender(Groom third, double scale,
                                                                        int groundAgainFrame) {
    BaseObject* ground = grown_[2];
    ASSERT_EQ(ground->GetType(), PluginId::GroundStrandsModifier);
    const auto expectRender = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, scale);
    };
    expectRender("as grounded");
    Edit(ground, GroundStrandsBase::Ungrounded, true);
    expectRender("the grown hair ungrounded");
    // The grown hair follows its strip now, which moves by keys.
    constexpr int Fps = 30;
    const Vector position = grownMesh_->GetMg().off;
    ASSERT_TRUE(Host::SetAnimation(*grownMesh_, DescID(ID_BASEOBJECT_REL_POSITION),
                                   {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(0, 0.3, 0)}}));
    for (const int frame : {3, 7, 0}) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        expectRender(frame == 3 ? "keyed, at frame 3" : frame == 7 ? "keyed, at frame 7" : "keyed, at frame 0");
    }
    Doc().SetTime(BaseTime(groundAgainFrame, Fps));
    Evaluate();
    Edit(ground, GroundStrandsBase::Ungrounded, false);
    expectRender(("grounded again, at frame " + std::to_string(groundAgainFrame)).c_str());
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    expectRender("the grounding undone");

    SaveAndReload();
    FindGrooms();
    third.hair = Doc().SearchObject("Third");
    ASSERT_TRUE(third.hair);
    Evaluate();
    expectRender("reopened");
    ground = grown_.hair->GetDown();
    while (ground && ground->GetType() != PluginId::GroundStrandsModifier) ground = ground->GetNext();
    ASSERT_TRUE(ground);
    Edit(ground, GroundStrandsBase::Ungrounded, false);
    expectRender("reopened and grounded again");
}

// The strands that the grown hair's viewport share leaves out came into its grounding only once the third groom asked
// for the mesh of its render's strands, and were handed on ungrounded: 268 of its 297 render strands lay up to 0.87
// units from the render's, and the third groom, grounded on their mesh, 0.82 units, its texture coordinates 0.98 off.
TEST_F(SourceShareTest, TheMeshOfAGroundedShareThatAnotherGroomTakesIsMadeOfGroundedRenderStrands) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    const std::shared_ptr<const Hair> kept = grown_.hair->GetNodeData<HairObject>()->GetRenderHair();
    ASSERT_TRUE(kept);
    const Strands whole = GetStrandsById(std::const_pointer_cast<Quorvel::Plumara::IHair>(
        std::static_pointer_cast<const Quorvel::Plumara::IHair>(kept)));
    const Strands rendered = Render("Grown");
    ASSERT_EQ(whole.size(), rendered.size());
    const auto [strays, gap] = CompareWithRender(whole, rendered);
    EXPECT_EQ(strays, 0);
    EXPECT_LT(gap, 1e-5f) << "a strand of the mesh that the third groom takes is the render's strand";
    ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, 1);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

/// That the mesh that the third groom takes is made of the render strands of the grown hair, named "Grown", and that it
/// and the third groom show their renders.
void ExpectTheChainRendered(BaseObject& source, BaseObject& grown, BaseObject& third) {
    const std::shared_ptr<const Hair> kept = grown.GetNodeData<HairObject>()->GetRenderHair();
    ASSERT_TRUE(kept);
    const auto [strays, gap] = CompareWithRender(GetStrandsById(std::const_pointer_cast<Quorvel::Plumara::IHair>(
                                                     std::static_pointer_cast<const Quorvel::Plumara::IHair>(kept))),
                                                 Render("Grown"));
    EXPECT_EQ(strays, 0);
    EXPECT_LT(gap, 1e-5f) << "a strand of the mesh that the third groom takes is the render's strand";
    {
        SCOPED_TRACE("the grown hair");
        ExpectFollowsAndShowsTheRender(grown, source, 1);
    }
    SCOPED_TRACE("the third groom");
    ExpectFollowsAndShowsTheRender(third, grown, 1);
}

// The grounding of the grown hair, grown by the strands that the third groom's read brings in, through the edits an
// artist makes after it: its share raised, lowered again and the lowering undone, its render count changed, and a
// save and reopen at its share, after which the viewport grounds as before.
TEST_F(SourceShareTest, AGroundingGrownByAnotherGroomsReadKeepsTheRenderThroughShareEditsAndAReopen) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    const auto expectRender = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectTheChainRendered(*source_.hair, *grown_.hair, *third.hair);
    };
    expectRender("as grounded");
    const double share = grown_[1]->GetParameter(HairFromGuidesModifier::ViewportFraction).GetFloat();
    ASSERT_LT(share, 1);
    Edit(grown_[1], HairFromGuidesModifier::ViewportFraction, 1.0);
    expectRender("the share raised");
    Edit(grown_[1], HairFromGuidesModifier::ViewportFraction, share);
    expectRender("the share lowered again");
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    expectRender("the lowering undone");
    Edit(grown_[1], HairFromGuidesModifier::RenderCount, 240);
    expectRender("fewer render strands");
    Edit(grown_[1], HairFromGuidesModifier::RenderCount, 360);
    expectRender("more render strands");

    const Strands shown = GetStrandsById(GetPublishedHair(grown_.hair));
    SaveAndReload();
    FindGrooms();
    third.hair = Doc().SearchObject("Third");
    ASSERT_TRUE(third.hair);
    Evaluate();
    const auto [strays, gap] = CompareWithRender(GetStrandsById(GetPublishedHair(grown_.hair)), shown);
    EXPECT_EQ(strays, 0);
    EXPECT_LT(gap, 1e-6f) << "the reopened viewport grounds as before";
    expectRender("reopened");
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The grown hair ungrounded and grounded again, the third groom grounded on its mesh all the while: the third groom
// laid its strands on the grown hair's mesh by the grown hair's matrix of before the switch of what it follows, and
// its viewport strands lay 69.2 units from the render's while the grown hair was ungrounded and 69.6 once it was
// grounded again, their texture coordinates 0.99 off.
TEST_F(SourceShareTest, AChainOfHairGroundedAgainInTheMiddleShowsTheRender) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    BaseObject* ground = grown_[2];
    ASSERT_EQ(ground->GetType(), PluginId::GroundStrandsModifier);
    Edit(ground, GroundStrandsBase::Ungrounded, true);
    {
        SCOPED_TRACE("the grown hair ungrounded");
        ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, 1);
    }
    Edit(ground, GroundStrandsBase::Ungrounded, false);
    SCOPED_TRACE("grounded again");
    ExpectTheChainRendered(*source_.hair, *grown_.hair, *third.hair);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The chain scaled by 7.3 by its meshes' points and its guides' lengths, then the source's mesh keyed: the third
// groom's viewport strands, grounded once, lay 123.9 units from the render's, which grounded them afresh; at each keyed
// frame 17 of the scale from the render, their texture coordinates 0.41 off.
TEST_F(SourceShareTest, AChainOfHairScaledByPointsAndKeyedShowsTheRender) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    constexpr double Scale = 7.3;
    for (PolygonObject* mesh : {sourceMesh_, grownMesh_, thirdMesh_}) {
        const int count = mesh->GetPointCount();
        for (int point = 0; point < count; ++point) mesh->GetPointW()[point] = mesh->GetPointW()[point] * Scale;
        mesh->Message(MSG_UPDATE);
    }
    for (const Groom* groom : {&source_, &grown_, &third})
        (*groom)[0]->SetParameter(GuidesFromMeshModifier::Length,
                                  Scale * (*groom)[0]->GetParameter(GuidesFromMeshModifier::Length).GetFloat());
    Evaluate();
    {
        SCOPED_TRACE("scaled by points");
        ExpectTheChainRendered(*source_.hair, *grown_.hair, *third.hair);
    }
    constexpr int Fps = 30;
    const Vector position = sourceMesh_->GetMg().off;
    ASSERT_TRUE(Host::SetAnimation(*sourceMesh_, DescID(ID_BASEOBJECT_REL_POSITION),
                                   {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(0, 0.3, 0)}}));
    for (const int frame : {3, 7, 0}) {
        SCOPED_TRACE(testing::Message() << "at frame " << frame);
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        {
            SCOPED_TRACE("the grown hair");
            ExpectFollowsAndShowsTheRender(*grown_.hair, *source_.hair, Scale);
        }
        SCOPED_TRACE("the third groom");
        ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, Scale);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Hair grounded on the mesh of hair grounded on the source's mesh, each before the one that it follows in the
// document: the last of the chain follows the first mesh's move in the same evaluation. After the move the last of
// the chain lay 1.4e-4 of the scale from the render, which grounded every strand anew where the viewport kept the
// record of its share.
TEST_F(SourceShareTest, AChainOfHairGroundedOnHairFollowsTheFirstMeshAtOnce) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    {
        SCOPED_TRACE("as grounded");
        ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, 1);
    }

    const Matrix placed = MatrixMove(Vector(3, -2, 1)) * MatrixRotY(0.7) * MatrixScale(Vector(7.3));
    for (PolygonObject* mesh : {sourceMesh_, grownMesh_, thirdMesh_}) mesh->SetMg(placed * mesh->GetMg());
    Evaluate();
    {
        SCOPED_TRACE("moved, the middle groom");
        ExpectFollowsAndShowsTheRender(*grown_.hair, *source_.hair, 7.3);
    }
    SCOPED_TRACE("moved, the last groom");
    ExpectFollowsAndShowsTheRender(*third.hair, *grown_.hair, 7.3);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

/// How the chain is scaled before the middle groom's grounding is switched.
struct ChainScale {
    const char* name;
    double scale;
    bool byMatrix;
};

void PrintTo(const ChainScale& chainScale, std::ostream* out) {
    *out << chainScale.name;
}

/// With whether the third groom comes after the others in the document rather than before.
class ChainScaleTest : public SourceShareTest, public testing::WithParamInterface<std::tuple<ChainScale, bool>> {};

// The grown hair ungrounded, so that it follows its own strip in place of the source, and grounded again, under a
// third groom that shows all its strands: the third groom took the grown hair's new matrix only after it had laid its
// strands, which already stood in that matrix's space, on the grown hair's mesh by the matrix of before, and showed
// them 69 units from the render.
TEST_P(ChainScaleTest, AChainWhoseMiddleTakesAnotherObjectToFollowShowsTheRender) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    Edit(third[1], HairFromGuidesModifier::ViewportFraction, 1.0);
    const double scale = std::get<0>(GetParam()).scale;
    const bool byMatrix = std::get<0>(GetParam()).byMatrix;
    if (std::get<1>(GetParam())) {
        std::unique_ptr<BaseObject> moved = third.hair->Remove();
        BaseObject* last = Doc().GetFirstObject();
        while (last->GetNext()) last = last->GetNext();
        Doc().InsertObject(std::move(moved), nullptr, last);
        Evaluate();
    }
    if (byMatrix) {
        ScaleSourceByMatrix(scale);
    } else if (scale != 1) {
        ScaleSource(scale);
    }
    ExpectAChainWhoseMiddleIsUngroundedShowsTheRender(third, scale, 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scales, ChainScaleTest,
                         testing::Combine(testing::Values(ChainScale{"One", 1, false},
                                                          ChainScale{"ByPoints", 7.3, false},
                                                          ChainScale{"ByMatrix", 7.3, true}),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<ChainScale, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "ThirdLast" : "ThirdFirst");
                         });

/// A modifier of the third groom, set where the hair object's matrix shapes what it does.
struct FollowedModifier {
    const char* name;
    /// Adds the modifier to the third groom, whose last operator grounds it on the grown hair, and sets it up;
    /// `obstacle` is a strip across the third groom's strands, apart from every hair.
    void (*add)(Groom& third, BaseObject& obstacle);
};

void PrintTo(const FollowedModifier& modifier, std::ostream* out) {
    *out << modifier.name;
}

/// Adds a modifier that collides with `obstacle` alone.
void AddColliding(Groom& third, int type, int list, int off, BaseObject& obstacle) {
    BaseObject* modifier = third.Add(type);
    InExcludeData objects;
    objects.InsertObject(&obstacle, 1);
    modifier->SetParameter(list, GeData(InExcludeData::TypeId, objects));
    modifier->SetParameter(off, false);
}

/// Bakes the third groom's hair before its grounding, as a scene from before keeps the bake: in the space that the
/// hair object would have without its lock.
void AddOlderBake(Groom& third, BaseObject&) {
    Press(third[1], BakeableInterface::BakeButton);
    BaseObject* baked = third.hair->GetDown();
    ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    baked->GetDataInstance()->SetBool(BakedHairModifier::UnlockedSpace, false);
    baked->GetNodeData<BakedHairModifier>()->InvalidateGrounding();
    Evaluate();
    third.operators = {baked, baked->GetNext()};
    ASSERT_EQ(third[1]->GetType(), PluginId::GroundStrandsModifier);
}

/// Edit Guides after the grounding, some of whose control points the move tool drags.
void AddTransformedEdit(Groom& third, BaseObject&) {
    BaseObject* op = third.Add(PluginId::EditGuidesModifier);
    Evaluate();
    GetActiveDocument()->SetActiveObject(op);
    auto& edit = dynamic_cast<EditGuidesModifier&>(*PlModifier::FromObject(op));
    const std::shared_ptr<Hair> shown = GetPlugHair(op, PlugId::OutputStrands);
    ASSERT_TRUE(shown && shown->GetStrandCount() > 8);
    std::vector<bool> selection(shown->GetStrandCount(), false);
    for (int strand = 0; strand < 8; ++strand) selection[strand] = true;
    edit.SetStrandSelection(selection);
    Evaluate();
    Edit(op, EditGuidesModifier::EditingMode, 2);
    constexpr int MoveTool = 200000088;
    GetActiveDocument()->SetAction(MoveTool);
    Evaluate();
    const Matrix start = op->GetMg();
    std::vector<Matrix> path;
    for (int step = 1; step <= 4; ++step) path.push_back(MatrixMove(Vector(0.05 * step, 0.1 * step, 0)) * start);
    ASSERT_TRUE(Host::DragObject(*op, path));
    Evaluate();
    const auto [strays, gap] =
        CompareWithRender(GetStrandsById(GetPlugHair(op, PlugId::OutputStrands)), GetStrandsById(shown));
    EXPECT_EQ(strays, 0);
    EXPECT_GT(gap, 0.05f) << "the drag moves the selected strands";
    GetActiveDocument()->SetActiveObject(third.hair);
    Evaluate();
}

/// Adopt External Guides after the grounding, whose control guides, on a strip of their own, are longer than the
/// reference.
void AddAdoption(Groom& third, BaseObject&) {
    PolygonObject* strip = AddQuadStrip(2);
    strip->SetMg(MatrixMove(Vector(0, 0.25, -1)) * MatrixRotX(std::numbers::pi / 2));
    const Groom reference = AddGroom(strip, {PluginId::GuidesFromMeshModifier});
    const Groom control = AddGroom(strip, {PluginId::GuidesFromMeshModifier});
    control[0]->SetParameter(GuidesFromMeshModifier::Length,
                             1.5 * control[0]->GetParameter(GuidesFromMeshModifier::Length).GetFloat());
    BaseObject* adopt = third.Add(PluginId::AdoptExternalGuidesModifier);
    adopt->SetParameter(AdoptExternalGuidesModifier::ReferenceHair, BaseLink(reference.hair));
    adopt->SetParameter(AdoptExternalGuidesModifier::ControlHair, BaseLink(control.hair));
}

/// The curves that Curves from Strands exports from the hair object of that name, in the world, by the ids of the
/// strands that the viewport shows in the same order.
Strands ExportCurves(BaseObject& hair) {
    BaseObject* curves = hair.GetDownLast();
    EXPECT_EQ(curves->GetType(), PluginId::CurvesFromStrandsModifier);
    Press(curves, CurvesFromStrandsModifier::Export);
    const BaseObject* exported = GetActiveDocument()->GetActiveObject();
    const SplineObject* spline = exported ? exported->As<SplineObject>() : nullptr;
    EXPECT_TRUE(spline && exported != &hair);
    if (!spline) return {};
    const std::shared_ptr<Quorvel::Plumara::IHair> shown = GetPublishedHair(&hair);
    const StrandPoints points = GetAllStrands(*shown);
    Strands strands;
    std::size_t next = 0;
    for (std::size_t strand = 0; strand < points.size(); ++strand) {
        std::vector<Geometry::Vector3f>& placed = strands[shown->GetStrandIds()[strand]];
        for (std::size_t point = 0; point < points[strand].size() && next < spline->GetPointR().size(); ++point)
            placed.push_back(GetCommonValue(exported->GetMg() * spline->GetPointR()[next++]));
    }
    EXPECT_EQ(next, spline->GetPointR().size()) << "points of the curves";
    std::ignore = const_cast<BaseObject*>(exported)->Remove();
    return strands;
}

/// The strands of the hair object of that name in a render, in the world.
Strands RenderInWorld(const char* name) {
    Strands rendered;
    EXPECT_TRUE(Host::WithRenderClone(*GetActiveDocument(), [&](BaseDocument& clone) {
        BaseObject* hairObject = clone.SearchObject(name);
        rendered = InWorld(GetStrandsById(GetPublishedHair(hairObject)), hairObject->GetMg());
        return true;
    }));
    return rendered;
}

/// The strands of the hair object of that name that the Alembic saver writes into a file of their own, read back.
Strands SaveAlembic(const std::string& folder, const char* name) {
    BaseList2D* options = Host::GetSaverOptions("abc");
    EXPECT_TRUE(options);
    if (!options) return {};
    const BaseTime now = GetActiveDocument()->GetTime();
    options->SetParameter(DescID(AlembicSaver::StartTime), now);
    options->SetParameter(DescID(AlembicSaver::EndTime), now);
    options->SetParameter(DescID(AlembicSaver::FilePerNode), true);
    const std::string file = folder + "/chain.abc";
    String error;
    EXPECT_TRUE(SaveDocument(GetActiveDocument(), file, &error)) << error;
    const std::string written = folder + "/chain_" + name + ".ABC";
    const auto read = std::make_shared<Hair>();
    EXPECT_TRUE(read->LoadFromFile(std::wstring(written.begin(), written.end()).c_str(), {}, true)) << written;
    return GetStrandsById(read);
}

// The chain's middle ungrounded, so that what the third groom follows switches, and grounded again, keyed, and
// reopened, at scales 1 and 7.3 by matrix: right after each switch the curves that Curves from Strands exports and the
// archive that the Alembic saver writes hold the render's strands where the render has them, in the world.
TEST_F(SourceShareTest, CurvesAndAnArchiveMadeRightAfterAFollowSwitchHoldTheRender) {
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    Edit(third[1], HairFromGuidesModifier::ViewportFraction, 1.0);
    third.Add(PluginId::CurvesFromStrandsModifier);
    Evaluate();
    for (const double scale : {1.0, 7.3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        if (scale != 1) {
            const Matrix placed = MatrixMove(Vector(3, -2, 1)) * MatrixRotY(0.7) * MatrixScale(Vector(scale));
            for (PolygonObject* mesh : {sourceMesh_, grownMesh_, thirdMesh_}) mesh->SetMg(placed * mesh->GetMg());
            Evaluate();
        }
        const auto expectRender = [&](const char* when) {
            SCOPED_TRACE(when);
            BaseObject* hair = Doc().SearchObject("Third");
            ASSERT_TRUE(hair);
            const Strands rendered = RenderInWorld("Third");
            ASSERT_GT(rendered.size(), 100u);
            for (const auto& [made, strands] : {std::pair{"the curves", ExportCurves(*hair)},
                                                std::pair{"the archive", SaveAlembic(folder_.Path(), "Third")}}) {
                const auto [strays, gap] = CompareWithRender(strands, rendered);
                EXPECT_EQ(strands.size(), rendered.size()) << made;
                EXPECT_EQ(strays, 0) << made;
                EXPECT_LT(gap / scale, 1e-5f) << made << " hold the render's strands";
            }
        };
        BaseObject* ground = grown_[2];
        ASSERT_EQ(ground->GetType(), PluginId::GroundStrandsModifier);
        expectRender("as grounded");
        Edit(ground, GroundStrandsBase::Ungrounded, true);
        expectRender("the grown hair ungrounded");
        constexpr int Fps = 30;
        const Vector position = grownMesh_->GetMg().off;
        ASSERT_TRUE(
            Host::SetAnimation(*grownMesh_, DescID(ID_BASEOBJECT_REL_POSITION),
                               {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + Vector(0, 0.3, 0)}}));
        Doc().SetTime(BaseTime(5, Fps));
        Evaluate();
        expectRender("keyed, at frame 5");
        Edit(ground, GroundStrandsBase::Ungrounded, false);
        expectRender("grounded again at frame 5");
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        expectRender("the grounding undone");
        Doc().SetTime(BaseTime(0, Fps));
        Evaluate();
        Edit(ground, GroundStrandsBase::Ungrounded, false);
        expectRender("grounded again at frame 0");
    }
    SaveAndReload();
    FindGrooms();
    Evaluate();
    BaseObject* ground = grown_.hair->GetDown();
    while (ground && ground->GetType() != PluginId::GroundStrandsModifier) ground = ground->GetNext();
    ASSERT_TRUE(ground);
    Edit(ground, GroundStrandsBase::Ungrounded, true);
    const Strands rendered = RenderInWorld("Third");
    const auto [strays, gap] = CompareWithRender(ExportCurves(*Doc().SearchObject("Third")), rendered);
    EXPECT_EQ(strays, 0) << "reopened and ungrounded";
    EXPECT_LT(gap / 7.3, 1e-5f) << "reopened and ungrounded";
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

/// With whether the chain is moved, turned and scaled 7.3 by matrix after the follow began.
class FollowedModifierTest : public SourceShareTest,
                             public testing::WithParamInterface<std::tuple<FollowedModifier, bool>> {};

// The grown hair ungrounded, so that it follows its own strip in place of the source, keyed, grounded again, the
// grounding undone and the scene reopened, under a third groom whose modifier reads the hair object's matrix: the
// modifier took the third groom's own matrix, which follows the grown hair's only later in the pass, and so placed
// the strands, its obstacles or its control guides by the grown hair's matrix of before the switch. The viewport lay
// from the render up to 61.6 units with the Oscillator, 5.7 with Push Away (51.9 of the scale once placed), 61.6 with
// Resolve Collisions and 34.9 with Adopt External Guides; the older Baked Hair 2.7e-5 of the scale. Noise and Gravity
// measure the matrix again in the next pass, and Clump and Edit Guides read it only while the artist edits: they
// showed no gap.
TEST_P(FollowedModifierTest, AModifierAfterTheGroundingOfAChainWhoseMiddleTakesAnotherObjectToFollowShowsTheRender) {
    const FollowedModifier& row = std::get<0>(GetParam());
    const bool byMatrix = std::get<1>(GetParam());
    Evaluate();
    Groom third = GroundAChainOnTheSource();
    Edit(third[1], HairFromGuidesModifier::ViewportFraction, 1.0);
    PolygonObject* obstacle = AddQuadStrip(2);
    obstacle->SetName("Obstacle");
    obstacle->SetMg(MatrixMove(Vector(-0.5, 0.25, -0.8)) * MatrixRotX(std::numbers::pi / 2) * MatrixScale(Vector(2)));
    row.add(third, *obstacle);
    if (HasFatalFailure()) return;
    Evaluate();
    const double scale = byMatrix ? 7.3 : 1;
    if (byMatrix) {
        const Matrix placed = MatrixMove(Vector(3, -2, 1)) * MatrixRotY(0.7) * MatrixScale(Vector(scale));
        for (PolygonObject* mesh : {sourceMesh_, grownMesh_, thirdMesh_, obstacle}) mesh->SetMg(placed * mesh->GetMg());
        Evaluate();
    }
    ExpectAChainWhoseMiddleIsUngroundedShowsTheRender(third, scale, 5);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, FollowedModifierTest,
    testing::Combine(
        testing::Values(
            FollowedModifier{"NoiseInWorldSpace",
                             [](Groom& third, BaseObject&) {
                                 third.Add(PluginId::NoiseModifier)->SetParameter(NoiseModifier::WorldSpace, true);
                             }},
            FollowedModifier{"Oscillator", [](Groom& third, BaseObject&) { third.Add(PluginId::OscillatorModifier); }},
            FollowedModifier{"PushAway",
                             [](Groom& third, BaseObject& obstacle) {
                                 AddColliding(third, PluginId::PushAwayFromSurfaceModifier,
                                              PushAwayFromSurfaceModifier::CollisionObjects,
                                              PushAwayFromSurfaceModifier::CollideWithDistributionMesh, obstacle);
                             }},
            FollowedModifier{"ResolveCollisions",
                             [](Groom& third, BaseObject& obstacle) {
                                 AddColliding(third, PluginId::ResolveCollisionsModifier,
                                              ResolveCollisionsModifier::CollisionObjects,
                                              ResolveCollisionsModifier::CollideWithDistributionMesh, obstacle);
                             }},
            FollowedModifier{"Clump", [](Groom& third, BaseObject&) { third.Add(PluginId::ClumpModifier); }},
            FollowedModifier{"Gravity",
                             [](Groom& third, BaseObject&) {
                                 third.Add(PluginId::GravityModifier)->SetParameter(GravityModifier::Force, 20.0);
                             }},
            FollowedModifier{"TransformedEditGuides", AddTransformedEdit},
            FollowedModifier{"OlderBakedHair", AddOlderBake}, FollowedModifier{"AdoptExternalGuides", AddAdoption}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<FollowedModifier, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Placed" : "InPlace");
    });

// The source linked before it first grows, edited, the edit undone, keyed frames of it, a reopened scene, and the
// source unlinked and linked again: it shows what it shows alone at each, and the grown hair is the render's.
TEST_F(SourceShareTest, TheSourceShowsItsShareThroughEditsUndoKeysAReopenAndAnUnlink) {
    source_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
    GrowOnSource();
    Evaluate();
    {
        SCOPED_TRACE("linked before the source grew");
        ExpectSourceShowsItsShare(1);
    }
    const Shown before = GetShown(source_.hair);

    Edit(source_[0], GuidesFromMeshModifier::Length, 30.0);
    {
        SCOPED_TRACE("the source edited");
        EXPECT_FALSE(GetShown(source_.hair) == before);
        ExpectSourceShowsItsShare(1);
    }
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    {
        SCOPED_TRACE("the edit undone");
        EXPECT_TRUE(GetShown(source_.hair) == before);
        ExpectSourceShowsItsShare(1);
    }
    // A render of another strand count, where the share keeps its count: the grown hair takes a new mesh, not the
    // old one moved.
    const std::size_t shownCount = before.polygons.size();
    Edit(source_[1], HairFromGuidesModifier::RenderCount, 61);
    {
        SCOPED_TRACE("another render count");
        EXPECT_EQ(GetShown(source_.hair).polygons.size(), shownCount);
        ExpectSourceShowsItsShare(1);
    }

    constexpr int Fps = 30;
    ASSERT_TRUE(Host::SetAnimation(*source_[0], DescID(GuidesFromMeshModifier::Length),
                                   {{BaseTime(0, Fps), 20.0}, {BaseTime(10, Fps), 60.0}}));
    for (const int frame : {3, 7}) {
        SCOPED_TRACE(testing::Message() << "at frame " << frame);
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        ExpectSourceShowsItsShare(1);
    }
    const Shown keyed = GetShown(source_.hair);

    SaveAndReload();
    source_.hair = Doc().SearchObject("Source");
    grown_.hair = Doc().SearchObject("Grown");
    ASSERT_TRUE(source_.hair && grown_.hair);
    source_.operators = {source_.hair->GetDown(), source_.hair->GetDown()->GetNext(), source_.hair->GetDownLast()};
    grown_.operators = {grown_.hair->GetDown(), grown_.hair->GetDownLast()};
    Evaluate();
    {
        SCOPED_TRACE("reopened");
        EXPECT_TRUE(GetShown(source_.hair) == keyed);
        ExpectSourceShowsItsShare(1);
    }

    const auto link = [&](const BaseObject* mesh) {
        String error;
        EXPECT_TRUE(
            Host::EditParameter(*grown_[0], GuidesFromMeshModifier::DistributionMesh, GeData(BaseLink(mesh)), &error))
            << error;
        Evaluate();
        Evaluate();
    };
    link(AddQuadStrip(1));
    EXPECT_FALSE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
    EXPECT_EQ(source_.hair->GetNodeData<HairObject>()->GetRenderMesh(), nullptr);
    EXPECT_TRUE(GetShown(source_.hair) == keyed) << "unlinked";
    link(source_.hair);
    {
        SCOPED_TRACE("linked again");
        EXPECT_TRUE(GetShown(source_.hair) == keyed);
        ExpectSourceShowsItsShare(1);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A copy of the source, a copy of the grown hair, the grown hair, both readers or the source deleted and each deletion
// undone, and a reopen: the source shows what it shows alone throughout, lets go of the render's mesh once nothing
// reads it, and the grown hair is the render's as before.
TEST_F(SourceShareTest, TheSourceShowsItsShareThroughCopiesDeletionsTheirUndoAndAReopen) {
    GrowOnSource();
    Evaluate();
    ExpectSourceShowsItsShare(1);
    const Shown alone = GetShown(source_.hair);
    const Strands rendered = Render("Grown");
    const auto deleteWithUndo = [&](BaseObject* object) {
        Doc().StartUndo();
        Doc().AddUndo(UNDOTYPE::DELETEOBJ, object);
        object->Remove().reset();
        Doc().EndUndo();
        Evaluate();
        Evaluate();
    };
    const auto expectAlone = [&](const BaseObject* hairObject) {
        const HairObject& data = *hairObject->GetNodeData<HairObject>();
        EXPECT_FALSE(data.IsRenderHairWanted());
        EXPECT_EQ(data.GetRenderMesh(), nullptr) << "the render's mesh is let go";
        EXPECT_TRUE(GetShown(const_cast<BaseObject*>(hairObject)) == alone);
    };

    {
        SCOPED_TRACE("a copy of the source, which nothing reads");
        BaseObject* copy = Doc().InsertObject(source_.hair->GetClone());
        copy->SetName("Copy");
        Evaluate();
        Evaluate();
        expectAlone(copy);
        ExpectSourceShowsItsShare(1);
        copy->Remove().reset();
    }
    {
        SCOPED_TRACE("a copy of the grown hair, and the grown hair deleted");
        BaseObject* reader = Doc().InsertObject(grown_.hair->GetClone());
        reader->SetName("Reader");
        deleteWithUndo(grown_.hair);
        const HairObject& source = *source_.hair->GetNodeData<HairObject>();
        EXPECT_TRUE(source.IsRenderHairWanted());
        EXPECT_NE(source.GetRenderMesh(), nullptr);
        EXPECT_TRUE(GetShown(source_.hair) == alone);
        const Strands shown = GetStrandsById(GetPublishedHair(reader));
        const auto [strays, gap] = CompareWithRender(shown, Render("Reader"));
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands of the copy have no render strand";
        EXPECT_LT(gap, 1e-5f);
        EXPECT_TRUE(Render("Reader") == rendered) << "the copy grows what the grown hair grew";

        deleteWithUndo(reader);
        expectAlone(source_.hair);
        ASSERT_TRUE(Doc().DoUndo());
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        FindGrooms();
        Doc().SearchObject("Reader")->Remove().reset();
        Evaluate();
        ExpectSourceShowsItsShare(1);
        EXPECT_TRUE(Render("Grown") == rendered);
    }
    {
        SCOPED_TRACE("the source deleted");
        deleteWithUndo(source_.hair);
        TakeConsole();
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        FindGrooms();
        EXPECT_TRUE(GetShown(source_.hair) == alone);
        ExpectSourceShowsItsShare(1);
        EXPECT_TRUE(Render("Grown") == rendered);
    }
    {
        SCOPED_TRACE("reopened");
        SaveAndReload();
        FindGrooms();
        Evaluate();
        EXPECT_TRUE(GetShown(source_.hair) == alone);
        ExpectSourceShowsItsShare(1);
        EXPECT_TRUE(Render("Grown") == rendered);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
