// Deleting, picking, appending and blending strands.

#include <gmock/gmock.h>

#include "FullHair.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/FarStrands.h"
#include "Support/Geometry/TestMesh.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

// For a strand rooted on another strand, the number is the index of its base strand, not of a
// triangle, so the lists that the tests expect mix both kinds.
std::vector<int> RootFaces(const IHair& hair) {
    std::vector<int> faces;
    for (const MeshSurfacePosition& root : hair.ReadSurfaceDependencies()) faces.push_back(root.faceIndex);
    return faces;
}

/// Two strands on triangle 1, with strands 2 and 3 rooted on them.
TestHair MakeBranchingHair() {
    const MeshSurfacePosition root{1, {1, 0, 0}};
    return TestHair::OnRoots(TestMesh::Plane(), {root, root, MakeRootOnStrand(0, 1), MakeRootOnStrand(1, 1)});
}

// Deletes from a copy and looks up the strands of `before` in it by id, so the ids must be unique.
// Survivors must close up in their old order: with 1, 2 and 4 of six strands gone, strands 0, 3
// and 5 become 0, 1 and 2.
void ExpectOnlySurvivors(const TestHair& before, const std::vector<int>& doomed) {
    TestHair hair = before;
    ASSERT_TRUE(hair.DeleteStrandsByIndices(doomed));

    // Flags make the order and repeats of `doomed` irrelevant: {3, 1, 1, 3} dooms two strands.
    std::vector<bool> isDoomed(before.GetStrandCount());
    for (const int strand : doomed) isDoomed[strand] = true;
    int survivor = 0, vertexCount = 0, guideCount = 0;
    for (int strand = 0; strand < before.GetStrandCount(); ++strand) {
        int index = 0;
        hair.GetStrandIndices(&before.ReadStrandIds()[strand], 1, &index);
        // An id that is gone gives -1. The counter moves on for survivors alone, so it is both the
        // index expected next and, after the loop, the strand count.
        ASSERT_EQ(index, isDoomed[strand] ? -1 : survivor++);
        if (isDoomed[strand]) continue;
        // Describing a strand compares its components one by one, which is slow for thousands of
        // strands, so a sample stands for the rest of a large hair.
        if (strand < 10 || strand % 37 == 0) {
            ASSERT_EQ(DescribeStrand(hair, index), DescribeStrand(before, strand));
        }
        vertexCount += before.GetStrandPointCount(strand);
        guideCount += before.ReadGuideLists()[strand].size();
    }
    EXPECT_EQ(hair.GetStrandCount(), survivor);
    EXPECT_EQ(hair.GetVertexCount(), vertexCount);
    // The guide lists share one array of entries, which must shrink with them: entries of deleted
    // strands left behind would show up here.
    EXPECT_EQ(hair.ReadGuideLists().entries.size(), guideCount);
    EXPECT_EQ(hair.GetSelectedStrandCount(), before.GetSelectedStrandCount());
}

TEST(DeletionTest, ExactlyTheNamedStrandsGoFromEveryComponent) {
    const TestHair hair = MakeFullHair(6);
    // None, the first, the last, a mix, repeats out of order, and the whole hair.
    for (const std::vector<int>& doomed :
         std::vector<std::vector<int>>{{}, {0}, {5}, {1, 2, 4}, {3, 1, 1, 3}, {0, 1, 2, 3, 4, 5}}) {
        SCOPED_TRACE(testing::PrintToString(doomed));
        ExpectOnlySurvivors(hair, doomed);
    }

    // A large hair with about a third of its strands gone in no regular pattern. The hash depends
    // on the strand number alone, so each run deletes the same ones.
    std::vector<int> scattered;
    for (int strand = 0; strand < 9000; ++strand) {
        if (HashMix32(strand) % 3 == 0) scattered.push_back(strand);
    }
    ExpectOnlySurvivors(MakeFullHair(9000), scattered);
}

TEST(DeletionTest, SparesAValueForTheWholeHairAndChannelsWithoutCoordinates) {
    TestHair hair = TestHair::Uniform(3, 2);
    const float angle = 2;
    // One rotation serves the whole hair, so the array holds one value for three strands and must
    // not be cut down by strand index.
    hair.SetStrandRotationsImpl(0, 1, &angle, IHair::PerHair);
    hair.SetTextureCoordinateChannelCount(1);
    hair.AddChannel(IHair::PerStrand, L"a", {1, 2, 3});
    hair.AddChannel(IHair::PerStrand, L"b", {4, 5, 6});

    // This hair was given no ids, and its strands answer to their indices. Strand 1 is left, with
    // its points at x = 1 and the value 5 in the second channel.
    const StrandId indices[] = {2, 0};
    EXPECT_TRUE(hair.DeleteStrands(indices, 2));
    EXPECT_THAT(GetAllVertices(hair), ElementsAre(Vector3f(1, 0, 0), Vector3f(1, 0, 1)));
    EXPECT_THAT(hair.ReadStrandRotations(), ElementsAre(2));
    EXPECT_THAT(hair.ReadStrandChannel(IHair::PerStrand, 1), ElementsAre(5));
    EXPECT_TRUE(hair.ReadTextureCoordinates(0).empty());
}

