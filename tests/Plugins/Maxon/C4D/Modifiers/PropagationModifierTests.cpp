// The per-side overrides of the propagation modifier: shown, edited, reset, saved and loaded.

#include <map>
#include <set>
#include <utility>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using Quorvel::Plumara::IHair;
using Quorvel::Plumara::KnotsVector;
using Quorvel::Plumara::PerStrandSideParameters;
using Quorvel::Plumara::Propagator;
using Testing::Edit;
using Modifier = PropagationModifier;
using Sides = std::map<int, PerStrandSideParameters>;

// Checks the modifier against a new engine operator that is given the same settings. Each test
// keeps a Sides map of the overrides that it expects, and changes the map along with each edit of
// a side's control. ExpectOutput then grows strands from the map and compares them with the
// node's, so an edit without its counterpart in the map shows up as a difference.
class PropagationModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::PropagationModifier);
        // Three sides let the tests override sides 2 and 3 while side 1 stays on the global
        // settings.
        Edit(modifier_, Modifier::SideCount, 3);
        Edit(modifier_, Modifier::Count, 6);
    }

    /// What a new engine operator grows with the node's settings and these sides of its own.
    std::vector<float> Propagate(const Sides& sides) const {
        // The propagator is given the addresses of these ramps. They are declared before it, so
        // they outlive both its Apply and its destruction, as locals are destroyed in reverse
        // order.
        RampAttributeFunction twist, fanning, length, distribution;
        twist.Set(modifier_, Modifier::TwistRamp);
        fanning.Set(modifier_, Modifier::FanningRamp);
        length.Set(modifier_, Modifier::LengthRamp);
        distribution.Set(modifier_, Modifier::DistributionRamp);
        Propagator propagator;
        Core::ParameterContainer::CopyParameters(PlModifier::FromObject(modifier_)->GetParameterContainer(), propagator,
                                                 Propagator::GetOperatorDefinition(), nullptr,
                                                 &Propagator::GetStrandSideDataParameterIds<int>());
        propagator.twistCurve_ = &twist;
        propagator.fanningCurve_ = &fanning;
        propagator.lengthCurve_ = &length;
        propagator.distributionCurve_ = &distribution;
        // Written after the node's parameters are copied, so that the test's map decides the
        // values of each side that it names.
        for (const auto& [side, settings] : sides) *propagator.GetStrandSideParameters(side, true) = settings;
        // Apply works on the hair in place, so every call starts from new strands, and the result
        // is read from the same object.
        Testing::TestHair hair = MakeStrands();
        propagator.Apply(&hair, GetOutput()->GetDistributionMeshSA().get());
        return GetPoints(hair);
    }

    /// In object space.
    static std::vector<float> GetPoints(const IHair& hair) {
        std::vector<float> values;
        // The values lie strand after strand, three to a point. Index 7 in a failure is therefore
        // the y of the third point, counted over all strands.
        for (const std::vector<Vector3f>& strand : Testing::GetAllStrands(hair))
            for (const Vector3f& point : strand) values.insert(values.end(), {point.x(), point.y(), point.z()});
        return values;
    }

    /// The host keeps strands in their own frames, and the engine's hair in object space.
    void ExpectOutput(const Sides& sides) const {
        const std::vector<float> actual = GetPoints(*GetOutput()), expected = Propagate(sides);
        // The loop below indexes both lists by the size of one, so a difference in size has to
        // stop here. A failed ASSERT leaves only this function, and the test that called it goes
        // on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], 1e-5f) << i;
    }

    /// The knots of a ramp parameter.
    KnotsVector GetKnots(int id) const {
        // Reads the parameter through the same ramp class that Propagate hands to the engine, so
        // the knots can go into a Sides map as they are.
        RampAttributeFunction ramp;
        ramp.Set(modifier_, id);
        KnotsVector knots;
        ramp.GetControlPoints(knots);
        return knots;
    }

    /// A ramp that falls from 0.8 to 0.2, edited as the artist does.
    KnotsVector EditFallingRamp(int id) const {
        const double xs[] = {0, 1}, ys[] = {0.8, 0.2};
        GeData data;
        InitializeSplineData(data, 2, xs, ys);
        Edit(modifier_, id, data);
        // The knots are read back from the node, so the test expects what the node holds and not
        // the doubles given above.
        return GetKnots(id);
    }

    /// The values of a side that copies the global defaults.
    static PerStrandSideParameters GlobalSide() {
        // Fits only while the node's global settings are at their defaults. The knots are left
        // empty, which stands for a side without ramps of its own.
        PerStrandSideParameters side;
        side.twist = Propagator::TwistValueDefaultValue;
        side.twistRandomness = Propagator::TwistRandomnessDefaultValue;
        side.fanning = Propagator::FanningDefaultValue;
        side.fanningRandomness = Propagator::FanningRandomnessDefaultValue;
        side.length = Propagator::LengthDefaultValue;
        side.lengthRandomness = Propagator::LengthRandomnessDefaultValue;
        return side;
    }

    /// Side 2 with its own twist, length and fanning ramp, and side 3 with its own fanning; side 2 selected.
    Sides OverrideTwoSides() {
        // The first override gives a side a whole set of values, not just the edited one, so both
        // entries start from the global defaults. Side 3 ends with a fanning of 0.25 and defaults
        // for the rest.
        Sides sides{{2, GlobalSide()}, {3, GlobalSide()}};
        // The side controls write to the side that is selected, so the selection has to be edited
        // before them.
        Edit(modifier_, Modifier::SelectedSide, 3);
        Edit(modifier_, Modifier::SideFanning, 0.25);
        sides[3].fanning = 0.25f;
        Edit(modifier_, Modifier::SelectedSide, 2);
        Edit(modifier_, Modifier::SideTwist, 0.5);
        Edit(modifier_, Modifier::SideLength, 3.0);
        sides[2].twist = 0.5f;
        sides[2].length = 3;
        // Side 3 gets no ramp, so its control goes on showing the global fanning ramp.
        sides[2].fanningKnots = EditFallingRamp(Modifier::SideFanningRamp);
        return sides;
    }

    /// Saves the document, loads it into an empty one, and takes the loaded groom, without evaluating it.
    void SaveAndLoad() {
        const Filename file = folder_.File("propagation.c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), file));
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        // The old objects are deleted before the merge, so the hair object found below can only be
        // the loaded one.
        ASSERT_TRUE(MergeDocument(&Doc(), file));
        BaseObject* hairObject = Doc().GetFirstObject();
        while (hairObject && hairObject->GetType() != PluginId::HairObject) hairObject = hairObject->GetNext();
        ASSERT_TRUE(hairObject);
        // The old pointers lead to deleted objects, so groom_ and modifier_ are set again before
        // any helper uses them. The children keep their order: first the one that makes the
        // strands, then the propagation modifier.
        groom_ = {hairObject, {hairObject->GetDown(), hairObject->GetDown()->GetNext()}};
        modifier_ = groom_[1];
        ASSERT_EQ(modifier_->GetType(), PluginId::PropagationModifier);
        // The function that shapes the strands is set on the live operator and is not part of the
        // file, so the loaded operator needs it before its first evaluation.
        Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Fill(hair, MakeStrands()); };
    }

    // Looks at the selected side only, so the caller selects it first. The knots are a separate
    // argument because a side without a fanning ramp holds none, while its control shows the
    // global ones.
    void ExpectControls(const PerStrandSideParameters& side, const KnotsVector& fanningKnots) const {
        EXPECT_FLOAT_EQ(GetNodeFloat(modifier_, Modifier::SideTwist), side.twist);
        EXPECT_FLOAT_EQ(GetNodeFloat(modifier_, Modifier::SideFanning), side.fanning);
        EXPECT_FLOAT_EQ(GetNodeFloat(modifier_, Modifier::SideLength), side.length);
        EXPECT_EQ(GetKnots(Modifier::SideFanningRamp), fanningKnots);
    }

    // Sends the button's message and evaluates nothing, so that a test can reset a node that has
    // not computed since it was loaded.
    void PressReset() const {
        DescriptionCommand command{DescID(Modifier::ResetSide)};
        modifier_->Message(MSG_DESCRIPTION_COMMAND, &command);
    }
};

