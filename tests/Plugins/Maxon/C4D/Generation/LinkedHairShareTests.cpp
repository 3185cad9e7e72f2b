// A hair object that grows on, or is shaped by, what another hair object makes of its strands: the viewport shows the
// strands that a render grows of the ids that it shows, whatever share of its strands the other one shows.

#include <map>
#include <numbers>
#include <string>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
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

    // Nothing grows on the source any more: it makes the mesh of its share alone, at the second evaluation.
    const int wholeCount = sourcePolygonCount();
    grown_.hair->SetDeformMode(false);
    Evaluate();
    Evaluate();
    EXPECT_FALSE(source_.hair->GetNodeData<HairObject>()->IsRenderHairWanted());
    EXPECT_LT(sourcePolygonCount(), wholeCount) << "the mesh of the source's share";
    grown_.hair->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(sourcePolygonCount(), wholeCount);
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
        if (scale != 1.0) ScaleSource(scale);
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
                                         MeshLink{"Ground", PluginId::GroundStrandsModifier, 0}),
                         [](const testing::TestParamInfo<MeshLink>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
