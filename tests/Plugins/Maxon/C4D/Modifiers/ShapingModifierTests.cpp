/*
 * Runs the shaping modifiers one at a time in a small groom, and checks how an edit shows in the
 * strands, in other parameters or in whether a compute took place. MakeGroom comes first in each
 * test, as it sets modifier_, and a later call replaces the groom with one for another type. Edits
 * of parameters are seen in the output at once, while a moved mesh or a newly linked shader needs
 * an evaluation before the strands are read. Several tests also require that the console stays
 * empty.
 */
#include "Platform/Host/Shaders/ColorShader.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/DetailModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Edit;
using Testing::StrandPoints;
using ShapingModifiers = Testing::ModifierTest;

TEST_F(ShapingModifiers, EachParameterInTurnChangesTheStrands) {
    constexpr int HalfChannel = 2;
    // The edits of one case pile up on the same node, so each must still have an effect after
    // those before it. For this, SampleByLength comes before the sampling distance that it brings
    // into use. The cases without edits still check the defaults and the console.
    const std::pair<int, std::vector<std::pair<int, GeData>>> cases[] = {
        {PluginId::FrizzModifier,
         {{FrizzModifier::Amount, 2.0},
          {FrizzModifier::Scale, 3.0},
          {FrizzModifier::OutlierShare, 0.9},
          {FrizzModifier::OutlierAmount, 9.0},
          {FrizzModifier::Seed, 4},
          {FrizzModifier::AmountChannel, HalfChannel},
          {FrizzModifier::StrandGroupPattern, String("1")}}},
        {PluginId::LengthModifier,
         {{LengthModifier::Value, 0.5},
          {LengthModifier::Randomize, 0.5},
          {LengthModifier::Seed, 4},
          {LengthModifier::ValueChannel, HalfChannel},
          {LengthModifier::StrandGroupPattern, String("1")}}},
        {PluginId::DetailModifier,
         {{DetailModifier::ViewCount, 20},
          {DetailModifier::SampleByLength, true},
          {DetailModifier::SamplingDistance, 2.0},
          {DetailModifier::MaximumPointCount, 3},
          {DetailModifier::StrandGroupPattern, String("1")}}},
        {PluginId::GravityModifier,
         {{GravityModifier::Direction, Vector(1, 0, 0)},
          {GravityModifier::Force, 3.0},
          {GravityModifier::ForceChannel, HalfChannel},
          {GravityModifier::StrandGroupPattern, String("1")}}},
        {PluginId::SymmetryModifier,
         {{SymmetryModifier::Axis, int(SymmetryModifier::AxisZ)}, {SymmetryModifier::StrandGroupPattern, String("1")}}},
        {PluginId::NormalizeModifier, {}},
        {PluginId::RotateModifier, {}},
    };
    for (const auto& [type, edits] : cases) {
        SCOPED_TRACE(type);
        MakeGroom(type);
        // MakeGroom has already evaluated the groom, and a node that nobody touched must not
        // compute again.
        EXPECT_FALSE(HasComputed());
        ExpectDescriptionToFitDefaults();
        for (const auto& [id, value] : edits) {
            const StrandPoints before = GetOutputStrands();
            Edit(modifier_, id, value);
            // Compared with == inside EXPECT_FALSE, so that a failure prints the parameter's id
            // and not two whole sets of strands.
            EXPECT_FALSE(GetOutputStrands() == before) << id;
        }
        EXPECT_THAT(TakeConsole(), testing::IsEmpty());
    }
}

TEST_F(ShapingModifiers, AnAbsoluteLengthIsThePercentageShownAndItsLimitsStayInOrder) {
    MakeGroom(PluginId::LengthModifier);
    Edit(modifier_, LengthModifier::SetAbsoluteLength, true);
    // The value is a percentage, stored as a fraction: 0.04 is shown as 4, and as an absolute
    // length it gives strands 4 long.
    Edit(modifier_, LengthModifier::Value, 0.04);
    EXPECT_NEAR(Quorvel::Plumara::GetPolylineLength(GetOutputStrands()[0]), 4, 1e-3f);

    Edit(modifier_, LengthModifier::Minimum, 20.0);
    // A minimum above the maximum takes the maximum up with it. In the same way, a maximum of 2
    // below takes the minimum of 20 down to 2.
    EXPECT_EQ(GetNodeFloat(modifier_, LengthModifier::Maximum), 20);
    Edit(modifier_, LengthModifier::Maximum, 2.0);
    EXPECT_EQ(GetNodeFloat(modifier_, LengthModifier::Minimum), 2);
}

