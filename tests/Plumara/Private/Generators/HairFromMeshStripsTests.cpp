#include <gmock/gmock.h>

#include <cmath>

#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/StripMeshes.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Generator = HairFromMeshStripsGenerator;
using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::SizeIs;

constexpr Xform3f Identity = Xform3f::Identity();

Xform3f Translation(const Vector3f& offset) {
    Xform3f transform = Identity;
    transform.setTranslation(offset);
    return transform;
}

class HairFromMeshStrips : public testing::Test {
protected:
    void SetMeshes(std::vector<StripMeshBuilder> builders, bool withTexture = true, bool withNormals = true) {
        generator.stripHostMeshes_.clear();
        for (size_t m = 0; m < builders.size(); ++m)
            generator.stripHostMeshes_.push_back({builders[m].Build(withTexture, withNormals), int(m) + 1, Identity});
    }

    bool Validate(const Xform3f& hairToWorld = Identity) { return generator.Validate(hair, hairToWorld); }

    /// The root and the tip of every strand, in object space.
    std::vector<std::pair<Vector3f, Vector3f>> Ends() const {
        std::vector<std::pair<Vector3f, Vector3f>> ends;
        for (const auto& strand : GetAllStrands(hair)) ends.emplace_back(strand.front(), strand.back());
        return ends;
    }

    const std::vector<int>& Root(int strip) const { return generator.stripData_.at(strip).vertexRings.at(0); }

    Generator generator;
    TestHair hair;
};

TEST_F(HairFromMeshStrips, DefinitionNamesTheParametersInOrder) {
    const Core::OperatorDefinition& definition = Generator::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "HairFromMeshStrips");
    EXPECT_EQ(definition.type, 37);
    const char* names[] = {"inheritTextureCoordinatesFromStrips",
                           "distribution",
                           "hairsPerStrip",
                           "volume",
                           "volumeNormalBias",
                           "pointsPerStrand",
                           "randomSeed",
                           "addStripIdChannel"};
    ASSERT_EQ(definition.GetParameters().size(), 8u);
    for (int id = 0; id < 8; ++id) EXPECT_STREQ(definition.GetParameter(id).name, names[id]);
    EXPECT_TRUE(generator.Get<bool>(Generator::InheritTextureCoordinatesFromStrips));
    EXPECT_EQ(generator.Get<int>(Generator::Distribution), 2);
    EXPECT_EQ(generator.Get<int>(Generator::HairsPerStripCount), 100);
    EXPECT_EQ(generator.Get<int>(Generator::PointsPerStrandCount), 5);
    EXPECT_FALSE(generator.Get<bool>(Generator::AddStripIdChannel));
}

TEST_F(HairFromMeshStrips, CardIsRootedAtItsShortSideAndStrandsCrossIt) {
    StripMeshBuilder card;
    card.AddCard(1, 6);
    SetMeshes({card});
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 3);
    generator.SetParameterValue(Generator::PointsPerStrandCount, Generator::PointPerEdgeRing);
    ASSERT_TRUE(Validate());

    ASSERT_EQ(generator.meshBoundaryVertices_.size(), 1u);
    EXPECT_EQ(generator.meshBoundaryVertices_[0].stripKey, std::uint64_t(1) << 32);
    EXPECT_EQ(generator.stripData_[0].vertexRings.size(), 7u);
    EXPECT_THAT(Root(0), ElementsAre(12, 13));
    // The shortest side is the root without being stored.
    EXPECT_EQ(generator.stripBoundaryIndices_[0], -1);
    EXPECT_TRUE(generator.IsValid());

    // Evenly along the root: both corners and the middle; one point on each ring, down to the far side.
    ASSERT_EQ(hair.GetStrandCount(), 3);
    const StrandPoints strands = GetAllStrands(hair);
    const float xs[] = {0, 0.5f, 1};
    for (int strand = 0; strand < 3; ++strand) {
        ASSERT_EQ(strands[strand].size(), 7u);
        for (int k = 0; k < 7; ++k)
            EXPECT_THAT(strands[strand][k], IsNear(Vector3f(xs[strand], 6 - float(k), 0), 1e-5));
    }
    EXPECT_THAT(hair.GetStrandIds(), ElementsAre(0, 1, 2));
    EXPECT_THAT(generator.stripData_[0].centerLine.front(), IsNear(Vector3f(0.5f, 6, 0)));
    EXPECT_THAT(generator.stripData_[0].rootBoundaryPositions,
                ElementsAre(IsNear(Vector3f(0, 6, 0)), IsNear(Vector3f(1, 6, 0))));

    // Each root frame looks across the strip, and the points are kept in it.
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    EXPECT_THAT(frames[0].translation(), IsNear(Vector3f(0, 6, 0)));
    EXPECT_THAT(frames[0].column(2), IsNear(Vector3f(0, -1, 0)));
    EXPECT_THAT(hair.GetStrandPoints(0, IHair::Strand)[1], IsNear(Vector3f(0, 0, 1)));
}

