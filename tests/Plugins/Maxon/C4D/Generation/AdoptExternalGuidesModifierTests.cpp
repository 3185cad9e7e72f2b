/*
 * Compares the modifier's strands with those the engine's operator makes when run directly on the
 * same input. Two further grooms supply the guides: one stays as the reference, the other is the
 * control whose test operator the tests alter. Strands should move only by the difference between
 * the two, so they pass through while both are alike or one link is missing.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/AdoptExternalGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using A = AdoptExternalGuidesModifier;

/// The reference and the control are alike at first: test guides on a strip, lifted by a test operator.
class AdoptExternalGuidesModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::AdoptExternalGuidesModifier);
        const int lift = GetSpareTypes(PluginId::AdoptExternalGuidesModifier).first;
        // Has to come before the grooms are made, since they create an operator of this type.
        TestOperator::Replace({lift});
        // Both grooms stand on one strip with the same operators, so their guides start out equal.
        const PolygonObject* strip = AddQuadStrip(2);
        for (Groom* groom : {&reference_, &control_})
            *groom = AddGroom(strip, {PluginId::GuidesFromMeshModifier, lift});
        Evaluate();
    }

    void Link() {
        Edit(modifier_, A::ReferenceHair, BaseLink(reference_.hair));
        Edit(modifier_, A::ControlHair, BaseLink(control_.hair));
    }

    // Reads behind the second operator, so the guides include the lift.
    static std::shared_ptr<Hair> GetGuides(const Groom& groom) { return GetPlugHair(groom[1], PlugId::OutputStrands); }

    /// What the engine's operator makes of the modifier's input, bound to the reference as it is now.
    StrandPoints AdoptByEngine(float amount) const {
        const std::shared_ptr<Hair> input = GetPlugHair(modifier_, PlugId::InputStrands);
        // Works on a copy, because Apply changes the hair it is given and the plug's hair is still
        // the modifier's input.
        Hair hair;
        hair.CopyFrom__deprecated(*input);
        Quorvel::Plumara::AdoptExternalGuides adopter;
        adopter.SetParameterValue(Quorvel::Plumara::AdoptExternalGuides::Amount, amount);
        const Geometry::Xform3f identity = Geometry::Xform3f::Identity();
        // The bindings must exist before Apply uses them. EXPECT is used here because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(adopter.CreateBindings(hair, *GetGuides(reference_), *GetGuides(control_), identity));
        EXPECT_TRUE(adopter.Apply(hair, *GetGuides(control_), input->GetDistributionMeshSA().get(), identity));
        return GetAllStrands(hair);
    }

    Groom reference_, control_;
};

TEST_F(AdoptExternalGuidesModifierTest, WithoutBothGuidesTheStrandsPassThrough) {
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    // One link alone is not enough: the modifier computes, yet returns its strands unchanged and
    // reports nothing.
    Edit(modifier_, A::ControlHair, BaseLink(control_.hair));
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(AdoptExternalGuidesModifierTest, StrandsFollowTheControlGuidesAsTheEngineMovesThem) {
    Link();
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands())) << "Guides at rest move nothing";

    // Only the control is lifted; the reference keeps its height, and the gap between them is what
    // moves the strands.
    Edit(control_[1], TestOperator::Height, 2.5);
    const StrandPoints followed = GetOutputStrands();
    EXPECT_NE(followed, GetAllStrands(MakeStrands()));
    EXPECT_EQ(followed, AdoptByEngine(1));

    Edit(modifier_, A::Amount, 0.5);
    EXPECT_EQ(GetOutputStrands(), AdoptByEngine(0.5f));
    // Checks only that the group setting triggers a computation without a message, not where the
    // strands end up.
    Edit(modifier_, A::StrandGroup, 1);
    EXPECT_TRUE(HasComputed());
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(AdoptExternalGuidesModifierTest, ControlGuidesOfAnotherCountCannotBeFollowed) {
    Link();
    TestOperator::Of(control_[0]).shape = [](Hair& hair) { Fill(hair, TestHair::Uniform(2, 3)); };
    // The shape was set directly on the operator and not as a parameter, so the operator has to be
    // told to compute again.
    TestOperator::Of(control_[0]).InvalidateOperator(Invalidation::Full);
    Evaluate();
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr("Binding failed")));
}

TEST_F(AdoptExternalGuidesModifierTest, AnOperatorLinkedStandsForItsHairObject) {
    // Links the operator beneath the control's hair; reading the parameter back must give the hair
    // object above it.
    Edit(modifier_, A::ControlHair, BaseLink(control_[1]));
    EXPECT_EQ(modifier_->GetParameter(A::ControlHair).GetLink(&Doc()), control_.hair);
    Edit(modifier_, A::ReferenceHair, BaseLink(groom_[0]));
    EXPECT_EQ(modifier_->GetParameter(A::ReferenceHair).GetLink(&Doc()), nullptr) << "Never its own hair object";
    ExpectDescriptionToFitDefaults();
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
