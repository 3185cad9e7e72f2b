/*
 * Checks two operators on small hand-made hair whose results can be worked out on paper:
 * Multiplier, which turns strands into copies, and NormalizeStrands, which evens out neighbouring
 * strands. Multiplier reads one hair and writes another, so its tests go through a helper that
 * returns the output. NormalizeStrands changes the hair it is given, so its tests build the same
 * fan again to compare against. Expected values depend on the exact strand counts, leans and
 * lengths set up here, so changing a fixture means working them out anew.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

TestHair Multiplied(const Multiplier& multiplier, const TestHair& input, const IPolygonMeshSA* mesh = nullptr) {
    TestHair output;
    multiplier.Apply(&input, &output, mesh);
    return output;
}

// The channel scales `copies` strand by strand: -1, 0.5 and 1 times 2 give 0, 1 and 2 copies. The
// output is thus strand 1 once and strand 2 twice, in that order.
TEST(Multiplier, CopiesInheritEverythingAndFollowTheRightBase) {
    TestHair input = TestHair::OnMesh(TestMesh::Plane(), 3, 2).WithGroups({4, 5, 6}).WithWidths({1, 2, 3, 4, 5, 6});
    input.WriteSurfaceDependencies()[2] = MakeRootOnStrand(1, 0.5f);
    input.SetHiddenStrandIdSet(std::vector<StrandId>{2});
    const float rotations[] = {0, 0.5f, 0.25f};
    input.SetStrandRotationsImpl(0, 3, rotations, IHair::PerStrand);
    Multiplier multiplier;
    multiplier.copies = 2;
    multiplier.resultStrandGroup = 9;
    multiplier.copiesChannel = {StrandChannelType::PerStrand,
                                input.AddChannel(IHair::PerStrand, L"Count", {-1, 0.5f, 1})};

    const TestHair output = Multiplied(multiplier, input);
    // A strand's first copy keeps its group; only a further one takes `resultStrandGroup`, hence 6
    // and then 9 for the two copies of strand 2.
    EXPECT_THAT(ToVector(output.ReadStrandGroups()), ElementsAre(5, 6, 9));
    EXPECT_THAT(ToVector(output.ReadWidths()), ElementsAre(3, 4, 5, 6, 5, 6));
    EXPECT_THAT(ToVector(output.ReadStrandRotations()), ElementsAre(0.5f, 0.25f, 0.25f));
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(0.5f, 1, 1));
    // Strand 1 has become output strand 0, so a root that sat on strand 1 must be pointed at the
    // new index.
    EXPECT_EQ(output.ReadSurfaceDependencies()[2], MakeRootOnStrand(0, 0.5f));
    std::vector<StrandId> hidden;
    output.GetHiddenStrandIdSet(hidden);
    // A copy's id is hashed from its source's id and its copy number, so hiding strand 2 has to
    // hide both of its copies under their new ids.
    EXPECT_THAT(hidden, testing::UnorderedElementsAre(StrandIdHashFunction(2, 0), StrandIdHashFunction(2, 1)));

    multiplier.copies = 0;
    EXPECT_EQ(Multiplied(multiplier, input).GetStrandCount(), 0);
}

TEST(Multiplier, ObeysRestrictionsAndDrawsById) {
    const TestHair input = TestHair::OnMesh(TestMesh::Sphere(), 100);
    Multiplier multiplier;
    // At 0.5 a draw decides for each strand, and it has to follow the strand's id rather than its
    // place in the hair.
    multiplier.probability = 0.5f;
    multiplier.twist = 1;
    ExpectSameResultPerId(input, [&](TestHair& hair) { hair = Multiplied(multiplier, hair); });

    // Probability 1 takes chance out, leaving the choice to the map, channel or group. The twist
    // of 1 stays set from above.
    multiplier.probability = 1;
    multiplier.copies = 1;
    ExpectRestrictionsSplitStrands(TestHair::Uniform(6, 3), [&](TestHair& hair, const Restriction& restriction) {
        multiplier.probabilityMap = restriction.map;
        multiplier.probabilityChannel = restriction.channel;
        multiplier.strandGroupPattern = restriction.groupPattern.empty() ? "" : "2";
        hair = Multiplied(multiplier, hair);
    });
}

TEST(Multiplier, ShiftsTwistsAndGroundsCopiesButNotThePreservedStrand) {
    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    const TestHair input = TestHair::OnRoots(mesh, {MeshSurfacePosition{12, {0.3, 0.3, 0.4}}}, 5, 4);
    Multiplier multiplier;
    multiplier.copies = 2;
    multiplier.spread = multiplier.fluff = {};
    multiplier.shift = {1, 1};
    multiplier.twist = 1;
    multiplier.preserveOriginalStrand = multiplier.groundGeneratedStrands = true;

    const TestHair output = Multiplied(multiplier, input, &mesh);
    const StrandPoints strands = GetAllStrands(output);
    EXPECT_LT(GetLargestDistance(strands[0], GetAllStrands(input)[0]), 1e-5);
    EXPECT_NEAR(Distance(strands[1][0], strands[0][0]), 1, 1e-5);
    // The twist carries the copy to the opposite side of the original by the tip, so its offset
    // there is the root's offset negated.
    EXPECT_THAT(strands[1][4] - strands[0][4], IsNear(strands[0][0] - strands[1][0]));
    // Grounding gives the copy a surface position of its own, which must evaluate to where its
    // root now stands.
    EXPECT_THAT(mesh.GetVertices(output.ReadSurfaceDependencies(), false)[1], IsNear(strands[1][0]));

    // Winding round the original would lengthen the copy, so it must be brought back to the
    // input's length of 4.
    multiplier.preserveStrandLengths = true;
    EXPECT_NEAR(GetPolylineLength(GetAllStrands(Multiplied(multiplier, input))[1]), 4, 1e-4);
}

// Copies are measured against the longest strand multiplied, so that a viewport that shows fewer copies than a render
// shapes each one alike wherever the operators after it take a strand's share of the longest.
TEST(Multiplier, CopiesStandForTheStrandsMultipliedWhateverTheirNumber) {
    const TestHair input = TestHair::OnMesh(TestMesh::Sphere(), 40);
    const float longestInput = StrandLengths(input).longest;
    Multiplier multiplier;
    multiplier.spread = multiplier.fluff = {2, 4};
    for (const int copies : {1, 2, 5}) {
        multiplier.copies = copies;
        const TestHair output = Multiplied(multiplier, input);
        // Strand 0 really is over 1% longer than the longest input, so the equality below holds
        // only if the output carries the input's longest length instead of measuring its own
        // points.
        EXPECT_GT(GetPolylineLength(GetAllStrands(output)[0]), longestInput * 1.01f) << copies;
        EXPECT_EQ(StrandLengths(output).longest, longestInput) << copies;
    }
}

/// Strands from nearly one place that lean to either side by turns, `run` strands at a time.
TestHair MakeFan(int run = 1) {
    StrandPoints strands;
    // Twenty strands just meet the minimum named in the error message that the last test expects.
    for (int i = 0; i < 20; ++i) {
        // With a run of 1, even strands lean to -x and odd ones to +x. With a run of 2, strands 0
        // and 1 lean one way and 2 and 3 the other, so the even strands alone still lean both
        // ways.
        const Vector3f root(0, i * 0.01, 0), step(i / run % 2 ? 0.2 : -0.2, 0, 1);
        strands.push_back({root, root + step, root + 2 * step});
    }
    return TestHair::FromStrands(strands);
}

NormalizeStrands MakeCoarseNormalizer() {
    NormalizeStrands normalizer;
    normalizer.SetParameterValue(NormalizeStrands::Resolution, 1);
    // A radius of 10 reaches far beyond the fan, which is about 2 high and 0.8 wide, so every
    // strand is near every other.
    normalizer.SetParameterValue(NormalizeStrands::Radius, 10.0f);
    return normalizer;
}

TEST(Normalize, BothMethodsCloseAFanAndKeepItsLengths) {
    for (const auto& [version, iterations] : {std::pair{0, 0}, {0, 2}, {1, 0}}) {
        TestHair hair = MakeFan();
        NormalizeStrands normalizer = MakeCoarseNormalizer();
        normalizer.SetParameterValue(NormalizeStrands::Version, version);
        normalizer.SetParameterValue(NormalizeStrands::SmoothingIterations, iterations);
        bool hasChanged = false;
        ASSERT_TRUE(normalizer.Apply(hair, nullptr, hasChanged));
        // Version 1 leaves the flag false although the tips move, so the flag alone does not tell
        // whether points changed.
        EXPECT_EQ(hasChanged, version == 0);
        // The grid size matches the fan's height of 2 at resolution 1; version 1 leaves it at 0.
        EXPECT_EQ(normalizer.Get<float>(NormalizeStrands::GridSize), version == 0 ? 2 : 0);
        for (const auto& points : GetAllStrands(hair)) {
            // Tips start at x = 0.4 or -0.4, two steps of 0.2 from the root.
            EXPECT_NEAR(points.back().x(), 0, 0.02);
            EXPECT_NEAR(GetPolylineLength(points), 2 * std::hypot(0.2, 1), 1e-5);
        }
    }
}

TEST(Normalize, LeavesRestrictedStrandsAndHopelessHairAlone) {
    bool hasChanged = false;
    const auto apply = [&](TestHair& hair, const Restriction& restriction) {
        NormalizeStrands normalizer = MakeCoarseNormalizer();
        normalizer.amountMap = restriction.map;
        normalizer.amountChannel = restriction.channel;
        normalizer.SetParameterValue(NormalizeStrands::StrandGroupPattern, restriction.groupPattern.c_str());
        normalizer.Apply(hair, nullptr, hasChanged);
    };
    // Any half of these strands is a fan of its own.
    ExpectRestrictionsSplitStrands(MakeFan(2), apply);

    TestHair held = MakeFan();
    held.SetHiddenStrandIdSet(std::vector<StrandId>{0});
    held.SetFrozenStrandIdSet(std::vector<StrandId>{1});
    apply(held, {});
    // Strand 2 must move, which shows that the hidden and frozen strands stayed because they were
    // held, not because nothing happened.
    for (const int strand : {0, 1, 2})
        EXPECT_EQ(GetAllStrands(held)[strand] == GetAllStrands(MakeFan())[strand], strand < 2) << strand;

    // Hair without strands, and a lone strand of no length.
    for (TestHair hair : {TestHair(), TestHair::FromStrands({{{1, 1, 1}, {1, 1, 1}}})}) {
        apply(hair, {});
        EXPECT_FALSE(hasChanged);
    }

    for (const int resolution : {0, -3}) {
        TestHair hair = MakeFan();
        NormalizeStrands normalizer;
        normalizer.SetParameterValue(NormalizeStrands::Resolution, resolution);
        normalizer.Apply(hair, nullptr, hasChanged);
        EXPECT_EQ(normalizer.Get<float>(NormalizeStrands::GridSize), 0);
        EXPECT_EQ(GetAllVertices(hair), GetAllVertices(MakeFan()));
    }

    const LogCapture log;
    TestHair ragged = TestHair::FromStrands({{{}, {0, 0, 1}}, {{}}});
    NormalizeStrands normalizer;
    EXPECT_FALSE(normalizer.ApplyV2(ragged, nullptr));
    // A count of -3 lets the two strands past the minimum, so the second call fails on their
    // differing point counts, 2 and 1.
    normalizer.SetParameterValue(NormalizeStrands::NearestCount, -3);
    EXPECT_FALSE(normalizer.ApplyV2(ragged, nullptr));
    EXPECT_THAT(log.Errors(), ElementsAre(testing::EndsWith("need at least 20 strands to proceed"),
                                          testing::EndsWith("global strand point count")));
}

}  // namespace
}  // namespace Quorvel::Plumara