TEST(DeletionTest, UnknownIdsRefuseAndUnknownIndicesWarn) {
    const LogCapture log;
    TestHair hair = MakeFullHair(3);
    const StrandId ids[] = {100, 7};
    // The ids start at 100, so the first one exists and 7 does not. One unknown id makes the call
    // refuse before it deletes anything.
    EXPECT_FALSE(hair.DeleteStrands(ids, 2));
    EXPECT_EQ(hair.GetStrandCount(), 3);

    // By index, the unknown ones are skipped and strand 1 still goes. The two bad indices give a
    // single warning, and the refused call above gives none.
    const int indices[] = {-1, 1, 7};
    EXPECT_TRUE(hair.SetPropertyValues(IHair::DeleteStrandsProperty, 0, 3, indices));
    EXPECT_TRUE(hair.DeleteStrands(ids, 1));
    EXPECT_THAT(hair.GetStrandIds(), ElementsAre(102));
    EXPECT_THAT(log.Warnings(), ElementsAre("Cannot delete some strands because they don't exist"));
}

TEST(BaseStrandsTest, StrandsStayOnTheirBasesWhenIndicesChange) {
    TestHair hair = MakeBranchingHair();
    TestHair subset;
    // Strand 3 stands on strand 1, which moves to index 2, so its root must say 2. The base of
    // strand 2 is not in the list, which leaves it without a root face. Strand 1 keeps triangle 1,
    // a number that must not be renumbered.
    hair.GetSubset(subset, std::array{3, 2, 1}.data(), 3, nullptr);
    EXPECT_THAT(RootFaces(subset), ElementsAre(2, NoRootFace, 1));

    hair.DeleteStrandsByIndices({0});
    // Strand 2 loses its base, and the base of strand 3 moves from index 1 to 0.
    EXPECT_THAT(RootFaces(hair), ElementsAre(1, NoRootFace, 0));

    hair.CombineWith(MakeBranchingHair(), 0);
    // The added strands start at index 3, so their bases 0 and 1 become 3 and 4, while their
    // triangle 1 stays 1.
    EXPECT_THAT(RootFaces(hair), ElementsAre(1, NoRootFace, 0, 1, 1, 3, 4));
}

TEST(SubsetTest, ListedStrandsComeInListOrderWithTheirComponents) {
    // Components that a subset does not take over as the source has them; they are left out of the
    // comparison below.
    const std::vector<std::string> leftBehind = {"group", "polygon root", "more guides", "twists"};
    const TestHair source = MakeFullHair(6);
    const std::vector<int> strands = {5, 0, 3};
    // An empty target, one whose old strands and components must vanish, and the source itself.
    TestHair fresh, used = MakeFullHair(4, 103), itself = source;
    source.GetSubset(fresh, strands.data(), 3, nullptr);
    source.GetSubset(used, strands.data(), 3, nullptr);
    // Copying in place would put strand 5 over strand 0 before strand 0 is read for the second
    // slot.
    itself.GetSubset(itself, strands.data(), 3, nullptr);

    for (const TestHair* target : {&fresh, &used, &itself}) {
        ASSERT_EQ(target->GetStrandCount(), 3);
        // Strand 5 comes first, so its vertices must be counted anew from 0 and not from their
        // place in the source.
        EXPECT_EQ(target->GetStrandLayout()[0].startingVertexIndex, 0);
        EXPECT_EQ(target->GetChannelIndex(IHair::PerVertex, L"b"), 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(DescribeStrand(*target, i, leftBehind), DescribeStrand(source, strands[i], leftBehind));
        }
    }
    EXPECT_FALSE(fresh.HasStrandGroups() || fresh.HasSurfaceDependency2());
    EXPECT_EQ(fresh.ReadGuideLists()[0].size(), 3);
}

TEST(SubsetTest, AUniformHairKeepsItsStrandChannels) {
    TestHair source = TestHair::Uniform(3, 2);
    source.AddChannel(IHair::PerStrand, L"a", {1, 2, 3});
    source.AddChannel(IHair::PerStrand, L"b", {4, 5, 6});
    source.WithIdsFrom(10);
    TestHair target;
    source.GetSubset(target, std::array{2, 1}.data(), 2, nullptr);
    EXPECT_EQ(DescribeStrand(target, 0), DescribeStrand(source, 2));
    EXPECT_EQ(DescribeStrand(target, 1), DescribeStrand(source, 1));

    const AssertionCounter assertions;
    // An index past the end throws and leaves the target with its two strands; an empty list, even
    // a null one, is valid and empties the target.
    EXPECT_THROW(source.GetSubset(target, std::array{3}.data(), 1, nullptr), std::out_of_range);
    EXPECT_EQ(target.GetStrandCount(), 2);
    source.GetSubset(target, nullptr, 0, nullptr);
    EXPECT_EQ(target.GetStrandCount(), 0);
}