TEST_F(HairFromMeshStrips, StrandCountsFollowTheDistribution) {
    StripMeshBuilder card;
    card.AddCard(3, 4);
    SetMeshes({card});
    struct Case {
        Generator::DistributionMethod distribution;
        int hairs;
        float fraction;
        int strands;
    } const cases[] = {{Generator::PerVertex, 100, 1, 4},
                       {Generator::Even, 5, 0.5f, 3},
                       {Generator::Random, 7, 1, 7},
                       {Generator::Random, -4, 1, 0},
                       {Generator::DistributionMethod(9), 2, 1, 2}};
    for (const Case& test : cases) {
        generator.SetParameterValue(Generator::Distribution, int(test.distribution));
        generator.SetParameterValue(Generator::HairsPerStripCount, test.hairs);
        generator.SetHairsPerStripFraction(test.fraction);
        generator.Invalidate(true, true);
        ASSERT_TRUE(Validate());
        EXPECT_EQ(hair.GetStrandCount(), test.strands) << test.distribution << " " << test.hairs;
        EXPECT_EQ(hair.GetVertexCount(), test.strands * 5);
    }

    // One strand on each vertex of the root side, the top, which is shorter than the left.
    generator.SetParameterValue(Generator::Distribution, int(Generator::PerVertex));
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    for (int strand = 0; strand < 4; ++strand)
        EXPECT_THAT(GetAllStrands(hair)[strand][0], IsNear(Vector3f(float(strand), 4, 0)));

    // A single strand sits in the middle of its root.
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 1);
    generator.SetHairsPerStripFraction(1);
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    EXPECT_THAT(GetAllStrands(hair)[0][0], IsNear(Vector3f(1.5f, 4, 0)));
}

TEST_F(HairFromMeshStrips, OpenTubesAndSeveralStripsInOneMesh) {
    StripMeshBuilder mixed;
    mixed.AddCard(1, 6);
    mixed.AddCard(2, 3, {5, 0, 0});
    mixed.AddTube(8, 10, {20, 0, 0});
    SetMeshes({mixed});
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 4);
    ASSERT_TRUE(Validate());

    ASSERT_EQ(generator.meshBoundaryVertices_.size(), 3u);
    for (std::uint64_t s = 0; s < 3; ++s) EXPECT_EQ(generator.meshBoundaryVertices_[s].stripKey, (1ull << 32) | s);
    // The tube's candidates are its ends and its seam; its first end is shorter than the seam and is the root.
    const auto& tube = generator.meshBoundaryVertices_[2].boundaries;
    ASSERT_EQ(tube.size(), 4u);
    EXPECT_EQ(tube[0].size(), 9u);
    EXPECT_EQ(tube[1].size(), 10u);
    EXPECT_EQ(generator.stripData_[2].boundaryIndex, 0);
    EXPECT_EQ(generator.stripData_[2].vertexRings.size(), 10u);
    EXPECT_THAT(generator.selectedStrips_, ElementsAre(false, false, false));

    ASSERT_EQ(hair.GetStrandCount(), 12);
    const auto ends = Ends();
    for (int strand = 8; strand < 12; ++strand) {
        const auto [root, tip] = ends[strand];
        EXPECT_NEAR(root.z(), 0, 1e-5);
        EXPECT_NEAR(tip.z(), 9, 1e-5);
        EXPECT_LE(Distance(root, Vector3f(20, 0, 0)), 1 + 1e-5);
    }
    // The second card is rooted on its short side: three quads tall, two wide.
    EXPECT_EQ(Root(1).size(), 3u);
}

