#include <map>
#include <vector>

#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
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

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