TEST(SubsetTest, AFractionPicksTheSameStrandsEveryTime) {
    const TestHair source = TestHair::Uniform(2000, 2).WithIdsFrom(0);
    TestHair first, second;
    source.GetSubset(first, 0.25f, nullptr);
    source.GetSubset(second, 0.25f, nullptr);
    // A quarter of 2000 is 500. The choice is made strand by strand, so the count may be off a
    // little, but it must repeat exactly.
    EXPECT_NEAR(first.GetStrandCount(), 500, 60);
    EXPECT_EQ(first.GetStrandIds(), second.GetStrandIds());

    const AssertionCounter assertions;
    // A fraction next to nothing and one that is not a number both leave the target as it was, and
    // the two calls together assert once.
    source.GetSubset(second, 0.000001f, nullptr);
    source.GetSubset(second, NAN, nullptr);
    EXPECT_EQ(first.GetStrandIds(), second.GetStrandIds());
    EXPECT_EQ(assertions.Count(), 1);
    source.GetSubset(second, 0.999995f, nullptr);
    // A fraction this close to 1 takes the whole hair, and the equal pointers show that the
    // vertices are shared, not copied.
    EXPECT_EQ(second.ReadVertices().data(), source.ReadVertices().data());
}

TEST(CombineTest, BothHairsKeepTheirStrands) {
    // What the added strands need not share with the hair they come from. The strands of the
    // receiver are compared in full, since combining must not touch them.
    const std::vector<std::string> leftBehind = {"group",    "polygon root", "more guides", "twists",
                                                 "rotation", "channels",     "id"};
    const TestHair receiver = MakeFullHair(3), other = MakeFullHair(4, 5);
    TestHair hair = receiver;
    other.SetCoordinateSpace(IHair::Object);
    hair.CombineWith(other, 0);
    ASSERT_EQ(hair.GetStrandCount(), 7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DescribeStrand(hair, i), DescribeStrand(receiver, i));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DescribeStrand(hair, 3 + i, leftBehind), DescribeStrand(other, i, leftBehind));
    EXPECT_EQ(hair.ReadStrandIds()[3], 0x8cf8ded9);
    // The receiver's channels are filled with 0 for the added strands.
    EXPECT_EQ(hair.GetStrandChannelData(1, 3), 0);

    hair = other;
    // Here the strands are read from the very hair that grows. Strands 4 to 7 must equal strands 0
    // to 3, so 7 is compared with 3.
    hair.CombineWith(hair, -1);
    EXPECT_EQ(hair.ReadStrandIds()[4], 0x73072167u);
    EXPECT_EQ(DescribeStrand(hair, 7, leftBehind), DescribeStrand(other, 3, leftBehind));
}

TEST(CombineTest, TopologyComesOnOnlyWhenPointCountsDiffer) {
    TestHair hair;
    hair.CombineWith(TestHair::Uniform(1, 4), 0);
    hair.CombineWith(TestHair::Uniform(2, 4), 0);
    // With 4 points in each strand, a strand's place follows from its index, and no table is
    // needed.
    EXPECT_FALSE(hair.HasStrandTopology());
    hair.AddChannel(IHair::PerStrand, L"a", {1, 2, 3});
    hair.AddChannel(IHair::PerStrand, L"b", {4, 5, 6});

    hair.CombineWith(TestHair::Uniform(2, 5), 0);
    using T = StrandTopology;
    // Start and point count: the table must also cover the strands from before it existed, so the
    // three old strands take 12 vertices and the new ones start at 12 and 12 + 5 = 17.
    EXPECT_THAT(hair.WriteStrandTopologies(), ElementsAre(T{0, 4}, T{4, 4}, T{8, 4}, T{12, 5}, T{17, 5}));
    EXPECT_THAT(hair.ReadStrandChannel(IHair::PerStrand, 1), ElementsAre(4, 5, 6, 0, 0));
}