TEST_F(HairFromMeshStrips, StoredAndRotatedRootsAreTakenAndWrapped) {
    StripMeshBuilder card;
    card.AddCard(1, 6);
    SetMeshes({card});
    generator.stripBoundaryIndices_ = {5};
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 1);
    EXPECT_TRUE(generator.stripBoundaryIndicesChanged_);
    EXPECT_THAT(Root(0), ElementsAre(12, 13));

    // The opposite side, then the next one after it.
    generator.stripBoundaryIndicesChanged_ = false;
    generator.RotateStripOrientations(false, Generator::OppositeBoundary);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 3);
    EXPECT_TRUE(generator.stripBoundaryIndicesChanged_);
    EXPECT_TRUE(generator.stripData_.empty());
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    EXPECT_THAT(Root(0), ElementsAre(0, 1));

    // Facing a direction: the side whose opposite lies that way.
    generator.RotateStripOrientations(false, Generator::FacingNegativeY);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 1);
    generator.RotateStripOrientations(false, Generator::FacingPositiveV);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 3);
    generator.RotateStripOrientations(false, Generator::FacingPositiveU);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 0);

    // Only the selected strips turn.
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    const std::vector<bool> none = {false};
    generator.SelectStrips(&none);
    generator.RotateStripOrientations(true, Generator::NextBoundary);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 0);

    EXPECT_THROW(generator.RotateStripOrientations(false, Generator::RotateOperationType(12)), std::logic_error);

    // Without texture coordinates a texture direction finds nothing, and the shortest side is the root again.
    SetMeshes({card}, false);
    generator.InvalidateMeshStrips();
    generator.CleanupBoundaryDirections();
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    generator.RotateStripOrientations(false, Generator::FacingPositiveV);
    EXPECT_EQ(generator.stripBoundaryIndices_[0], -1);
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    EXPECT_THAT(Root(0), ElementsAre(12, 13));
    EXPECT_TRUE(generator.stripData_[0].textureRings.empty());

    // A negative stored index other than -1 is none as well.
    generator.stripBoundaryIndices_ = {-7};
    generator.InvalidateMeshStrips();
    generator.CleanupBoundaryDirections();
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    EXPECT_THAT(Root(0), ElementsAre(12, 13));
}

TEST_F(HairFromMeshStrips, GrowthDirectionIsKeptAfterATopologyChange) {
    StripMeshBuilder card;
    card.AddCard(1, 6);
    SetMeshes({card});
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 2);
    ASSERT_TRUE(Validate());
    generator.RotateStripOrientations(false, Generator::OppositeBoundary);
    ASSERT_TRUE(Validate());
    for (const auto& [root, tip] : Ends()) EXPECT_LT(root.y(), tip.y());

    // One row more, numbered from the top down: the stored side is now at the top, but growth goes on upwards.
    StripMeshBuilder taller;
    taller.AddCard(1, 7);
    for (Vector3f& vertex : taller.vertices) vertex.y() = 7 - vertex.y();
    generator.stripHostMeshes_[0].mesh = taller.Build();
    generator.stripBoundaryIndicesChanged_ = false;
    ASSERT_TRUE(Validate());
    EXPECT_EQ(generator.stripBoundaryIndices_[0], 1);
    EXPECT_TRUE(generator.stripBoundaryIndicesChanged_);
    for (const auto& [root, tip] : Ends()) {
        EXPECT_NEAR(root.y(), 0, 1e-5);
        EXPECT_NEAR(tip.y(), 7, 1e-5);
    }
    EXPECT_TRUE(generator.boundaryDirections_.empty());
}

TEST_F(HairFromMeshStrips, TopologyChangeIsReportedOnce) {
    StripMeshBuilder card;
    card.AddCard(1, 2);
    SetMeshes({card});
    EXPECT_FALSE(generator.HasMeshStripTopologyChanged());
    ASSERT_TRUE(Validate());
    EXPECT_FALSE(generator.HasMeshStripTopologyChanged());
    card.Add({5, 5, 5}, {0, 0, 1});
    generator.stripHostMeshes_[0].mesh = card.Build();
    EXPECT_TRUE(generator.HasMeshStripTopologyChanged());
    EXPECT_FALSE(generator.HasMeshStripTopologyChanged());
    generator.stripHostMeshes_.push_back(generator.stripHostMeshes_[0]);
    EXPECT_TRUE(generator.HasMeshStripTopologyChanged());
}

