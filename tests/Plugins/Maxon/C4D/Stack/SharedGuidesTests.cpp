#include <map>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;

/// Hair grown again from guides that Guides from Hair makes of hair of which the viewport shows a share.
class SharedGuides : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        strip_ = AddQuadStrip(16);
        groom_ = AddGroom(
            strip_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                     PluginId::GuidesFromHairModifier, PluginId::HairFromGuidesModifier, PluginId::FrizzModifier});
        groom_.hair->SetName("Regrown");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 1010);
        groom_[3]->SetParameter(HairFromGuidesModifier::RenderCount, 3000);
        Evaluate();
    }

    Strays Compare() const {
        const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_FALSE(viewport.empty());
        return FindStrays(viewport, Render("Regrown"), 1e-5f);
    }

    PolygonObject* strip_ = nullptr;
    Groom groom_;
};

// Every strand that reaches Guides from Hair is a guide of the hair grown after it: a share of them would be other
// guides, and the hair grown from them other hair, than a render's.
TEST_F(SharedGuides, HairGrownFromTheGuidesOfAShareIsTheRendersHair) {
    for (const double first : {1.0, 0.5, 0.1}) {
        for (const double second : {1.0, 0.1}) {
            SCOPED_TRACE(testing::Message() << "shares " << first << " and " << second);
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, first);
            Edit(groom_[3], HairFromGuidesModifier::ViewportFraction, second);
            const Strays strays = Compare();
            EXPECT_EQ(strays.count, 0) << "of " << GetStrandsById(GetPublishedHair(groom_.hair)).size() << ", up to "
                                       << strays.largest;
        }
    }

    // Through a deletion of the second Hair from Guides, its undo and a reopen.
    Doc().SetActiveObject(groom_[3]);
    ASSERT_TRUE(Host::PressKey(KEY_DELETE));
    Evaluate();
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(Compare().count, 0) << "the deletion undone";
    SaveAndReload();
    Evaluate();
    groom_.hair = Doc().SearchObject("Regrown");
    EXPECT_EQ(Compare().count, 0) << "reopened";
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Only hair grown from the guides asks for every strand: guides that nothing grows hair from show those of the share.
TEST_F(SharedGuides, TheViewportGrowsEveryStrandOnlyForHairGrownFromTheGuides) {
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    const auto growsEveryStrand = [&] { return PlModifier::FromObject(groom_[1])->IsUsingRenderCount(); };
    EXPECT_TRUE(growsEveryStrand());
    groom_[3]->SetDeformMode(false);
    Evaluate();
    EXPECT_FALSE(growsEveryStrand()) << "the second Hair from Guides off";
    groom_[3]->SetDeformMode(true);
    Evaluate();
    EXPECT_TRUE(growsEveryStrand()) << "and on again";
    EXPECT_EQ(Compare().count, 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// ---- exploration ----
// Hair from Guides after another guides source, or after a converter, grows from other guides than these: the
// viewport then grows its share alone.
TEST_F(SharedGuides, TheViewportGrowsItsShareWhereOtherGuidesComeBetween) {
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    const auto growsEveryStrand = [&] { return PlModifier::FromObject(groom_[1])->IsUsingRenderCount(); };
    for (const int type :
         {PluginId::GuidesFromMeshModifier, PluginId::GuidesFromHairModifier, PluginId::MeshFromStrandsModifier}) {
        SCOPED_TRACE(type);
        BaseObject* between = groom_.hair->InsertChild(BaseObject::Alloc(type), groom_[2]);
        if (type == PluginId::GuidesFromMeshModifier) {
            between->SetParameter(GuidesFromMeshModifier::Count, 40);
            PlOperator::FromObject(between)->SetInputMesh(strip_);
        }
        Evaluate();
        // Guides from Hair after it turns every strand into a guide as well.
        EXPECT_EQ(growsEveryStrand(), type == PluginId::GuidesFromHairModifier);
        if (type != PluginId::MeshFromStrandsModifier) {
            EXPECT_EQ(Compare().count, 0);
        }
        between->SetDeformMode(false);
        Evaluate();
        EXPECT_TRUE(growsEveryStrand()) << "switched off";
        between->Delete();
        Evaluate();
    }
    EXPECT_EQ(Compare().count, 0);
    TakeConsole();
}

// The guides that Edit Guides shows after Guides from Hair are a render's: strokes at a share land on the render's
// guides, and the hair grown from them is the render's through keyed shares, a reopen and any number of threads.
TEST_F(SharedGuides, AnEditAtAShareLandsOnTheRendersGuides) {
    BaseObject* edit = groom_.hair->InsertChild(BaseObject::Alloc(PluginId::EditGuidesModifier), groom_[2]);
    Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
    const std::shared_ptr<Hair> guides = GetPlugHair(edit, PlugId::OutputStrands);
    ASSERT_TRUE(guides);
    EXPECT_EQ(guides->GetStrandCount(), GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount());
    Doc().SetActiveObject(edit);
    std::vector<bool> selection(guides->GetStrandCount(), false);
    for (std::size_t strand = 0; strand < selection.size(); strand += 7) selection[strand] = true;
    dynamic_cast<EditGuidesModifier&>(*PlModifier::FromObject(edit)).SetStrandSelection(selection);
    Evaluate();
    Edit(edit, EditGuidesModifier::EditingMode, 2);
    constexpr int MoveTool = 200000088;
    Doc().SetAction(MoveTool);
    Evaluate();
    const Matrix start = edit->GetMg();
    std::vector<Matrix> path;
    for (int step = 1; step <= 5; ++step) path.push_back(MatrixMove(Vector(0.05 * step, 0.1 * step, 0)) * start);
    ASSERT_TRUE(Host::DragObject(*edit, path));
    Doc().SetActiveObject(nullptr);
    Evaluate();
    EXPECT_FALSE(GetStrandsById(GetPlugHair(edit, PlugId::OutputStrands)) == GetStrandsById(guides));
    EXPECT_EQ(Compare().count, 0) << "edited";

    constexpr int Fps = 30;
    ASSERT_TRUE(Host::SetAnimation(*groom_[1], DescID(HairFromGuidesModifier::ViewportFraction),
                                   {{BaseTime(0, Fps), 0.05}, {BaseTime(10, Fps), 0.6}}));
    ASSERT_TRUE(Host::SetAnimation(*groom_[3], DescID(HairFromGuidesModifier::ViewportFraction),
                                   {{BaseTime(0, Fps), 0.6}, {BaseTime(10, Fps), 0.05}}));
    for (const int frame : {3, 7}) {
        Doc().SetTime(BaseTime(frame, Fps));
        Evaluate();
        EXPECT_EQ(Compare().count, 0) << "at frame " << frame;
    }
    SaveAndReload();
    Evaluate();
    groom_.hair = Doc().SearchObject("Regrown");
    EXPECT_EQ(Compare().count, 0) << "reopened";
    const auto shown = [&](int threads) {
        return WithThreads(threads, [&] {
            Doc().SetTime(BaseTime(2, Fps));
            Evaluate();
            Doc().SetTime(BaseTime(7, Fps));
            Evaluate();
            return GetStrandsById(GetPublishedHair(groom_.hair));
        });
    };
    EXPECT_TRUE(shown(1) == shown(8));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