TEST(CombineTest, TransformsAndCoordinatesOfOnlyOneHairSurvive) {
    const TestHair plain = TestHair::Uniform(2, 3), full = MakeFullHair(2);
    // Both orders are needed: the components may be missing in the receiver or in the hair that is
    // added.
    for (const bool fullFirst : {true, false}) {
        TestHair hair = fullFirst ? full : plain;
        hair.CombineWith(fullFirst ? plain : full, 0);
        // The second strand of each hair, which has index 1 in the first hair and 2 + 1 = 3 in the
        // second.
        const int lastPlain = fullFirst ? 3 : 1, lastFull = fullFirst ? 1 : 3;
        // Comparing in object space lets the stored coordinates change, as long as the strand
        // stays in its place once its transform is applied.
        EXPECT_EQ(hair.GetStrandPoints(lastPlain, IHair::Object), plain.GetStrandPoints(1, IHair::Object));
        EXPECT_EQ(hair.GetStrandPoints(lastFull, IHair::Object), full.GetStrandPoints(1, IHair::Object));
        for (const char* channel : {"uv0", "uv1"}) {
            EXPECT_THAT(DescribeStrand(hair, lastPlain).at(channel), testing::Each(0));
            EXPECT_EQ(DescribeStrand(hair, lastFull).at(channel), DescribeStrand(full, 1).at(channel));
        }
    }
}

TEST(BlendTest, StrandsMoveTowardsThoseOfTheSameId) {
    const TestHair start = TestHair::Uniform(2, 3, 2).WithIds({1, 2});
    // Id 2 is the one that both hairs hold. Its goal has two points against three, so it is first
    // divided anew into (5, 0, 0), (5, 4, 0) and (5, 8, 0).
    const TestHair goal = TestHair::FromStrands({{{}, {}}, {{5, 0, 0}, {5, 8, 0}}}).WithIds({9, 2});
    const auto blend = [&](const IHair& other, float amount) {
        TestHair hair = start;
        hair.BlendWith(other, amount);
        // Id 1 is not in the goal, so that strand must stay as it is, whatever the amount.
        EXPECT_EQ(GetAllStrands(hair)[0], GetAllStrands(start)[0]);
        return GetAllStrands(hair)[1];
    };
    // A quarter of the way: the root goes from x = 1 to 1 + 0.25 * 4 = 2, and the tip from (1, 0,
    // 2) to (2, 2, 1.5).
    EXPECT_THAT(blend(goal, 0.25f), ElementsAre(Vector3f(2, 0, 0), Vector3f(2, 1, 0.75f), Vector3f(2, 2, 1.5f)));
    // Amounts above 1 stop at the goal, and a tiny one leaves the points equal to the bit. A goal
    // that is given no ids moves nothing; strands are not matched by index instead.
    EXPECT_THAT(blend(goal, 3), ElementsAre(Vector3f(5, 0, 0), Vector3f(5, 4, 0), Vector3f(5, 8, 0)));
    EXPECT_EQ(blend(goal, 0.000001f), GetAllStrands(start)[1]);
    EXPECT_EQ(blend(TestHair::Uniform(2, 2), 1), GetAllStrands(start)[1]);
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, a strand that blends towards
// another in its plane keeps to that plane to the bit, also towards a strand of another point count, and takes the
// shape that it takes at the origin.
TEST(BlendTest, AStrandFarFromTheOriginKeepsToThePlaneOfBoth) {
    const auto widened = [](std::vector<Vector3f> points) {
        // x is left alone and the rest depends on y and z only, so points in a plane of constant x
        // stay in it while the shape changes.
        for (Vector3f& point : points) point = {point.x(), 1.3f * point.y() + 0.05f * point.z(), 1.1f * point.z()};
        return points;
    };
    // Every second of the 17 points, which makes 9, so the goal has to be divided anew before the
    // blend.
    std::vector<Vector3f> fewer;
    for (int point = 0; point < 17; point += 2) fewer.push_back(GetStrandBentInAPlane()[point]);
    for (const std::vector<Vector3f>& goal : {widened(GetStrandBentInAPlane()), widened(fewer)}) {
        for (const float amount : {0.3f, 0.77f}) {
            // Both strands get the same offset and scale, so the blend differs from the one at the
            // origin by scale, place and rounding alone. The shared id is what makes them a pair.
            const auto blend = [&](const Geometry::Vector3d& offset, double scale) {
                TestHair hair = TestHair::FromStrands({Place(GetStrandBentInAPlane(), offset, scale)}).WithIds({4});
                hair.BlendWith(TestHair::FromStrands({Place(goal, offset, scale)}).WithIds({4}), amount);
                return GetAllStrands(hair)[0];
            };
            // Without offset or scaling, this is the shape that the far blends are measured
            // against.
            const std::vector<Vector3f> atOrigin = blend({}, 1);
            for (const auto& [distance, scale] : FarPlacings) {
                SCOPED_TRACE(testing::Message()
                             << goal.size() << " points by " << amount << " at " << distance << " by " << scale);
                const Geometry::Vector3d offset = GetFarOffset(distance);
                ExpectAsAtTheOrigin(blend(offset, scale), atOrigin, offset, scale);
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