TEST_F(HairFromMeshStrips, MeshesThatAreNotStripsFail) {
    // Three quads on one edge have no adjacency; the caller empties its output.
    StripMeshBuilder fan;
    fan.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, -1, 0}, {1, -1, 0}, {0, 0, 1}, {1, 0, 1}};
    fan.faces = {{0, 1, 3, 2}, {0, 1, 5, 4}, {0, 1, 7, 6}};
    SetMeshes({fan});
    const AssertionCounter assertions;
    EXPECT_FALSE(Validate());
    EXPECT_TRUE(generator.stripData_.empty());
    EXPECT_TRUE(generator.meshBoundaryVertices_.empty());
    EXPECT_TRUE(generator.temporaryTriObjects_.empty());

    // A closed surface holds no strip and grows nothing.
    StripMeshBuilder torus;
    torus.AddTorus(6, 8);
    SetMeshes({torus});
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetStrandCount(), 0);
}

TEST_F(HairFromMeshStrips, VolumePushesStrandsAlongTheNormals) {
    StripMeshBuilder card;
    card.AddCard(2, 4);
    SetMeshes({card});
    generator.SetParameterValue(Generator::HairsPerStripCount, 20);
    ASSERT_TRUE(Validate());
    for (const Vector3f& point : GetAllVertices(hair)) EXPECT_NEAR(point.z(), 0, 1e-5);

    // Half the strand's jitter, the same for all its points.
    generator.SetParameterValue(Generator::Volume, 1.0f);
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    float largest = 0;
    for (const auto& strand : GetAllStrands(hair)) {
        EXPECT_LE(std::abs(strand[0].z()), 0.5f + 1e-5f);
        for (const Vector3f& point : strand) EXPECT_NEAR(point.z(), strand[0].z(), 1e-5);
        largest = std::max(largest, std::abs(strand[0].z()));
    }
    EXPECT_GT(largest, 0.1f);

    // The bias lifts every strand; the ramp shapes the offset along it.
    generator.SetParameterValue(Generator::VolumeNormalBias, 1.0f);
    const struct Rising : RampFunction {
        float Evaluate(float x) const override { return x; }
    } rising;
    generator.volumeFunction_ = &rising;
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    for (const auto& strand : GetAllStrands(hair)) {
        EXPECT_NEAR(strand[0].z(), 0, 1e-5);
        EXPECT_GT(strand.back().z(), 0.49f);
    }

    // A per-strip curve takes over from the ramp: flat at 0 means no offset.
    generator.volumeCurveOverrides_[generator.meshBoundaryVertices_[0].stripKey] = {{-1, 0}, {0, 0}, {1, 0}, {2, 0}};
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    for (const Vector3f& point : GetAllVertices(hair)) EXPECT_NEAR(point.z(), 0, 1e-5);

    // Without normals there is nothing to push along.
    generator.volumeCurveOverrides_.clear();
    SetMeshes({card}, true, false);
    generator.InvalidateMeshStrips();
    ASSERT_TRUE(Validate());
    for (const Vector3f& point : GetAllVertices(hair)) EXPECT_NEAR(point.z(), 0, 1e-5);
}