TEST_F(PropagationModifierTest, EachSideKeepsItsOverridesThroughSwitchingSidesSavingAndLoading) {
    // Kept from before the overrides, to show that they change the strands at all. Without this,
    // the comparisons could pass with overrides that do nothing.
    const std::vector<float> plain = GetPoints(*GetOutput());
    const KnotsVector globalFanning = GetKnots(Modifier::FanningRamp);
    const Sides sides = OverrideTwoSides();
    ExpectOutput(sides);
    EXPECT_NE(GetPoints(*GetOutput()), plain);

    // A side without overrides shows the global settings. Showing one computes again, to the same strands.
    HasComputed();
    Edit(modifier_, Modifier::SelectedSide, 1);
    EXPECT_TRUE(HasComputed());
    ExpectOutput(sides);
    ExpectControls(GlobalSide(), globalFanning);
    Edit(modifier_, Modifier::SelectedSide, 3);
    // Side 3 overrides its fanning value but not the ramp, so its control shows 0.25 beside the
    // global knots.
    ExpectControls(sides.at(3), globalFanning);
    Edit(modifier_, Modifier::SelectedSide, 2);
    ExpectControls(sides.at(2), sides.at(2).fanningKnots);
    const std::vector<float> overridden = GetPoints(*GetOutput());

    SaveAndLoad();
    Testing::Evaluate();
    // Nothing is selected after loading: the selection of side 2 came back from the file, and its
    // controls with it.
    ExpectControls(sides.at(2), sides.at(2).fanningKnots);
    // Both lists come from the node's own output, so they are compared exactly. ExpectOutput
    // allows 1e-5 because it compares with hair that is kept in other frames.
    EXPECT_EQ(GetPoints(*GetOutput()), overridden);
    Edit(modifier_, Modifier::SelectedSide, 3);
    ExpectControls(sides.at(3), globalFanning);
    ExpectOutput(sides);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(PropagationModifierTest, UndoAndCopiesTakeTheSidesFromTheArrays) {
    const Sides sides = OverrideTwoSides();
    const std::vector<float> expected = GetPoints(*GetOutput());
    // An edit to be undone: the length of side 2 goes from 3 to 6, and the undo has to bring back
    // both the strands and the control.
    Edit(modifier_, Modifier::SideLength, 6.0);
    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    EXPECT_EQ(GetPoints(*GetOutput()), expected);
    ExpectControls(sides.at(2), sides.at(2).fanningKnots);

    // The exchange puts the clone into modifier_ and hands back the original. Deleting that leaves
    // the clone alone in the groom, without the node that it was copied from.
    BaseObject* original = std::exchange(modifier_, groom_.hair->AppendChild(modifier_->GetClone()));
    original->Delete();
    Testing::Evaluate();
    // Side 2 is still selected in the clone, so choosing side 3 shows that the sides not on
    // display were copied as well.
    Edit(modifier_, Modifier::SelectedSide, 3);
    ExpectControls(sides.at(3), GetKnots(Modifier::FanningRamp));
    ExpectOutput(sides);
}

TEST_F(PropagationModifierTest, ResetDropsTheSelectedSidesOverridesAndRecomputesEvenWithoutThem) {
    Sides sides = OverrideTwoSides();
    Testing::Press(modifier_, DescID(Modifier::ResetSide));
    // A side that is missing from the map grows with the global settings, which is what a reset
    // has to lead to.
    sides.erase(2);
    ExpectOutput(sides);
    ExpectControls(GlobalSide(), GetKnots(Modifier::FanningRamp));

    const std::vector<float> before = GetPoints(*GetOutput());
    Testing::Press(modifier_, DescID(Modifier::ResetSide));
    // There is nothing left to drop at this second press, yet it must still compute, and to the
    // same strands.
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(GetPoints(*GetOutput()), before);
}

TEST_F(PropagationModifierTest, AnEditOrAResetBeforeTheStoredSidesAreReadKeepsThem) {
    Sides sides = OverrideTwoSides();

    // A render reads the sides again; an edit made meanwhile is made to them.
    RenderNotificationData start{&Doc(), true};
    modifier_->Message(MSG_MULTI_RENDERNOTIFICATION, &start);
    // Side 2 is selected and holds a twist, a length and a ramp. If the edit started from sides
    // not yet read, these and the fanning of side 3 would be lost, and the comparison would fail.
    Edit(modifier_, Modifier::SideLengthRandomness, 0.5);
    sides[2].lengthRandomness = 0.5f;
    ExpectOutput(sides);

    // A loaded node has read nothing yet; a reset must not save that nothing over the other sides.
    SaveAndLoad();
    // Comes before the first evaluation of the loaded node. The file brings back side 2 as the
    // selected one, so that is the side to be reset.
    PressReset();
    Testing::Evaluate();
    sides.erase(2);
    ExpectOutput(sides);
    // Side 3 must survive in the node too, so its control is checked as well as the strands.
    Edit(modifier_, Modifier::SelectedSide, 3);
    ExpectControls(sides.at(3), GetKnots(Modifier::FanningRamp));
}

TEST_F(PropagationModifierTest, DamagedSideArraysAreReportedAndReadAsFarAsTheyGo) {
    Sides sides = OverrideTwoSides();
    // Side 2's twist ramp claims more knots than the arrays hold. The values of the sides come before their ramps, and
    // the twist ramps before the others.
    const int counts[] = {40, 0};
    // The first count belongs to side 2 and the second to side 3, which has no twist ramp.
    ASSERT_TRUE(SetNodeIntegerArray(modifier_, Modifier::SideTwistKnotCounts, counts));
    RenderNotificationData start{&Doc(), true};
    modifier_->Message(MSG_MULTI_RENDERNOTIFICATION, &start);
    // An edit of a global value makes the node compute, and so read the arrays that were changed
    // above.
    Edit(modifier_, Modifier::Twist, 0.1);
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr("stored settings of the sides are damaged")));
    // Reading stops at the twist ramp, so the fanning ramp stored after it is gone. The twist of
    // 0.5 and the length of 3 lie before it and stay.
    sides[2].fanningKnots.clear();
    ExpectOutput(sides);
}

