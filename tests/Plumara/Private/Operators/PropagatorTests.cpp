/*
 * Exercises an operator that grows side strands from the strands of a hair, by comparing its
 * results with values worked out by hand. The usual path is to set parameters on a Propagator, run
 * GenerateRoots or Apply on a small TestHair, and then read either the hair or the operator's own
 * arrays of roots, which run in parallel with one entry per accepted root. Apply appends the side
 * strands after the base strands in the same hair, so tests that need the input again work on
 * copies. It also keeps the roots in a cache, so the order of setting parameters, applying and
 * invalidating matters. Overrides of single sides are numbered from 1, while the sides stored with
 * the roots count from 0.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "Geometry/Native/Interpolation.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/FarStrands.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::ControlPoint;
using Geometry::Interpolation;
using Geometry::Pi;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pointwise;

/// A propagator that places its roots without randomness and grows straight, unrandomised side strands.
Propagator MakePlain(int rootsPerStrand, int sideCount = 2) {
    Propagator propagator;
    // A default Propagator places its roots at random, so a test that expects exact positions
    // needs this switch.
    propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                 static_cast<int>(Propagator::GenerationMethod::Uniform));
    propagator.SetParameterValue(Propagator::RootCount, rootsPerStrand);
    propagator.SetParameterValue(Propagator::SideCount, sideCount);
    // Without these two zeros the angles and lengths would be drawn, and tests could check them
    // against bounds but not against exact points.
    propagator.SetParameterValue(Propagator::TwistRandomness, 0.0f);
    propagator.SetParameterValue(Propagator::LengthRandomness, 0.0f);
    // A fixed id other than 0, because 0 asks for a fresh one that depends on which operators came
    // before. The id goes into the hash of each strand id, so the tests can compute
    // StrandIdHashFunction(0, 1, 7) themselves.
    propagator.SetParameterValue(Propagator::OperatorId, 7);
    return propagator;
}

// Copies the surface positions into a vector, so that the tests can index them and match them as a
// container. Entry k belongs to strand k, base strands first.
std::vector<MeshSurfacePosition> GetRoots(const IHair& hair) {
    return ToVector(hair.ReadSurfaceDependencies());
}

TEST(PropagatorDefinition, NamesItsParametersAndSetsApartThoseOfTheSides) {
    const Core::OperatorDefinition& definition = Propagator::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "Propagation");
    EXPECT_EQ(definition.type, 21);
    ASSERT_EQ(definition.GetParameters().size(), 51u);
    // The text name is not the enumerator's name with a small first letter, as it is for the
    // channel parameter below, so it is pinned here letter by letter.
    EXPECT_STREQ(definition.GetParameter(Propagator::StrandSideTwistCurvesPositions).name,
                 "strandSideTwistCurvesPositionsCounts");
    EXPECT_STREQ(definition.GetParameter(Propagator::AddRootPositionChannel).name, "addRootPositionChannel");

    const Propagator propagator;
    EXPECT_EQ(propagator.Get<int>(Propagator::RootGenerationMethod), 1) << "Random";
    EXPECT_EQ(propagator.Get<float>(Propagator::Length), 10);
    EXPECT_EQ(propagator.Get<int>(Propagator::TargetStrandGroup), 1);

    const std::set<int>& ids = Propagator::GetStrandSideDataParameterIds<int>();
    EXPECT_EQ(ids.size(), 23u);
    // A set of 23 distinct ids with the smallest at 24 and the largest at 46 has no gap, as 46 -
    // 24 + 1 = 23. A parameter inserted among them shifts these numbers.
    EXPECT_EQ(*ids.begin(), 24);
    EXPECT_EQ(*ids.rbegin(), 46);
    EXPECT_EQ(Propagator::GetStrandSideDataParameterIds<Propagator::Parameter>().size(), 23u);
}

TEST(PropagatorDefinition, EachOperatorTakesAFreshIdAndLoadedIdsMoveTheNextOnePast) {
    Propagator first, second, loaded, later;
    // Setting the id to 0 asks for the next free one instead of storing 0.
    first.SetParameterValue(Propagator::OperatorId, 0);
    second.SetParameterValue(Propagator::OperatorId, 0);
    // The counter is shared by all operators of the process, and other tests move it too, so
    // everything below is measured from this id and no absolute value is expected.
    const int id = first.Get<int>(Propagator::OperatorId);
    EXPECT_GE(id, 1);
    EXPECT_EQ(second.Get<int>(Propagator::OperatorId), id + 1);

    // Taking id + 10 from outside pushes the counter past it, so that the next fresh id is id + 11
    // and cannot collide with the loaded one.
    loaded.SetParameterValue(Propagator::OperatorId, id + 10);
    later.SetParameterValue(Propagator::OperatorId, 0);
    EXPECT_EQ(loaded.Get<int>(Propagator::OperatorId), id + 10);
    EXPECT_EQ(later.Get<int>(Propagator::OperatorId), id + 11);

    loaded.SetParameterValue(Propagator::OperatorId, 1);
    EXPECT_EQ(loaded.Get<int>(Propagator::OperatorId), 1) << "An old id is kept as it is";
}

TEST(PropagatorSides, SaveAndReloadGiveBackTheSides) {
    Propagator propagator;
    // This has to come before the first side is created, because a side copies the operator's
    // values at its creation.
    propagator.SetParameterValue(Propagator::TwistValue, 0.25f);
    PerStrandSideParameters& one = *propagator.GetStrandSideParameters(1, true);
    EXPECT_EQ(one.twist, 0.25f) << "A new side starts from the operator's values";
    one.length = 3;
    // The ids 5 and 9 are deliberately not 0 and 1: the saved lists carry no knot ids, so the
    // reload must number the knots anew.
    one.twistKnots = {{0, 1, 5, Interpolation::Linear}, {1, 0.5f, 9, Interpolation::Step}};
    // The reference to side 1 is read again after this call, so creating another side must not
    // move the ones that exist.
    PerStrandSideParameters& three = *propagator.GetStrandSideParameters(3, true);
    three.fanning = 0.5f;
    three.distributionKnots = {{0.5f, 0.25f, 0, Interpolation::Smooth}};
    EXPECT_EQ(propagator.GetStrandSideParameters(2), nullptr);

    propagator.SetParametersFromStrandSideData();
    EXPECT_THAT(propagator.GetArray<int>(Propagator::PerStrandSideIndices), ElementsAre(1, 3));
    // The knots of all sides lie back to back in flat lists, and these counts cut them up again:
    // two for side 1, none for side 3. A side without knots still needs its 0, or later sides
    // would read the wrong stretch.
    EXPECT_THAT(propagator.GetArray<int>(Propagator::StrandSideTwistCurveKnotCounts), ElementsAre(2, 0));
    EXPECT_THAT(propagator.GetArray<float>(Propagator::StrandSideTwistCurvesPositions), ElementsAre(0, 1));
    // Interpolations are stored as numbers, here 1 for Linear and 0 for Step, so the values of
    // that enumeration are part of the saved form.
    EXPECT_THAT(propagator.GetArray<int>(Propagator::StrandSideTwistCurvesInterpolations), ElementsAre(1, 0));
    EXPECT_THAT(propagator.GetArray<int>(Propagator::StrandSideDistributionCurveKnotCounts), ElementsAre(0, 1));
    // Side 3 never had its length set and saves the operator's default of 10 that it was created
    // with.
    EXPECT_THAT(propagator.GetArray<float>(Propagator::PerStrandSideLengths), ElementsAre(3, 10));

    // Copies with the knot ids that a reload gives, counted from 0 within the list. Side 3 needs
    // no change, as its single knot already has id 0.
    PerStrandSideParameters expectedOne = one, expectedThree = three;
    expectedOne.twistKnots[0].id = 0;
    expectedOne.twistKnots[1].id = 1;

    Propagator reloaded;
    // The copy has to follow SetParametersFromStrandSideData, as the sides travel only through the
    // parameter lists that it fills.
    Core::ParameterContainer::CopyParameters(propagator, reloaded, Propagator::GetOperatorDefinition(),
                                             &Propagator::GetStrandSideDataParameterIds<int>());
    reloaded.SetStrandSideDataFromParameters();
    ASSERT_NE(reloaded.GetStrandSideParameters(1), nullptr);
    ASSERT_NE(reloaded.GetStrandSideParameters(3), nullptr);
    EXPECT_EQ(*reloaded.GetStrandSideParameters(1), expectedOne);
    EXPECT_EQ(*reloaded.GetStrandSideParameters(3), expectedThree);
    // Loading moves the sides out of these lists and leaves them empty, so they have to be written
    // again with SetParametersFromStrandSideData before they can be copied once more.
    EXPECT_TRUE(reloaded.GetArray<int>(Propagator::PerStrandSideIndices).empty());
    EXPECT_TRUE(reloaded.GetArray<float>(Propagator::PerStrandSideTwists).empty());
    EXPECT_FALSE(reloaded.GetArray<int>(Propagator::StrandSideTwistCurveKnotCounts).empty())
        << "The knot lists stay as they were";
}

TEST(PropagatorSides, EmptyAndPartialListsAndMalformedOnes) {
    Propagator empty;
    empty.SetParametersFromStrandSideData();
    EXPECT_TRUE(empty.GetArray<int>(Propagator::PerStrandSideIndices).empty());
    empty.SetStrandSideDataFromParameters();
    EXPECT_EQ(empty.GetStrandSideParameters(1), nullptr);

    // Without scalars the sides still get their knots, and zeros.
    Propagator partial;
    // The smallest list that makes a side: one index and one knot of the length curve, with no
    // list for the plain values such as lengths.
    partial.SetParameterValue(Propagator::PerStrandSideIndices, Span<const int>({2}));
    partial.SetParameterValue(Propagator::StrandSideLengthCurveKnotCounts, Span<const int>({1}));
    partial.SetParameterValue(Propagator::StrandSideLengthCurvesPositions, Span<const float>({0.5f}));
    partial.SetParameterValue(Propagator::StrandSideLengthCurvesValues, Span<const float>({0.75f}));
    partial.SetParameterValue(Propagator::StrandSideLengthCurvesInterpolations, Span<const int>({1}));
    partial.SetStrandSideDataFromParameters();
    const PerStrandSideParameters* side = partial.GetStrandSideParameters(2);
    ASSERT_NE(side, nullptr);
    // A side created through GetStrandSideParameters would hold the operator's length of 10 here;
    // one loaded without a list of lengths holds 0.
    EXPECT_EQ(side->length, 0);
    EXPECT_THAT(side->lengthKnots, ElementsAre(ControlPoint{0.5f, 0.75f, 0, Interpolation::Linear}));

    // Counts that promise more knots than the lists hold, or too few counts, are refused.
    Propagator malformed;
    // Two sides but one count, so that nothing says how many knots side 2 has.
    malformed.SetParameterValue(Propagator::PerStrandSideIndices, Span<const int>({1, 2}));
    malformed.SetParameterValue(Propagator::StrandSideTwistCurveKnotCounts, Span<const int>({1}));
    malformed.SetParameterValue(Propagator::StrandSideTwistCurvesPositions, Span<const float>({0}));
    malformed.SetParameterValue(Propagator::StrandSideTwistCurvesValues, Span<const float>({0}));
    malformed.SetParameterValue(Propagator::StrandSideTwistCurvesInterpolations, Span<const int>({1}));
    EXPECT_THROW(malformed.SetStrandSideDataFromParameters(), std::out_of_range);
    // Each side now has its count, but together they ask for 1 + 4 = 5 knots from lists that hold
    // one.
    malformed.SetParameterValue(Propagator::StrandSideTwistCurveKnotCounts, Span<const int>({1, 4}));
    EXPECT_THROW(malformed.SetStrandSideDataFromParameters(), std::out_of_range);

    PerStrandSideParameters block;
    // SideCount belongs to no knot list, so there is no vector to return for it. This is a mistake
    // of the caller and not of the data, hence the other type of exception.
    EXPECT_THROW(Propagator::GetKnotsVector(Propagator::SideCount, block), std::logic_error);
}

TEST(PropagatorSides, ResettingASideFindsTheRootsAgainOnlyWhenItHadOverrides) {
    Propagator propagator = MakePlain(1);
    TestHair hair = TestHair::Uniform(2, 3);
    propagator.Apply(&hair, nullptr);
    ASSERT_TRUE(propagator.isTopologyCacheValid_);
    // Side 1 has no overrides yet, so there is nothing to remove, and the call returns false and
    // leaves the cache alone.
    EXPECT_FALSE(propagator.ResetStrandSideSettings(1));
    EXPECT_TRUE(propagator.isTopologyCacheValid_);
    // A new side repeats the operator's own values, so it cannot change where the roots stand
    // until something is written to it.
    propagator.GetStrandSideParameters(1, true);
    EXPECT_TRUE(propagator.isTopologyCacheValid_) << "Creating a side keeps the roots";
    // The overrides were never altered, yet their removal counts. The reset does not compare
    // values, and a side's distribution knots can decide which roots exist, so the roots have to
    // be found again.
    EXPECT_TRUE(propagator.ResetStrandSideSettings(1));
    EXPECT_FALSE(propagator.isTopologyCacheValid_);
}

TEST(PropagatorRoots, SidesRunOnAcrossStrandsAndUniformRootsSpreadOverTheRange) {
    Propagator propagator = MakePlain(3);
    propagator.SetParameterValue(Propagator::LowRange, 0.2f);
    propagator.SetParameterValue(Propagator::HighRange, 0.6f);
    const TestHair hair = TestHair::Uniform(2, 5);
    propagator.GenerateRoots(hair, nullptr);
    // The side is the running number of the candidate modulo the side count. Strand 0 takes
    // candidates 0 to 2 and strand 1 takes 3 to 5, so strand 1 begins with side 3 % 2 = 1.
    EXPECT_THAT(propagator.rootSides_, ElementsAre(0, 1, 0, 1, 0, 1));
    EXPECT_THAT(propagator.rootBaseStrandIds_, ElementsAre(0, 0, 0, 1, 1, 1));
    // Three roots split the range into two equal steps of (0.6 - 0.2) / 2 = 0.2, and both ends of
    // the range carry a root.
    EXPECT_THAT(propagator.rootPositions_, Pointwise(testing::FloatEq(), {0.2f, 0.4f, 0.6f, 0.2f, 0.4f, 0.6f}));
    // The hash takes the base strand's id, the number of the candidate on that strand and the
    // operator's id.
    EXPECT_EQ(propagator.rootStrandIds_[1], StrandIdHashFunction(0, 1, 7));
    EXPECT_EQ(propagator.strandCount_, 8);
    // Two base strands of 5 points keep their 10, and each of the 6 side strands adds the default
    // of 4.
    EXPECT_EQ(propagator.vertexCount_, 10 + 6 * 4);

    // One root sits in the middle of the range; a range upside down shrinks to its upper end.
    Propagator single = MakePlain(1);
    single.SetParameterValue(Propagator::LowRange, 0.2f);
    single.SetParameterValue(Propagator::HighRange, 0.6f);
    single.GenerateRoots(hair, nullptr);
    // (0.2 + 0.6) / 2 = 0.4. With a single root there is no step to divide by, so this case stands
    // apart from the formula for several.
    EXPECT_THAT(single.rootPositions_, Pointwise(testing::FloatEq(), {0.4f, 0.4f}));
    // The lower end is brought down to the upper one at 0.2, which leaves a range of no width, so
    // that all three roots of each strand fall together.
    single.SetParameterValue(Propagator::LowRange, 0.8f);
    single.SetParameterValue(Propagator::HighRange, 0.2f);
    single.SetParameterValue(Propagator::RootCount, 3);
    single.GenerateRoots(hair, nullptr);
    EXPECT_THAT(single.rootPositions_, testing::Each(testing::FloatEq(0.2f)));

    // Strands outside the groups are passed over, and the sides run on as if they were not there.
    const TestHair grouped = TestHair::Uniform(3, 5).WithGroups(std::vector<int>{2, 1, 2});
    // Strand 1 is in group 1 and gives no candidates. Strand 2 still starts with side 1, as
    // candidate 3; had the skipped strand used up its three numbers, it would start with side 6 %
    // 2 = 0.
    propagator.SetParameterValue(Propagator::StrandGroupPattern, L"2");
    propagator.GenerateRoots(grouped, nullptr);
    EXPECT_THAT(propagator.rootBaseStrandIds_, ElementsAre(0, 0, 0, 2, 2, 2));
    EXPECT_THAT(propagator.rootSides_, ElementsAre(0, 1, 0, 1, 0, 1));

    // A total count is shared out among the strands.
    single.SetParameterValue(Propagator::CountPerStrand, false);
    // Five roots for two strands make two for each, and the remainder is dropped, so 4 are grown
    // and not 5.
    single.SetParameterValue(Propagator::RootCount, 5);
    single.GenerateRoots(hair, nullptr);
    EXPECT_EQ(single.sideStrandCount_, 4);
}

TEST(PropagatorRoots, RandomPlacesAreReproducibleAndOnlyUncertainCandidatesDraw) {
    Propagator propagator = MakePlain(20);
    propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                 static_cast<int>(Propagator::GenerationMethod::Random));
    propagator.SetParameterValue(Propagator::LowRange, 0.25f);
    propagator.SetParameterValue(Propagator::HighRange, 0.75f);
    const TestHair hair = TestHair::Uniform(3, 5);
    propagator.GenerateRoots(hair, nullptr);
    const std::vector<float> positions = propagator.rootPositions_;
    EXPECT_EQ(positions.size(), 60u) << "Without a ramp, channel or map every candidate is a root";
    EXPECT_THAT(positions, testing::Each(testing::AllOf(testing::Ge(0.25f), testing::Le(0.75f))));
    // With 20 candidates for each strand, entry 20 is the first of the second strand. A stream
    // shared in form by all strands would repeat entry 0 there.
    EXPECT_NE(positions[0], positions[20]) << "Each base strand has its own stream";
    // A second run on the same operator must start the streams afresh and clear the arrays, or the
    // positions would differ or pile up.
    propagator.GenerateRoots(hair, nullptr);
    EXPECT_EQ(propagator.rootPositions_, positions);

    // A ramp that falls from 1 to 0 keeps some of the candidates, more of them near the root.
    const FunctionRamp falling([](float t) { return 1 - t; });
    // The operator keeps a plain pointer, so the ramp has to outlive each later call that finds
    // roots.
    propagator.distributionCurve_ = &falling;
    propagator.GenerateRoots(hair, nullptr);
    // The chances average one half over the candidates, so about 30 of the 60 are expected. The
    // bounds are wide, so that the test does not hang on a particular stream.
    EXPECT_GT(propagator.sideStrandCount_, 10);
    EXPECT_LT(propagator.sideStrandCount_, 50);
    // A rejected candidate has to be left out of every root array alike, or a side would be read
    // for another root's position.
    EXPECT_EQ(propagator.rootPositions_.size(), propagator.rootSides_.size());

    // A side's own distribution knots replace the ramp for that side only.
    propagator.GetStrandSideParameters(2, true)->distributionKnots = {{0, 0, 0, Interpolation::Linear},
                                                                      {1, 0, 1, Interpolation::Linear}};
    propagator.GenerateRoots(hair, nullptr);
    EXPECT_THAT(propagator.rootSides_, testing::Each(0));
}

// A draw of the acceptance stream can round up to 1: with this seed the 580th candidate of the first strand draws it.
// A ramp or channel of 1 accepts every candidate all the same, so that its result never depends on the draws.
TEST(PropagatorRoots, AChanceOfOneAcceptsEveryCandidateWhateverItDraws) {
    // Enough candidates to get past the 580th. A bare test of draw < chance would refuse that one,
    // since 1 < 1 is false, and leave 599 roots.
    constexpr int Count = 600;
    const TestHair hair = TestHair::Uniform(1, 5);
    const std::vector<ControlPoint> flat = {
        {0, 1, 0, Interpolation::Cubic}, {0.4f, 1, 1, Interpolation::Linear}, {1, 1, 2, Interpolation::Cubic}};
    // The evaluated curve has to be exactly 1 and not merely near it. A value rounded to just
    // below 1 would be an uncertain chance, and the expected count further down would then depend
    // on the draws.
    for (int k = 0; k <= 10000; ++k) ASSERT_EQ(Geometry::EvaluateAsProfileCurve(flat, k / 10000.0f), 1.0f) << k;
    const FunctionRamp one(1);
    for (const bool byChannel : {false, true}) {
        SCOPED_TRACE(byChannel ? "a channel of 1" : "a ramp of 1");
        Propagator propagator = MakePlain(Count);
        propagator.SetParameterValue(Propagator::RandomSeed, 28286);
        // A copy, so that the hair used after the loop has no channel and tests the sides' ramps
        // alone.
        TestHair chances = hair;
        if (byChannel) {
            chances.AddChannel(IHair::PerStrand, L"chance", std::vector<float>{1});
            propagator.distributionChannel_ = {StrandChannelType::PerStrand, 0};
        } else {
            propagator.distributionCurve_ = &one;
        }
        propagator.GenerateRoots(chances, nullptr);
        EXPECT_EQ(propagator.sideStrandCount_, Count);
    }
    // Each side's own ramp of 1, as the host gives it.
    Propagator propagator = MakePlain(Count);
    propagator.SetParameterValue(Propagator::RandomSeed, 28286);
    // Both sides get the knots, because a side without its own would fall back to the operator's
    // ramp, which is not set here.
    for (int side = 1; side <= 2; ++side) propagator.GetStrandSideParameters(side, true)->distributionKnots = flat;
    propagator.GenerateRoots(hair, nullptr);
    EXPECT_EQ(propagator.sideStrandCount_, Count);
}

TEST(PropagatorRoots, AChannelOfZeroOrLessRejectsWhateverTheRamp) {
    Propagator propagator = MakePlain(4);
    TestHair hair = TestHair::Uniform(4, 3);
    // One chance for each strand. The 0 and the -1 show that strands 1 and 2 lose all four
    // candidates even though the ramp is 1, while strands 0 and 3 keep all of theirs.
    hair.AddChannel(IHair::PerStrand, L"chance", std::vector<float>{1, 0, -1, 1});
    const FunctionRamp one(1);
    propagator.distributionCurve_ = &one;
    propagator.distributionChannel_ = {StrandChannelType::PerStrand, 0};
    propagator.GenerateRoots(hair, nullptr);
    EXPECT_THAT(propagator.rootBaseStrandIds_, ElementsAre(0, 0, 0, 0, 3, 3, 3, 3));
}

TEST(PropagatorRoots, VertexRootsStandAtTheVerticesInsideTheRange) {
    // The root count is 0 to show that it has no say here: the vertices themselves are the
    // candidates.
    Propagator propagator = MakePlain(0);
    propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                 static_cast<int>(Propagator::GenerationMethod::Vertex));
    propagator.SetParameterValue(Propagator::LowRange, 0.3f);
    const TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}}, {{1, 0, 0}}});
    propagator.GenerateRoots(hair, nullptr);
    // Five points stand at 0, 0.25, 0.5, 0.75 and 1, and the first two lie below 0.3. The strand
    // of a single point adds no root and must not cause a division by its zero segments.
    EXPECT_THAT(propagator.rootPositions_, ElementsAre(0.5f, 0.75f, 1.0f));
    EXPECT_THAT(propagator.rootSides_, ElementsAre(0, 1, 0)) << "Vertices outside the range count as candidates";
    // The first root is candidate 2 of its strand, and the hash uses that number and not the
    // root's place in the array. A root therefore keeps its id when the range lets in others
    // before it.
    EXPECT_EQ(propagator.rootStrandIds_[0], StrandIdHashFunction(0, 2, 7));

    // As many candidates as vertices, not strands times vertices.
    const TestHair large = TestHair::Uniform(10000, 10);
    propagator.SetParameterValue(Propagator::LowRange, 0.0f);
    propagator.GenerateRoots(large, nullptr);
    EXPECT_EQ(propagator.sideStrandCount_, 100000);
    // Equality shows that the array was reserved once for 10000 * 10 candidates. Strands times all
    // vertices would ask for 10000 * 100000, a thousand million entries.
    EXPECT_EQ(propagator.rootPositions_.capacity(), 100000u);
}

TEST(PropagatorApply, NoRootsLeaveTheStrandsAsTheyWere) {
    Propagator propagator = MakePlain(0);
    const TestHair input = TestHair::Uniform(3, 4);
    TestHair hair = input;
    propagator.Apply(&hair, nullptr);
    EXPECT_EQ(GetAllStrands(hair), GetAllStrands(input));
    // The input has no groups. Apply adds them, as well as the other strand data, even when no
    // side strand is grown, so that later readers find the same kinds of data either way.
    EXPECT_TRUE(hair.HasStrandGroups());
    EXPECT_TRUE(hair.HasSurfaceDependency());
    EXPECT_TRUE(hair.HasStrandTopology());
    EXPECT_THAT(GetRoots(hair), testing::Each(testing::Field(&MeshSurfacePosition::faceIndex, NoRootFace)))
        << "Strands without roots are not put on the mesh's first triangle";
}

TEST(PropagatorApply, ANegativeJitterIsRefusedBeforeTheHairIsTouched) {
    Propagator propagator = MakePlain(2);
    propagator.SetParameterValue(Propagator::UniformRandomness, -0.1f);
    const TestHair input = TestHair::Uniform(2, 3);
    TestHair hair = input;
    EXPECT_THROW(propagator.Apply(&hair, nullptr), std::logic_error);
    EXPECT_EQ(GetAllStrands(hair), GetAllStrands(input));
    // Groups are among the first things that Apply would add, so their absence shows that the
    // check runs ahead of any change to the hair.
    EXPECT_FALSE(hair.HasStrandGroups());
    // A cache marked valid after a failure would make the next Apply use roots that were never
    // found.
    EXPECT_FALSE(propagator.isTopologyCacheValid_);

    propagator.SetParameterValue(Propagator::UniformRandomness, 0.1f);
    propagator.Apply(&hair, nullptr);
    // Two base strands and two roots on each: 2 + 2 * 2 = 6.
    EXPECT_EQ(hair.GetStrandCount(), 6);
    EXPECT_THAT(propagator.rootPositions_, testing::Each(testing::AllOf(testing::Ge(0.0f), testing::Le(1.0f))));
    // Without jitter the first of two uniform roots stands exactly at the lower end, 0.
    EXPECT_NE(propagator.rootPositions_[0], 0) << "Jitter moves the roots";
}

TEST(PropagatorApply, SideStrandsTurnBySideAndTwistAndGrowToTheirLength) {
    Propagator propagator = MakePlain(1, 4);
    propagator.SetParameterValue(Propagator::TwistValue, 0.5f);
    propagator.SetParameterValue(Propagator::VerticesPerRootCount, 3);
    propagator.SetParameterValue(Propagator::Length, 2.0f);
    propagator.SetParameterValue(Propagator::TargetStrandGroup, 5);
    // Three widths for each of the four strands. The last strand has its own values, 4 to 6, so
    // that a width taken from another strand would show.
    TestHair hair = TestHair::Uniform(4, 3).WithWidths(std::vector<float>{1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6});
    propagator.Apply(&hair, nullptr);
    ASSERT_EQ(hair.GetStrandCount(), 8);

    const StrandPoints strands = GetAllStrands(hair, IHair::Strand);
    for (int side = 0; side < 4; ++side) {
        // A twist of 1 is half a turn, so 0.5 adds Pi / 2, and four sides stand 2 * Pi / 4 apart.
        // Side 1, for example, points at Pi, and its tip is at (-2, 0, 0).
        const float angle = 0.5f * Pi + static_cast<float>(side) * Pi / 2;
        const Vector3f tip = 2.0f * Vector3f(std::cos(angle), std::sin(angle), 0);
        EXPECT_THAT(strands[4 + side], ElementsAre(IsNear(Vector3f()), IsNear(tip / 2), IsNear(tip))) << side;
    }
    // Four base strands come first, so strand 6 is the side strand of base strand 2 and carries
    // that strand's surface position.
    EXPECT_THAT(GetRoots(hair)[6], testing::FieldsAre(2, Vector3f(0.5f, 2, -1)));
    EXPECT_THAT(ToVector(hair.ReadStrandGroups()), ElementsAre(0, 0, 0, 0, 5, 5, 5, 5));
    // The single root stands at 0.5, which is the middle point of the last base strand, with its
    // width of 5.
    EXPECT_THAT(ToVector(hair.ReadWidths()).back(), 5) << "The width at the base strand's middle";

    // In object space a side strand leaves its base strand at its place along it.
    const StrandPoints inObjectSpace = GetAllStrands(hair);
    // Base strand 2 runs along Z from (2, 0, 0) with a length of 1, so its middle is at z = 0.5.
    EXPECT_THAT(inObjectSpace[6][0], IsNear(Vector3f(2, 0, 0.5f)));
    EXPECT_NEAR((inObjectSpace[6][2] - inObjectSpace[6][0]).length(), 2, 1e-5);
}

TEST(PropagatorApply, AtItsDefaultsTwoSidesGrowOppositeEachOtherSquareToTheBaseStrand) {
    Propagator propagator;
    propagator.SetParameterValue(Propagator::OperatorId, 7);
    // Bent across the frame's X axis, which the frames then keep all along.
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 2}}});
    propagator.Apply(&hair, nullptr);
    const StrandPoints strands = GetAllStrands(hair);
    ASSERT_EQ(strands.size(), 51u);
    for (int root = 0; root < 50; ++root) {
        int lower = 0, upper = 0;
        // Returns the two points that enclose the root, and so the segment whose direction the
        // side strand has to be square to.
        Propagator::GetPointOnStrand(propagator.rootPositions_[root], strands[0].data(), 5, &lower, &upper);
        const Vector3f along = (strands[0][upper] - strands[0][lower]).normalized();
        const Vector3f out = strands[1 + root].back() - strands[1 + root].front();
        // The length is 10 by default, but the default randomness may shorten it, so there is a
        // lower bound here instead of an exact value.
        EXPECT_GT(out.length(), 7.9f) << root;
        EXPECT_NEAR(Dot(out.normalized(), along), 0, 1e-5f) << root;
        // On the first segment the frame's X axis is X: side 0 grows along it and side 1 the other way.
        if (propagator.rootPositions_[root] < 0.25f) {
            // There is one base strand and no candidate is rejected, so the number of the root
            // modulo 2 is its side.
            EXPECT_THAT(out.normalized(), IsNear(Vector3f(root % 2 == 0 ? 1 : -1, 0, 0))) << root;
        }
    }
}

TEST(PropagatorApply, SideStrandsFollowABentBaseStrand) {
    Propagator propagator = MakePlain(2, 1);
    propagator.SetParameterValue(Propagator::Length, 1.0f);
    // Two uniform roots stand at the two ends, (0, 0, 0) and (2, 0, 2). The first segment runs
    // along Z and the last along X.
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}}});
    propagator.Apply(&hair, nullptr);
    const StrandPoints strands = GetAllStrands(hair);
    ASSERT_EQ(strands.size(), 3u);
    // Side 0 of one side, untwisted, grows square to the base strand along its frame's X axis: X at the root, and at
    // the tip, where the strand has turned from Z to X, the X axis has turned with it to -Z.
    EXPECT_THAT(strands[1].front(), IsNear(Vector3f(0, 0, 0)));
    EXPECT_THAT(strands[1].back(), IsNear(Vector3f(1, 0, 0)));
    EXPECT_THAT(strands[2].front(), IsNear(Vector3f(2, 0, 2)));
    EXPECT_THAT(strands[2].back(), IsNear(Vector3f(2, 0, 1)));
}

// Between the points of a coiled base strand its frames turn about changing axes; a side strand stands in their blend,
// which is still a rotation: grown at a slant and bent by fanning, each side strand keeps the lengths between its
// points in the object that it has in its frame.
TEST(PropagatorApply, SideStrandsOfACoiledBaseStrandKeepTheShapeThatTheyHaveInTheirFrames) {
    // Seven roots on the eight segments of the coil fall at 0, 1.33, 2.67, 4, 5.33, 6.67 and 8
    // segments, so four of them lie between points, where frames are blended.
    Propagator propagator = MakePlain(7, 3);
    propagator.SetParameterValue(Propagator::Fanning, 0.6f);
    std::vector<Vector3f> coil;
    for (int point = 0; point < 9; ++point) {
        const float turn = 1.1f * static_cast<float>(point);
        coil.emplace_back(2 * std::cos(turn), 2 * std::sin(turn), 0.4f * turn);
    }
    TestHair hair = TestHair::FromStrands({coil});
    propagator.Apply(&hair, nullptr);
    const StrandPoints inFrames = GetAllStrands(hair, IHair::Strand), inObject = GetAllStrands(hair);
    ASSERT_EQ(inObject.size(), 8u);
    for (std::size_t strand = 1; strand < inObject.size(); ++strand) {
        const std::vector<Vector3f>& framed = inFrames[strand];
        const std::vector<Vector3f>& placed = inObject[strand];
        for (std::size_t point = 1; point < framed.size(); ++point) {
            // Distances to the root and between neighbours survive a rotation. A plain weighted
            // sum of two frames would not be one: its axes come out shorter than 1 and would
            // shrink the side strand.
            EXPECT_NEAR(Distance(placed[point], placed[0]), Distance(framed[point], framed[0]), 1e-5)
                << "strand " << strand << " point " << point;
            EXPECT_NEAR(Distance(placed[point], placed[point - 1]), Distance(framed[point], framed[point - 1]), 1e-5)
                << "strand " << strand << " point " << point;
        }
    }
}

// A base strand that folds right back at its middle point: its frames there look opposite ways, and midway between
// them their blend has no direction of its own. A side strand there still stands in a frame of the base strand, and
// one beside it in their squared blend, each keeping its shape.
TEST(PropagatorApply, SideStrandsMidwayAlongAFoldKeepTheirShape) {
    // The first strand comes back slightly beside itself, which still gives the turn a direction.
    // The second returns exactly along itself, so nothing in its points tells which way it turned.
    const StrandPoints fold = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0.01f, 0, 1}, {0.02f, 0, 0}},
                               {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 0}}};
    for (std::size_t base = 0; base < fold.size(); ++base) {
        for (const float position : {0.3749f, 0.375f, 0.3751f}) {
            Propagator propagator = MakePlain(1, 1);
            // A range of no width puts the single root at just this place. On four segments 0.375
            // is 1.5, midway between points 1 and 2, and the other two positions lie just before
            // and after it.
            propagator.SetParameterValue(Propagator::LowRange, position);
            propagator.SetParameterValue(Propagator::HighRange, position);
            propagator.SetParameterValue(Propagator::Fanning, 0.3f);
            propagator.SetParameterValue(Propagator::Length, 1.0f);
            propagator.SetParameterValue(Propagator::VerticesPerRootCount, 3);
            TestHair hair = TestHair::FromStrands({fold[base]});
            propagator.Apply(&hair, nullptr);
            const StrandPoints inFrames = GetAllStrands(hair, IHair::Strand), inObject = GetAllStrands(hair);
            ASSERT_EQ(inObject.size(), 2u);
            const std::vector<Vector3f>& placed = inObject[1];
            // The first two segments run along Z with a length of 1 each, so a root at 0.375
            // stands at z = 4 * 0.375 = 1.5.
            EXPECT_THAT(placed[0], IsNear(Vector3f(0, 0, 4 * position))) << base << " at " << position;
            for (std::size_t point = 1; point < placed.size(); ++point) {
                EXPECT_NEAR(Distance(placed[point], placed[0]), Distance(inFrames[1][point], inFrames[1][0]), 1e-5)
                    << base << " at " << position << " point " << point;
            }
        }
    }
}

TEST(PropagatorApply, SideStrandsOfHairOnAMeshStartOnTheirBaseStrands) {
    const TestMesh mesh = TestMesh::Sphere(2);
    Propagator propagator = MakePlain(3, 3);
    propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                 static_cast<int>(Propagator::GenerationMethod::Random));
    const TestHair input = TestHair::OnMesh(mesh, 20, 5, 1);
    TestHair hair = input;
    propagator.Apply(&hair, &mesh);
    const StrandPoints bases = GetAllStrands(input), strands = GetAllStrands(hair);
    ASSERT_EQ(strands.size(), 80u);
    for (int root = 0; root < 60; ++root) {
        // Three roots for each strand and no rejections, so root / 3 is the base strand. The
        // points come from the untouched input, which shows that the trip through the mesh's
        // frames brings the roots back.
        const Vector3f expected =
            Propagator::GetPointOnStrand(propagator.rootPositions_[root], bases[root / 3].data(), 5);
        EXPECT_THAT(strands[20 + root].front(), IsNear(expected, 1e-4)) << root;
        // The side strands are straight and keep the default length of 10, so the distance from
        // end to end is the length.
        EXPECT_NEAR((strands[20 + root].back() - strands[20 + root].front()).length(), 10, 1e-3);
    }
}

TEST(PropagatorApply, LengthFanningAndRandomnessShapeEachSideStrand) {
    Propagator propagator = MakePlain(1, 1);
    propagator.SetParameterValue(Propagator::Fanning, 1.0f);
    propagator.SetParameterValue(Propagator::VerticesPerRootCount, 2);
    TestHair hair = TestHair::Uniform(1, 3);
    propagator.Apply(&hair, nullptr);
    // Untwisted, the strand would reach (10, 0, 0) in its frame. A fanning of 1 turns it by a
    // right angle to -Z, against the direction of the base strand.
    EXPECT_THAT(GetAllStrands(hair, IHair::Strand)[1].back(), IsNear(Vector3f(0, 0, -10), 1e-4))
        << "Full fanning tilts a side strand by a right angle, back along its base strand";

    // Relative to a base strand of one point, side strands have no length.
    Propagator relative = MakePlain(1, 1);
    relative.SetParameterValue(Propagator::IsLengthRelativeToBaseStrand, true);
    TestHair point = TestHair::FromStrands({{{1, 2, 3}}});
    relative.Apply(&point, nullptr);
    // A base strand of one point has length 0, and a share of 0 is 0, so each point of the side
    // strand falls on its root.
    EXPECT_THAT(GetAllStrands(point)[1], testing::Each(IsNear(Vector3f(1, 2, 3))));

    // Random lengths stay within their share of the length, and the ramp scales them.
    Propagator random = MakePlain(8, 3);
    random.SetParameterValue(Propagator::LengthRandomness, 0.5f);
    const FunctionRamp half(0.5f);
    random.lengthCurve_ = &half;
    TestHair many = TestHair::Uniform(5, 4);
    random.Apply(&many, nullptr);
    const StrandPoints strands = GetAllStrands(many, IHair::Strand);
    std::set<float> lengths;
    for (int strand = 5; strand < many.GetStrandCount(); ++strand) {
        // In strand space a side strand starts at the origin, so the length of its last point is
        // the strand's own length.
        const float length = strands[strand].back().length();
        // The length of 10 times the ramp's 0.5 is 5, and a randomness of 0.5 can take away up to
        // half of that, never add to it.
        EXPECT_GE(length, 2.5f - 1e-5f);
        EXPECT_LE(length, 5 + 1e-5f);
        lengths.insert(length);
    }
    // Five strands with 8 roots each give 40 side strands. More than 30 different lengths show
    // that each draws its own.
    EXPECT_GT(lengths.size(), 30u);
}

TEST(PropagatorApply, PerSideValuesAndRampsReplaceTheOperatorsForThatSide) {
    Propagator propagator = MakePlain(2, 2);
    propagator.SetParameterValue(Propagator::VerticesPerRootCount, 2);
    // Made after MakePlain has set the operator's values, because those are what the new side
    // starts from.
    PerStrandSideParameters& second = *propagator.GetStrandSideParameters(2, true);
    second.length = 4;
    second.lengthKnots = {{0, 0.5f, 0, Interpolation::Linear}, {1, 0.5f, 1, Interpolation::Linear}};
    TestHair hair = TestHair::Uniform(1, 3);
    propagator.Apply(&hair, nullptr);
    const StrandPoints strands = GetAllStrands(hair, IHair::Strand);
    EXPECT_NEAR(strands[1].back().length(), 10, 1e-5);
    // The side's own length of 4 times its own ramp of 0.5 gives 2. The operator's length of 10
    // stays in force for side 1 alone.
    EXPECT_NEAR(strands[2].back().length(), 2, 1e-5);
}

TEST(PropagatorApply, ReapplyingReusesTheRootsAndTheVertexCountTheyWereFoundWith) {
    Propagator propagator = MakePlain(3);
    propagator.SetParameterValue(Propagator::RootGenerationMethod,
                                 static_cast<int>(Propagator::GenerationMethod::Random));
    propagator.SetParameterValue(Propagator::TwistRandomness, 0.5f);
    propagator.SetParameterValue(Propagator::TwistValue, 0.3f);
    const TestHair input = TestHair::Uniform(5, 4).WithIdsFrom(100);
    TestHair first = input;
    propagator.Apply(&first, nullptr);
    const std::vector<float> positions = propagator.rootPositions_;

    // Setting a parameter leaves the cached roots as they are, and the vertex count is kept
    // together with them.
    propagator.SetParameterValue(Propagator::VerticesPerRootCount, 9);
    TestHair second = input;
    propagator.Apply(&second, nullptr);
    // The twist is random, yet equal to the bit, so each Apply has to draw the same values for the
    // same strand again.
    EXPECT_EQ(GetAllStrands(second), GetAllStrands(first))
        << "A new vertex count waits for the cache to be invalidated";
    EXPECT_EQ(propagator.rootPositions_, positions);
    EXPECT_EQ(ToVector(second.ReadStrandIds()).back(), propagator.rootStrandIds_.back());

    propagator.InvalidateTopologyCache();
    TestHair third = input;
    propagator.Apply(&third, nullptr);
    // Strand 5 is the first side strand, after the five base strands, and the new count of 9 takes
    // effect now that the roots were found anew.
    EXPECT_EQ(third.GetStrandPointCount(5), 9);
}

TEST(PropagatorApply, ResultsDoNotDependOnTheThreads) {
    const TestHair input = TestHair::Uniform(300, 6).WithIdsFrom(1);
    const auto apply = [&] {
        // Built anew for each run, so that the second finds its own roots instead of taking them
        // from the first run's cache. MakePlain gives both the same operator id.
        Propagator propagator = MakePlain(4, 3);
        propagator.SetParameterValue(Propagator::TwistRandomness, 0.4f);
        propagator.SetParameterValue(Propagator::TwistValue, 0.2f);
        propagator.SetParameterValue(Propagator::FanningRandomness, 0.3f);
        propagator.SetParameterValue(Propagator::LengthRandomness, 0.3f);
        propagator.SetParameterValue(Propagator::TextureMappingMethod,
                                     static_cast<int>(Propagator::TextureMapping::FlatMap));
        TestHair hair = input;
        propagator.Apply(&hair, nullptr);
        return std::pair(GetAllVertices(hair, IHair::Strand), ToVector(hair.ReadTextureCoordinates(0)));
    };
    // The comparison is exact, so every draw has to follow from the strand itself and not from the
    // order in which the threads reach the strands.
    EXPECT_EQ(WithThreads(1, apply), WithThreads(8, apply));
}

TEST(PropagatorApply, FlatMapGivesEachSideItsStripe) {
    Propagator propagator = MakePlain(1, 2);
    propagator.SetParameterValue(Propagator::VerticesPerRootCount, 3);
    propagator.SetParameterValue(Propagator::TextureMappingMethod,
                                 static_cast<int>(Propagator::TextureMapping::FlatMap));
    TestHair hair = TestHair::Uniform(2, 3);
    propagator.Apply(&hair, nullptr);
    ASSERT_EQ(hair.GetTextureCoordinateDataType(0), IHair::PerVertex);
    const std::vector<Vector3f> coordinates = ToVector(hair.ReadTextureCoordinates(0));
    // A base strand runs along the middle of the map, at 0.5 across, and from 0 to 1 along its
    // length.
    EXPECT_THAT(std::vector(coordinates.begin(), coordinates.begin() + 3),
                ElementsAre(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 1, 0)));
    EXPECT_THAT(
        std::vector(coordinates.begin() + 6, coordinates.end()),
        ElementsAre(IsNear(Vector3f(0.5f, 0.5f, 0)), IsNear(Vector3f(0.25f, 0.5f, 0)), IsNear(Vector3f(0, 0.5f, 0)),
                    IsNear(Vector3f(0.5f, 0.5f, 0)), IsNear(Vector3f(0.75f, 0.5f, 0)), IsNear(Vector3f(1, 0.5f, 0))))
        << "An even side runs down its stripe, an odd one up";

    // A side strand as long as its share of the base strand spans its stripe too, however long the base strand.
    for (const float length : {0.01f, 1.0f, 100.0f}) {
        Propagator relative = MakePlain(1, 2);
        relative.SetParameterValue(Propagator::IsLengthRelativeToBaseStrand, true);
        relative.SetParameterValue(Propagator::Length, 0.5f);
        relative.SetParameterValue(Propagator::VerticesPerRootCount, 3);
        relative.SetParameterValue(Propagator::TextureMappingMethod,
                                   static_cast<int>(Propagator::TextureMapping::FlatMap));
        TestHair sized = TestHair::Uniform(2, 3, length);
        // The base strands are 0.01, 1 and 100 long, and each side strand is half as long as its
        // base. The coordinates must come out the same, so the length is compared in the units of
        // the base strand and not as an absolute 0.5.
        relative.Apply(&sized, nullptr);
        const std::vector<Vector3f> spanned = ToVector(sized.ReadTextureCoordinates(0));
        ASSERT_EQ(spanned.size(), coordinates.size());
        for (std::size_t i = 6; i < spanned.size(); ++i) EXPECT_THAT(spanned[i], IsNear(coordinates[i])) << length;
    }

    // Without a length to compare with, a side strand still spans its stripe.
    Propagator zero = MakePlain(1, 2);
    zero.SetParameterValue(Propagator::Length, 0.0f);
    zero.SetParameterValue(Propagator::TextureMappingMethod, static_cast<int>(Propagator::TextureMapping::FlatMap));
    TestHair flat = TestHair::Uniform(1, 3);
    zero.Apply(&flat, nullptr);
    // Dividing by the length of 0 would give values that are not finite, which would then spread
    // through whatever uses the coordinates.
    for (const Vector3f& coordinate : flat.ReadTextureCoordinates(0)) EXPECT_TRUE(coordinate.IsFinite());
}

TEST(PropagatorApply, SideStrandsInheritTheirBaseStrandsCoordinatesAndRootPositions) {
    Propagator propagator = MakePlain(2, 2);
    // With two roots the positions are 0.5 and 1, so one takes the base strand's middle coordinate
    // and the other its last.
    propagator.SetParameterValue(Propagator::LowRange, 0.5f);
    propagator.SetParameterValue(Propagator::TextureMappingMethod,
                                 static_cast<int>(Propagator::TextureMapping::InheritFromBaseStrand));
    propagator.SetParameterValue(Propagator::AddRootPositionChannel, true);
    TestHair hair = TestHair::Uniform(2, 3);
    hair.AddTextureChannel(IHair::PerVertex,
                           std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 4, 0}});
    propagator.Apply(&hair, nullptr);
    const std::vector<Vector3f> coordinates = ToVector(hair.ReadTextureCoordinates(0));
    ASSERT_EQ(coordinates.size(), 6u + 4 * 4);
    // The 4 vertices of the first side strand all take the coordinate at their root, (1, 0, 0),
    // the middle one of base strand 0.
    EXPECT_THAT(std::vector(coordinates.begin() + 6, coordinates.begin() + 10),
                testing::Each(IsNear(Vector3f(1, 0, 0))));
    // The last side strand starts at 6 + 3 * 4 = 18 and stands at the tip of base strand 1, whose
    // coordinate is (0, 4, 0).
    EXPECT_THAT(std::vector(coordinates.begin() + 18, coordinates.end()), testing::Each(IsNear(Vector3f(0, 4, 0))));

    // The name ends without an n, and the lookup needs exactly this text.
    const int channel = hair.GetChannelIndex(IHair::PerStrand, L"PropRootPositio");
    ASSERT_GE(channel, 0);
    // The base strands have no root position and are filled with 0, so a 0 alone does not tell a
    // base strand from a side strand rooted at 0.
    EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerStrand, channel)), ElementsAre(0, 0, 0.5f, 1, 0.5f, 1));
}

TEST(PropagatorApply, GivesTheRootsOfTheSideStrandsInAnySpace) {
    Propagator propagator = MakePlain(2, 2);
    const TestHair hair = TestHair::Uniform(2, 3, 2);
    // The positions come without Apply, from a hair that stays unchanged, in the order in which
    // Apply would append the strands.
    EXPECT_THAT(propagator.GenerateRootPositions(hair, nullptr, IHair::Object),
                ElementsAre(Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(1, 0, 0), Vector3f(1, 0, 2)));

    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    int lower = -1, upper = -1;
    EXPECT_EQ(Propagator::GetPointOnStrand(1, points, 3, &lower, &upper), Vector3f(1, 1, 0));
    // The tip belongs to the last segment, from point 1 to point 2. Taking point 2 as the lower
    // one would make the upper one 3, past the end of the array.
    EXPECT_EQ(std::pair(lower, upper), std::pair(1, 2));
    // 0.25 of two segments is 0.5, the middle of the first one. The two index pointers may be left
    // out.
    EXPECT_EQ(Propagator::GetPointOnStrand(0.25f, points, 3), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(Propagator::GetPointOnStrand(0.5f, points, 1, &lower, &upper), points[0]);
    // A single point has no segment, so both indices name that point, whatever the position.
    EXPECT_EQ(std::pair(lower, upper), std::pair(0, 0));
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, the side strands of a base
// strand in a plane start in that plane to the bit, where they start at the origin, and the roots given are theirs.
TEST(PropagatorApply, SideStrandsOfAStrandFarFromTheOriginStartInItsPlane) {
    const auto grow = [](const std::vector<Vector3f>& base) {
        Propagator propagator = MakePlain(23);
        TestHair hair = TestHair::FromStrands({base});
        // Asked for before Apply, while the hair still holds the base strand alone.
        const std::vector<Vector3f> given = propagator.GenerateRootPositions(hair, nullptr, IHair::Object);
        propagator.Apply(&hair, nullptr);
        std::vector<Vector3f> roots;
        for (const std::vector<Vector3f>& strand : GetAllStrands(hair)) roots.push_back(strand.front());
        // Compared to the bit and not within a tolerance, so both ways have to compute a root with
        // the same steps. The first entry is the base strand's own start and is left out.
        EXPECT_EQ(std::vector(roots.begin() + 1, roots.end()), given);
        return roots;
    };
    // The same strand at the origin serves as the measure: one base strand and 23 roots make 24
    // starting points.
    const std::vector<Vector3f> atOrigin = grow(GetStrandBentInAPlane());
    ASSERT_EQ(atOrigin.size(), 24u);
    for (const auto& [distance, scale] : FarPlacings) {
        SCOPED_TRACE(testing::Message() << distance << " by " << scale);
        const Geometry::Vector3d offset = GetFarOffset(distance);
        // Grows from the strand scaled and moved away, and compares each start with its
        // counterpart at the origin under the same offset and scale.
        ExpectAsAtTheOrigin(grow(Place(GetStrandBentInAPlane(), offset, scale)), atOrigin, offset, scale);
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
