/*
 * Checks the guides that a modifier makes from finished hair: the same strands, points and ids,
 * computed again only when the hair changes. The fixture stacks three operators, so that mesh
 * guides feed the hair and the hair feeds the guides under test, and the tests compare the output
 * plugs of the last two.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;

class GuidesFromHairModifierTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        groom_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                            PluginId::GuidesFromHairModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 10);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 600);
        Evaluate();
    }

    std::shared_ptr<Hair> GetHair() const { return GetPlugHair(groom_[1], PlugId::OutputHair); }
    std::shared_ptr<Hair> GetGuides() const { return GetPlugHair(groom_[2], PlugId::OutputGuides); }

    Groom groom_;
};

TEST_F(GuidesFromHairModifierTest, EveryStrandOfTheHairBecomesAGuideWithItsPointsAndId) {
    const std::shared_ptr<Hair> hair = GetHair(), guides = GetGuides();
    ASSERT_TRUE(hair && guides);
    // More strands than the 10 mesh guides shows that the third operator has grown hair to read,
    // not just the first one's guides.
    ASSERT_GT(hair->GetStrandCount(), 10);
    EXPECT_EQ(guides->GetStrandCount(), hair->GetStrandCount());
    EXPECT_EQ(GetAllStrands(*guides), GetAllStrands(*hair));
    EXPECT_EQ(ToVector(guides->ReadStrandIds()), ToVector(hair->ReadStrandIds()));
    EXPECT_TRUE(PlOperator::FromObject(groom_[2])->OutputHoldsGuides());
    EXPECT_EQ(GetPublishedHair(groom_.hair)->GetStrandCount(), hair->GetStrandCount());
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(GuidesFromHairModifierTest, ItComputesOnlyWhenItsInputChangesAndNotWhileSwitchedOff) {
    const std::uint32_t stamp = GetGuides()->GetDirty();
    Evaluate();
    EXPECT_EQ(GetGuides()->GetDirty(), stamp);

    // While the operator is switched off, halving its input leaves the last guides and their dirty
    // stamp as they were; switched on again, it catches up.
    groom_[2]->SetDeformMode(false);
    Edit(groom_[1], HairFromGuidesModifier::RenderCount, 300);
    EXPECT_EQ(GetGuides()->GetDirty(), stamp);

    groom_[2]->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(GetGuides()->GetStrandCount(), GetHair()->GetStrandCount());
    // Fewer than 310: the guides come from the count of 300 that was set while the operator was
    // off.
    EXPECT_LT(GetGuides()->GetStrandCount(), 600 / 2 + 10);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