TEST_F(PropagationModifierTest, EveryChangeGivesWhatANewOperatorGives) {
    // Changes of shape keep the roots that the modifier found before; the others find them again.
    Sides sides = OverrideTwoSides();
    // Each change stays in place for those after it, so the later comparisons run on all the
    // settings so far. The map needs no update here: sides 2 and 3 have values of their own, and a
    // global twist of 0.3 does not replace theirs.
    const std::pair<int, GeData> changes[] = {
        {Modifier::Twist, 0.3},
        {Modifier::TwistRandomness, 0.4},
        {Modifier::Fanning, 0.2},
        {Modifier::FanningRandomness, 0.1},
        {Modifier::Length, 4.0},
        {Modifier::LengthRandomness, 0.5},
        {Modifier::LengthRelativeToBaseStrand, true},
        {Modifier::FaceSurface, false},
        {Modifier::ResultStrandGroup, 4},
        {Modifier::TextureMapping, int(Propagator::TextureMapping::FlatMap)},
        {Modifier::AddRootPositionChannel, true},
        {Modifier::Count, 9},
        {Modifier::RandomSeed, 7},
        {Modifier::HighRange, 0.5},
        {Modifier::GenerationMethod, int(Propagator::GenerationMethod::Uniform)},
    };
    for (const auto& [id, value] : changes) {
        // The index that ExpectOutput prints names only a coordinate, and this adds the parameter
        // that was changed.
        SCOPED_TRACE(id);
        Edit(modifier_, id, value);
        ExpectOutput(sides);
    }
    // This is the global ramp, so the knots that it returns go into no side.
    EditFallingRamp(Modifier::LengthRamp);
    ExpectOutput(sides);
    Edit(modifier_, Modifier::SideFanningRandomness, 0.3);
    sides[2].fanningRandomness = 0.3f;
    ExpectOutput(sides);
    // Side 2 is still the selected one, so the ramp belongs to its entry.
    sides[2].distributionKnots = EditFallingRamp(Modifier::SideDistributionRamp);
    ExpectOutput(sides);
}