// A render, and a viewport that grows a share of the hairs, hand on the length of the longest hair that a render
// grows, the very number that a render's hairs give, so that operators after it measure each hair against the same
// length. Strips have their own counts and distributions, volume and points.
TEST_F(HairFromMeshStrips, AShareOfTheHairsIsMeasuredAgainstTheLongestHairOfARender) {
    // Cards whose length doubles along their root side, so that every hair has its own length.
    StripMeshBuilder builder;
    for (int card = 0; card < 3; ++card) {
        const int first = builder.AddCard(4, 6, {float(card) * 6, 0, 0});
        for (int k = 0; k < 35; ++k) builder.vertices[first + k][1] *= 1 + float(k % 5) / 4 * float(card + 1) / 3;
    }
    SetMeshes({builder});
    generator.SetParameterValue(Generator::HairsPerStripCount, 40);
    generator.SetParameterValue(Generator::Volume, 0.3f);
    // The second strip of the first mesh, whose host id is 1.
    const std::uint64_t second = (std::uint64_t(1) << 32) | 1;
    generator.hairsPerStripOverrides_[second] = 25;
    for (const int distribution : {Generator::Random, Generator::Even, Generator::PerVertex})
        for (const int secondDistribution : {-1, int(Generator::PerVertex)})
            for (const int pointCount : {5, Generator::PointPerEdgeRing}) {
                SCOPED_TRACE(testing::Message() << distribution << "/" << secondDistribution << ", " << pointCount);
                generator.SetParameterValue(Generator::Distribution, distribution);
                generator.SetParameterValue(Generator::PointsPerStrandCount, pointCount);
                generator.distributionOverrides_.erase(second);
                if (secondDistribution != -1)
                    generator.distributionOverrides_[second] = Generator::DistributionMethod(secondDistribution);
                generator.SetHairsPerStripFraction(1);
                generator.Invalidate(true, true);
                ASSERT_TRUE(Validate());
                float longest = 0;
                for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
                    longest = std::max(longest, hair.GetStrandLength(strand));
                ASSERT_GT(longest, 0);
                EXPECT_EQ(hair.GetReferenceLength(), longest);
                for (const float share : {0.1f, 0.5f, 1.0f}) {
                    generator.SetHairsPerStripFraction(share);
                    generator.Invalidate(true, true);
                    ASSERT_TRUE(Validate());
                    EXPECT_EQ(hair.GetReferenceLength(), longest) << share;
                }
            }
}

TEST_F(HairFromMeshStrips, StripsDoNotDependOnEachOther) {
    StripMeshBuilder first, second;
    first.AddCard(1, 5);
    second.AddCard(2, 3, {4, 0, 0});
    generator.stripHostMeshes_ = {{second.Build(), 7, Identity}};
    ASSERT_TRUE(Validate());
    const StrandPoints alone = GetAllStrands(hair);

    Generator both;
    both.stripHostMeshes_ = {{first.Build(), 3, Identity}, {second.Build(), 7, Identity}};
    TestHair together;
    ASSERT_TRUE(both.Validate(together, Identity));
    const StrandPoints all = GetAllStrands(together);
    ASSERT_EQ(all.size(), 2 * alone.size());
    EXPECT_EQ(StrandPoints(all.begin() + 100, all.end()), alone);

    // Nor on the threads.
    const auto grow = [&] {
        both.Invalidate(true, true);
        EXPECT_TRUE(both.Validate(together, Identity));
        return GetAllStrands(together);
    };
    EXPECT_EQ(WithThreads(1, grow), all);
    EXPECT_EQ(WithThreads(8, grow), all);

    // Another seed moves the random roots.
    generator.SetParameterValue(Generator::RandomSeed, 2);
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    EXPECT_NE(GetAllStrands(hair), alone);
}

TEST_F(HairFromMeshStrips, LayoutIsKeptForPositionsAndRedoneForOtherCounts) {
    StripMeshBuilder card;
    card.AddCard(1, 3);
    SetMeshes({card});
    generator.SetParameterValue(Generator::HairsPerStripCount, 4);
    ASSERT_TRUE(Validate());
    const std::uint64_t layout = hair.GetTopologyHash();

    // Moving the mesh moves the points and keeps the layout.
    for (Vector3f& vertex : card.vertices) vertex.z() += 2;
    generator.stripHostMeshes_[0].mesh = card.Build();
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetTopologyHash(), layout);
    for (const Vector3f& point : GetAllVertices(hair)) EXPECT_NEAR(point.z(), 2, 1e-5);

    // A count that changed while the layout counted as valid still gets a new layout.
    generator.SetParameterValue(Generator::HairsPerStripCount, 6);
    generator.SetParameterValue(Generator::PointsPerStrandCount, 3);
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetStrandCount(), 6);
    EXPECT_EQ(hair.GetVertexCount(), 18);

    // A strand has at least its root and its end: fewer points grow as two, which a renderer can take.
    generator.SetParameterValue(Generator::PointsPerStrandCount, 2);
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    const StrandPoints two = GetAllStrands(hair);
    ASSERT_THAT(two, AllOf(SizeIs(6), Each(SizeIs(2))));
    EXPECT_NE(two[0][0], two[0][1]);
    for (const int points : {1, 0, -5}) {
        generator.SetParameterValue(Generator::PointsPerStrandCount, points);
        generator.Invalidate(true, true);
        ASSERT_TRUE(Validate());
        EXPECT_EQ(GetAllStrands(hair), two) << points;
    }
}