TEST_F(ShapingModifiers, GravityPullsTheSameWayInTheWorldWhenTheMeshTurns) {
    MakeGroom(PluginId::GravityModifier);
    Edit(modifier_, GravityModifier::Direction, Vector(1, 0, 0));
    // How far the tip lies from the root along x in the mesh's own space, where the strands are
    // given.
    const auto getLean = [&] { return GetOutputStrands()[0].back().x() - GetOutputStrands()[0].front().x(); };
    const float lean = getLean();
    EXPECT_GT(lean, 1);
    // Half a turn about z. The world's +x is now -x in the mesh's space, so the same pull must
    // give the opposite lean there.
    mesh_->SetMg(Matrix({}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}));
    Testing::Evaluate();
    EXPECT_NEAR(getLean(), -lean, 1e-3f);
}

TEST_F(ShapingModifiers, GravityComputesAgainWhenTheHairObjectTurnsOrIsScaledUnevenlyButNotWhenItOnlyMoves) {
    MakeGroom(PluginId::GravityModifier);
    EXPECT_FALSE(HasComputed());
    // The axes are those of no turn at all, and only the offset changes. A direction does not
    // depend on the offset, so there is nothing to compute.
    mesh_->SetMg(Matrix({5, 2, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    EXPECT_FALSE(HasComputed());
    // Keeps the offset and makes a quarter turn about z, so that the turn alone has to bring on
    // the compute.
    mesh_->SetMg(Matrix({5, 2, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(HasComputed());
    // Asked again without a change: the turn must be taken in once and not lead to a compute each
    // time.
    EXPECT_FALSE(HasComputed());
    // Scaled along one of its turned axes, the hair object takes the world's down into its space along another way.
    const double half = std::sqrt(0.5);
    // Turned by 45 degrees with both axes of length 1. The world's down is (-0.71, -0.71, 0) in
    // this space.
    mesh_->SetMg(Matrix({5, 2, 1}, {half, half, 0}, {-half, half, 0}, {0, 0, 1}));
    EXPECT_TRUE(HasComputed());
    // The axes keep their directions, and only the first becomes twice as long. The world's down
    // is now (-0.35, -0.71, 0), another direction, so comparing the turn alone would miss this
    // change.
    mesh_->SetMg(Matrix({5, 2, 1}, {2 * half, 2 * half, 0}, {-half, half, 0}, {0, 0, 1}));
    EXPECT_TRUE(HasComputed());
}

TEST_F(ShapingModifiers, DetailCountsPointsForTheViewOrARenderAndRaisesItsLowestCounts) {
    MakeGroom(PluginId::DetailModifier);
    const auto getPointCount = [&] { return GetOutputStrands()[0].size(); };
    Edit(modifier_, DetailModifier::ViewCount, 5);
    Edit(modifier_, DetailModifier::RenderCount, 7);
    EXPECT_EQ(getPointCount(), 5u);
    HairObject& hairObject = *PlOperator::GetHairObjectData(groom_.hair);
    hairObject.SetUsingRenderCount(true);
    // The flag is set straight on the hair object, so a parameter is edited to make the modifier
    // compute with it. The smoothing does not decide the number of points, and the later 0.4
    // differs from this 0.5 so that it is a change as well.
    Edit(modifier_, DetailModifier::Smoothing, 0.5);
    EXPECT_EQ(getPointCount(), 7u);
    hairObject.SetUsingRenderCount(false);
    Edit(modifier_, DetailModifier::Smoothing, 0.4);
    EXPECT_EQ(getPointCount(), 5u);

    // Fewer than four smoothing points are four.
    Edit(modifier_, DetailModifier::SmoothingPointCount, 4);
    const StrandPoints fourSmoothing = GetOutputStrands();
    // The count of 0 has to give exactly the strands of 4, as it is raised to that.
    Edit(modifier_, DetailModifier::SmoothingPointCount, 0);
    EXPECT_EQ(GetOutputStrands(), fourSmoothing);

    // By length, a strand has at least two points, and the most that it may have is taken as it is.
    Edit(modifier_, DetailModifier::SampleByLength, true);
    // So wide a spacing that the minimum alone decides the count: 0 is raised to 2, and 6 is used
    // as given.
    Edit(modifier_, DetailModifier::SamplingDistance, 100.0);
    Edit(modifier_, DetailModifier::MinimumPointCount, 0);
    EXPECT_EQ(getPointCount(), 2u);
    Edit(modifier_, DetailModifier::MinimumPointCount, 6);
    EXPECT_EQ(getPointCount(), 6u);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(ShapingModifiers, SymmetryMirrorsAlongTheChosenAxis) {
    MakeGroom(PluginId::SymmetryModifier);
    Edit(modifier_, SymmetryModifier::ReGround, false);
    for (int axis = 0; axis < 3; ++axis) {
        // Relies on the enumerators of the axes following each other in the order of the vector's
        // components, as the same index picks the coordinate below.
        Edit(modifier_, SymmetryModifier::Axis, SymmetryModifier::AxisX + axis);
        const StrandPoints strands = GetOutputStrands();
        // The output holds the given strands first and their mirror images after them in the same
        // order, so the image of strand 0 is at index StrandCount.
        ASSERT_EQ(strands.size(), 2u * StrandCount);
        Geometry::Vector3f mirrored = strands[0].back();
        // For axis 1, a tip at (1, 2, 3) is expected at (1, -2, 3).
        mirrored[axis] *= -1;
        EXPECT_LT(Distance(strands[StrandCount].back(), mirrored), 1e-4f) << axis;
    }
}

TEST_F(ShapingModifiers, RotateSetsAnglesAndNormalizeKeepsTheGridSizeThatItChose) {
    MakeGroom(PluginId::RotateModifier);
    Edit(modifier_, RotateModifier::Angle, 0.5);
    EXPECT_NE(GetOutput()->ReadStrandRotations()[0], 0);
    Edit(modifier_, RotateModifier::InvertAngleMap, true);
    // The map is white by default, so its inverse is 0 and takes the whole angle away.
    EXPECT_EQ(GetOutput()->ReadStrandRotations()[0], 0);

    MakeGroom(PluginId::NormalizeModifier);
    // Nothing set the size here, so a value above 0 must have been chosen and written to the node
    // by the modifier itself.
    EXPECT_GT(GetNodeFloat(modifier_, NormalizeModifier::GridSize), 0);
}

TEST_F(ShapingModifiers, RotateInvertsEachMapButNotItsChannel) {
    // This channel is 0 on the even strands and 1 on the odd ones, so scaling by it clears every
    // other strand and leaves the rest as they are.
    constexpr int HalfChannel = 2;
    MakeGroom(PluginId::RotateModifier);
    const auto getRotations = [&] {
        const Span<const float> rotations = GetOutput()->ReadStrandRotations();
        // The span only looks into the output's data, so the values are copied to be compared
        // after later edits.
        return std::vector<float>(rotations.begin(), rotations.end());
    };
    Edit(modifier_, RotateModifier::Angle, 0.5);
    const std::vector<float> full = getRotations();
    // With an angle of 0 from the start, the comparisons below would hold without showing
    // anything.
    ASSERT_NE(full[0], 0);

    // A black map, inverted, gives the whole angle; the channel still scales it as it is.
    LinkShader(RotateModifier::AngleMap, Xcolor)->SetParameter(COLORSHADER_COLOR, Vector(0));
    Testing::Evaluate();
    // The map scales the angle, so black leaves none of it on any strand.
    EXPECT_EQ(getRotations(), std::vector<float>(full.size(), 0.0f));
    Edit(modifier_, RotateModifier::InvertAngleMap, true);
    EXPECT_EQ(getRotations(), full);
    Edit(modifier_, RotateModifier::AngleChannel, HalfChannel);
    const std::vector<float> halved = getRotations();
    // The inversion is still on here. If it reached the channel too, the even strands would keep
    // the angle and the odd ones would lose it.
    for (std::size_t strand = 0; strand < full.size(); ++strand)
        EXPECT_EQ(halved[strand], strand % 2 ? full[strand] : 0) << strand;

    // The chaos and its map likewise; the default map is white.
    Edit(modifier_, RotateModifier::Angle, 0.0);
    Edit(modifier_, RotateModifier::Chaos, 0.5);
    // The angle was set to 0 above, so these rotations come from the chaos alone.
    const std::vector<float> chaotic = getRotations();
    EXPECT_NE(chaotic[0], 0);
    Edit(modifier_, RotateModifier::InvertChaosMap, true);
    EXPECT_EQ(getRotations(), std::vector<float>(full.size(), 0.0f));
    // Switched back before the channel is tried, as the inverted white map would leave 0 on every
    // strand whatever the channel says.
    Edit(modifier_, RotateModifier::InvertChaosMap, false);
    Edit(modifier_, RotateModifier::ChaosChannel, HalfChannel);
    const std::vector<float> halfChaotic = getRotations();
    for (std::size_t strand = 0; strand < full.size(); ++strand)
        EXPECT_EQ(halfChaotic[strand], strand % 2 ? chaotic[strand] : 0) << strand;
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(ShapingModifiers, NormalizeStartsWithoutAMapAndChoosesTheGridSizeOnlyWhileItIsUnset) {
    // Strands that lean every way, and a few more than the neighbour method needs.
    constexpr int Count = 30;
    Testing::TestHair strands = MakeStrands(Count);
    const Span<Geometry::Vector3f> points = strands.WriteVertices();
    // The two remainders give 5 times 3 different leans, so the 30 strands go through each of them
    // twice. The shift grows with the point's index: roots stay in place, and point 2 of strand 4
    // moves by 1.2 along x and by 0 along z.
    for (int strand = 0; strand < Count; ++strand)
        for (int point = 0; point < PointCount; ++point)
            points[strand * PointCount + point] +=
                Geometry::Vector3f(0.3f * float(point * (strand % 5 - 2)), 0, 0.2f * float(point * (strand % 3 - 1)));
    MakeGroom(PluginId::NormalizeModifier, strands);
    GeData holder;
    EXPECT_EQ(GetNodeLink(modifier_, NormalizeModifier::AmountMap, holder, &Doc()), nullptr);
    EXPECT_EQ(modifier_->GetFirstShader(), nullptr);
    // Kept to be compared twice: against a size set by hand, and against the one chosen after the
    // size is cleared.
    const double chosen = GetNodeFloat(modifier_, NormalizeModifier::GridSize);
    ASSERT_GT(chosen, 0);
    // Without a map the amount is as if the map were white.
    const StrandPoints unmapped = GetOutputStrands();
    // The modifier has to change the strands, or the comparisons of a white and a black map below
    // would prove nothing.
    ASSERT_NE(unmapped, Testing::GetAllStrands(strands));
    BaseShader* map = LinkShader(NormalizeModifier::AmountMap, Xcolor);
    // Black makes the amount 0, so the strands must come out exactly as they went in.
    Edit(map, COLORSHADER_COLOR, Vector(0));
    EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(strands));
    Edit(map, COLORSHADER_COLOR, Vector(1));
    EXPECT_EQ(GetOutputStrands(), unmapped);

    // A larger size, once set, is kept and used.
    Edit(modifier_, NormalizeModifier::GridSize, 4 * chosen);
    const StrandPoints coarse = GetOutputStrands();
    EXPECT_NE(coarse, unmapped);
    // Brings on another compute while a size is set, which must not choose a new one. Setting the
    // amount back to 1 then has to give the coarse strands again.
    Edit(modifier_, NormalizeModifier::Amount, 0.5);
    EXPECT_EQ(GetNodeFloat(modifier_, NormalizeModifier::GridSize), 4 * chosen);
    Edit(modifier_, NormalizeModifier::Amount, 1.0);
    EXPECT_EQ(GetOutputStrands(), coarse);

    // Unset again, it is chosen again; the neighbour method has no grid and never writes one.
    Edit(modifier_, NormalizeModifier::GridSize, 0.0);
    EXPECT_FLOAT_EQ(GetNodeFloat(modifier_, NormalizeModifier::GridSize), chosen);
    EXPECT_EQ(GetOutputStrands(), unmapped);
    Edit(modifier_, NormalizeModifier::Method, 1);
    Edit(modifier_, NormalizeModifier::GridSize, 0.0);
    // One more compute with the size unset, to show that under this method it stays at 0.
    Edit(modifier_, NormalizeModifier::Amount, 0.5);
    EXPECT_EQ(GetNodeFloat(modifier_, NormalizeModifier::GridSize), 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