TEST_F(PropagationModifierTest, TheSideSelectorStaysWithinTheSideCount) {
    Edit(modifier_, Modifier::SelectedSide, 3);
    Edit(modifier_, Modifier::SideCount, 2);
    // The count fell below the selected side, and the selection moves from 3 down to the last side
    // that is left.
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSide), 2);
    Description description;
    ASSERT_TRUE(modifier_->GetDescription(&description));
    const DescriptionEntry* selector = description.Find(DescID(Modifier::SelectedSide));
    ASSERT_TRUE(selector);
    // The field and its slider have separate limits, and both have to follow the side count.
    EXPECT_EQ(selector->settings.GetInt32(DESC_MAX), 2);
    EXPECT_EQ(selector->settings.GetInt32(DESC_MAXSLIDER), 2);
}

TEST_F(PropagationModifierTest, NewModifiersTakeIdsOfTheirOwnInTheirStackWhateverTheProcessMadeBefore) {
    // Two propagations after each other, and what they grow.
    const auto addGroom = [&] {
        const Testing::Groom groom = Testing::AddGroom(
            mesh_, {PluginId::GuidesFromMeshModifier, PluginId::PropagationModifier, PluginId::PropagationModifier});
        Testing::TestOperator::Of(groom[0]).shape = [](Hair& hair) { Fill(hair, MakeStrands()); };
        Testing::Evaluate();
        return groom;
    };
    const auto grown = [](const Testing::Groom& groom) {
        // Read from the last modifier in the stack, whose output carries the strands of both
        // propagations.
        const auto hair = Testing::GetPlugHair(groom[2], PlugId::OutputStrands);
        return std::pair(GetPoints(*hair), hair->GetStrandIds());
    };
    const Testing::Groom first = addGroom();
    EXPECT_EQ(GetNodeInt32(first[1], Modifier::OperatorId), 1);
    EXPECT_EQ(GetNodeInt32(first[2], Modifier::OperatorId), 2);
    const auto firstGrown = grown(first);
    const auto ids = firstGrown.second;
    // A set drops duplicates, so equal sizes mean that no two strands share an id.
    EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), ids.size()) << "The two give their strands other ids";

    // More made in the process, in other stacks, change nothing for the next.
    for (int round = 0; round < 3; ++round) addGroom();
    const Testing::Groom later = addGroom();
    EXPECT_EQ(GetNodeInt32(later[1], Modifier::OperatorId), 1);
    EXPECT_EQ(GetNodeInt32(later[2], Modifier::OperatorId), 2);
    // Points and strand ids are compared together, so the ids of the strands must not depend on
    // earlier grooms either.
    EXPECT_EQ(grown(later), firstGrown);

    // A stored id is kept, and a new modifier takes the first that its stack leaves free.
    later[2]->GetDataInstance()->SetInt32(Modifier::OperatorId, 0);
    // The line above clears the second modifier's id in its container, and this edit evaluates the
    // stack. The first modifier now holds 7, so 1 is free again and the second one takes it,
    // though it had 2 before.
    Edit(later[1], Modifier::OperatorId, 7);
    EXPECT_EQ(GetNodeInt32(later[1], Modifier::OperatorId), 7);
    EXPECT_EQ(GetNodeInt32(later[2], Modifier::OperatorId), 1);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