TEST_F(HairFromMeshStrips, SingleRingIsSampledAlone) {
    StripMeshBuilder card;
    card.AddCard(1, 3);
    SetMeshes({card});
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 2);
    ASSERT_TRUE(generator.ValidateBoundaryVertices(Identity));
    generator.stripData_[0].vertexRings.resize(1);
    generator.stripData_[0].textureRings.resize(1);
    ASSERT_TRUE(Validate());
    const StrandPoints strands = GetAllStrands(hair);
    ASSERT_EQ(strands.size(), 2u);
    EXPECT_THAT(strands[0], Each(IsNear(Vector3f(0, 3, 0))));
    EXPECT_THAT(strands[1], Each(IsNear(Vector3f(1, 3, 0))));
    // A point on each of its one ring still makes strands of two points.
    generator.SetParameterValue(Generator::PointsPerStrandCount, Generator::PointPerEdgeRing);
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    EXPECT_THAT(GetAllStrands(hair), ElementsAre(SizeIs(2), SizeIs(2)));

    // No rings, no strands.
    generator.stripData_[0].vertexRings.clear();
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetStrandCount(), 0);
}

TEST_F(HairFromMeshStrips, TextureGroupsAndStripIdsComeFromTheStrips) {
    StripMeshBuilder cards;
    cards.AddCard(1, 2, {}, 4);
    cards.AddCard(1, 2, {3, 0, 0}, 9);
    SetMeshes({cards});
    generator.SetParameterValue(Generator::Distribution, int(Generator::Even));
    generator.SetParameterValue(Generator::HairsPerStripCount, 2);
    generator.SetParameterValue(Generator::PointsPerStrandCount, 3);
    generator.SetParameterValue(Generator::AddStripIdChannel, true);
    generator.SetUsingMaterialIdsAsStrandGroups(true);
    generator.strandGroupOverrides_[(1ull << 32) | 1] = 33;
    ASSERT_TRUE(Validate(Translation({0, 0, 1})));

    std::vector<int> groups(4);
    ASSERT_TRUE(hair.GetStrandGroups(0, 4, groups.data()));
    EXPECT_THAT(groups, ElementsAre(4, 4, 33, 33));
    EXPECT_EQ(std::wstring(hair.GetStrandChannelNames(IHair::PerStrand)[0].View()), L"StripId");
    EXPECT_THAT(ToVector(hair.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(0, 0, 1, 1));

    // Texture coordinates are the mesh's, here its X and Y; points are in the hair's space.
    ASSERT_EQ(hair.GetTextureCoordinateChannelCount(), 1);
    const std::vector<Vector3f> points = GetAllVertices(hair);
    std::vector<Vector3f> coordinates(points.size());
    ASSERT_TRUE(hair.GetTextureCoordinates(0, 0, int(points.size()), coordinates.data(), IHair::PerVertex));
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_THAT(coordinates[k], IsNear(Vector3f(points[k].x(), points[k].y(), 0)));
        EXPECT_NEAR(points[k].z(), -1, 1e-5);
    }

    // Regenerated, the channel keeps its name.
    generator.Invalidate(true, true);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(std::wstring(hair.GetStrandChannelNames(IHair::PerStrand)[0].View()), L"StripId");

    generator.SetParameterValue(Generator::InheritTextureCoordinatesFromStrips, false);
    generator.Invalidate(true, false);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetTextureCoordinateChannelCount(), 0);
}

TEST_F(HairFromMeshStrips, NoStripsEmptyTheHair) {
    hair = TestHair::Uniform(3, 4);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(hair.GetStrandCount(), 0);
    EXPECT_EQ(hair.GetVertexCount(), 0);
}

}  // namespace
}  // namespace Quorvel::Plumara
