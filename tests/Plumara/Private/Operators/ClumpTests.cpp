#include <gmock/gmock.h>

#include <set>

#include "Geometry/Native/NearestNeighbourFinder.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/FarStrands.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

class Clump : public testing::Test {
protected:
    Clump() { clumper.SetParameterValue(Clumper::FlyawayFraction, 0.0f); }

    /// Upright strands of three points and length 2, at these places along X.
    TestHair Row(const std::vector<float>& places) const {
        std::vector<Vector3f> points;
        for (const float x : places) points.emplace_back(x, 0.5, 0);
        std::vector<MeshSurfacePosition> roots;
        mesh.GetSurfaceDependenciesFromPositions(points, roots, nullptr);
        return TestHair::OnRoots(mesh, roots, 3, 2);
    }

    static void SetFirstGuides(TestHair& hair, const std::vector<int>& guides) {
        hair.SetUsesGuideDependency(true);
        hair.SetStrandCount(hair.GetStrandCount());
        std::vector<GuideDependency> records;
        for (const int guide : guides) records.push_back({{guide, -1, -1}, {1, 0, 0}});
        hair.SetGuideDependencies(0, hair.GetStrandCount(), records.data());
    }

    TestHair Clumped(TestHair hair, const IHair* guides = nullptr) {
        context = {};
        clumper.Apply(hair, guides, nullptr, context, &mesh);
        return hair;
    }

    /// Where along X each tip ends up.
    std::vector<float> Tips(const TestHair& hair, const IHair* guides = nullptr) {
        std::vector<float> tips;
        for (const auto& points : GetAllStrands(Clumped(hair, guides)))
            tips.push_back(std::round(points.back().x() * 100) / 100);
        return tips;
    }

    void AddCenters(const TestHair& hair, const std::vector<int>& strands) {
        clumper.GenerateRandomClumps(hair, 0, 1, nullptr, &mesh);
        for (const int strand : strands) clumper.AddClumpCenterFromObjectCoordinate(hair, strand);
        clumper.UpdateGuideClumpClosestClumpIndices(hair, 0, &mesh);
    }

    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    Clumper clumper;
    Clumper::TargetHairContext context;
};

TEST_F(Clump, RandomCentresAndFlyawaysGoByStrandId) {
    const TestHair input = TestHair::OnMesh(mesh, 300);
    clumper.SetParameterValue(Clumper::FlyawayFraction, 0.3f);
    ExpectSameResultPerId(input, [&](TestHair& hair) {
        clumper.GenerateRandomClumps(hair, 7, 5, nullptr, &mesh);
        hair = Clumped(hair);
    });
    EXPECT_EQ(clumper.GetClumpCount(), 7);
    const std::vector<float> tips = Tips(input);
    EXPECT_NEAR(std::set(tips.begin(), tips.end()).size(), 7 + 90, 25);
}

TEST_F(Clump, ObeysRestrictions) {
    const TestHair hair = Row({0, 1, 2, 3});
    AddCenters(hair, {0});
    ExpectRestrictionsSplitStrands(hair, [&](TestHair& restricted, const Restriction& restriction) {
        // The operator reads maps at the first texture channel.
        const auto coordinates = restricted.GetStrandTextureCoordinates(restriction.map.channelIndex);
        restricted.SetTextureCoordinates(0, 0, 4, coordinates.data(), IHair::PerStrand);
        clumper.amountMap_ = restriction.map;
        clumper.amountChannel_ = restriction.channel;
        clumper.SetParameterValue(Clumper::StrandGroupPattern, restriction.groupPattern.c_str());
        restricted = Clumped(restricted);
    });
}

TEST_F(Clump, TwistsLimitsAndKeepsLengths) {
    const TestHair hair = Row({0, 4});
    AddCenters(hair, {0});
    clumper.SetParameterValue(Clumper::Amount, 0.0f);
    clumper.SetParameterValue(Clumper::Twist, Geometry::Pi / 2);
    EXPECT_THAT(Tips(hair), ElementsAre(0, 4)) << "There is no twist without its ramp";

    const FunctionRamp one(1.0f), rising([](float t) { return t; });
    clumper.twistRamp_ = &one;
    clumper.SetParameterValue(Clumper::SetClumpSize, true);
    clumper.SetParameterValue(Clumper::ClumpSize, 3.0f);
    EXPECT_THAT(GetAllStrands(Clumped(hair))[1].back(), IsNear(Vector3f(0, 3.5, 2)));

    clumper.twistRamp_ = nullptr;
    clumper.amountRamp_ = &rising;
    clumper.SetParameterValue(Clumper::Amount, 1.0f);
    clumper.SetParameterValue(Clumper::SetClumpSize, false);
    clumper.SetParameterValue(Clumper::PreserveStrandLengths, true);
    EXPECT_NEAR(GetPolylineLength(GetAllStrands(Clumped(hair))[1]), 2, 1e-4);
}

TEST_F(Clump, TwistObeysItsChannelAndOwnCurveAndSizeItsRamp) {
    TestHair hair = Row({0, 4, -4});
    AddCenters(hair, {0});
    clumper.SetParameterValue(Clumper::Amount, 0.0f);
    clumper.SetParameterValue(Clumper::Twist, Geometry::Pi);
    clumper.twistChannel_ = {StrandChannelType::PerStrand, hair.AddChannel(IHair::PerStrand, L"Turn", {0, 1, 0})};
    clumper.GetClumpParameters(0, true)->twistCurveKnots = {{-1, 1, 0}, {0, 1, 1}, {1, 1, 2}, {2, 1, 3}};
    EXPECT_THAT(Tips(hair), ElementsAre(0, -4, -4));

    const FunctionRamp narrowing([](float t) { return 1 - t / 2; });
    clumper.clumpSizeRamp_ = &narrowing;
    clumper.SetParameterValue(Clumper::SetClumpSize, true);
    clumper.SetParameterValue(Clumper::ClumpSize, 2.0f);
    EXPECT_THAT(Tips(hair), ElementsAre(0, -1, -1));
    EXPECT_NEAR(GetAllStrands(Clumped(hair))[2][0].x(), -2, 1e-5);
}

TEST_F(Clump, StrandsOnStrandsKeepToTheClumpsOfTheirBase) {
    TestHair hair = Row({-9, 9, 0, -8, -5, 8, 7});
    hair.SetCoordinateSpace(IHair::Object);
    for (const auto& [strand, base] : {std::pair{3, 0}, {4, 1}, {5, 1}, {6, 2}})
        hair.WriteSurfaceDependencies()[strand] = MakeRootOnStrand(base, 0.5f);

    const LogCapture log;
    AddCenters(hair, {3, 5});
    EXPECT_THAT(ToVector(clumper.GetRootClumpIndices()), ElementsAre(-1, -1, -1, 0, 1, 1, -1));
    EXPECT_THAT(log.Warnings(), ElementsAre(testing::EndsWith("matching sub-clump for 4 clumps")));
    EXPECT_THAT(Tips(hair), ElementsAre(-9, 9, 0, -8, 8, 8, 7));
}

TEST_F(Clump, AShortStrandCanGoToTheNearestPointInsteadOfTheTip) {
    TestHair hair = Row({0, 4});
    AddCenters(hair, {0});
    for (Vector3f& point : hair.GetStrandLayout().Slice(hair.WriteVertices(), 1)) point /= 4;
    EXPECT_NEAR(GetAllStrands(Clumped(hair))[1].back().z(), 2, 1e-5);
    clumper.SetParameterValue(Clumper::AttractToClosestStemPoint, true);
    EXPECT_NEAR(GetAllStrands(Clumped(hair))[1].back().z(), 0.5, 1e-5);
}

TEST_F(Clump, AStrandCrossesToTheFartherClumpOfItsRegion) {
    TestHair hair = Row({-8, -5, 8});
    AddCenters(hair, {0, 2});
    EXPECT_THAT(Tips(hair), ElementsAre(-8, -8, 8));

    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x() > 0.2f ? 1.0f : 0.0f; }, false);
    clumper.regionMap_.Set(&map, false);
    AddCenters(hair, {0, 2});
    EXPECT_THAT(Tips(hair), ElementsAre(-8, 8, 8));

    clumper.regionMap_.Set(nullptr, false);
    clumper.regionChannel_ = {StrandChannelType::PerStrand, hair.AddChannel(IHair::PerStrand, L"Side", {0, 1, 1})};
    AddCenters(hair, {0, 2});
    TestHair denser = Row({-8, -7.5, -5.5, 8});
    denser.AddChannel(IHair::PerStrand, L"Side", {0, 1, 0, 1});
    EXPECT_THAT(Tips(denser), ElementsAre(-8, 8, -8, 8));
    clumper.SetParameterValue(Clumper::MaximumClosestRegionClumpCandidates, -1);
    EXPECT_THAT(Tips(denser), ElementsAre(-8, -8, 8, 8));
}

TEST_F(Clump, PartsAndTextureSpaceDecideToo) {
    TestHair hair = Row({-8, -5, 8});
    SetFirstGuides(hair, {1, 2, 2});
    AddCenters(hair, {0, 2});
    clumper.SetParameterValue(Clumper::RespectHairParts, true);
    EXPECT_THAT(Tips(hair), ElementsAre(-8, 8, 8));

    clumper.SetParameterValue(Clumper::RespectHairParts, false);
    clumper.SetParameterValue(Clumper::UseUvSpace, true);
    hair.WriteTextureCoordinates(0, IHair::PerStrand)[1].x() = 0.8f;
    EXPECT_THAT(Tips(hair), ElementsAre(-8, 8, 8));
}

TEST_F(Clump, GroupsClumpOnlyRecordedStrands) {
    const TestHair hair = Row({-8, -6, -4, 3, 3.1}).WithGroups({1, 1, 1, 2, 3});
    clumper.SetParameterValue(Clumper::StrandGroupPattern, L"1:2");
    clumper.SetParameterValue(Clumper::AddClumpIndexChannel, true);
    clumper.GenerateClumpsFromStrandGroups(hair, nullptr, &mesh);
    EXPECT_THAT(Tips(hair), ElementsAre(-6, -6, -6, 3, 3.1f));
    const TestHair clumped = Clumped(hair);
    EXPECT_THAT(
        ToVector(clumped.ReadStrandChannel(IHair::PerStrand, clumped.GetChannelIndex(IHair::PerStrand, L"ClumpIds"))),
        ElementsAre(0, 0, 0, 1, 0));
}

TEST_F(Clump, GuideClumpsOverASelectionKeepTheirOwnGuidesAndShapes) {
    TestHair hair = Row({-8, -7, 2, 7}), guides = Row({-9, 5}).WithIds({10, 20});
    SetFirstGuides(hair, {10, 10, 20, 20});
    guides.SetCoordinateSpace(IHair::Object);
    guides.WriteVertices()[5].x() = 9;

    const std::vector<int> left{0, 1}, right{2, 3};
    clumper.GenerateRandomClumps(hair, 1, 1, &left, &mesh);
    EXPECT_THAT(Tips(hair), ElementsAre(-8, -8, 2, 7));
    clumper.SetParameterValue(Clumper::ClumpCreateMethod, int{Clumper::FromGuides});
    clumper.GenerateClumpsFromGuides(hair, guides, &right, &mesh);
    EXPECT_THAT(clumper.GetArray<int>(Clumper::ClumpCenterGuideIds), ElementsAre(-1, 20));
    EXPECT_THAT(Tips(hair, &guides), ElementsAre(-8, -8, 9, 9));

    clumper.SetParameterValue(Clumper::ClumpCreateMethod, int{Clumper::FromExternalStrands});
    clumper.GenerateClumpsFromExternalStrands(hair, guides, nullptr, &mesh);
    EXPECT_THAT(Tips(hair, &guides), ElementsAre(-9, -9, 9, 9));

    const Xform3f moved{1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
    const TestHair firstGuide = Row({-9}).WithIds({10});
    TestHair placed = hair;
    const LogCapture log;
    clumper.Apply(placed, &firstGuide, &moved, context, &mesh);
    EXPECT_NEAR(GetAllStrands(placed)[0].back().x(), -7, 1e-4);
    EXPECT_NEAR(GetAllStrands(placed)[2].back().x(), 2, 1e-4);
    EXPECT_THAT(log.Warnings(), ElementsAre(testing::EndsWith("there are only 1 guides")));

    clumper.GenerateClumpsFromExternalStrands(hair, TestHair(), nullptr, &mesh);
    EXPECT_THAT(Tips(hair, &guides), ElementsAre(-8, -7, 2, 7));
}

// Strands whose roots step across the line between two guides' roots, each following the nearer first: the clumps of
// the guides pull them apart, but one as near to both as the rounding of a groom at another size could tell apart is
// drawn by both alike, whichever it follows first, and a root moved in small steps moves its strand by small steps;
// one well off the line is clumped to its first guide's clump alone, as if the other guide did not exist.
TEST_F(Clump, AStrandBetweenTwoGuideClumpsPassesSmoothlyFromOneToTheOther) {
    TestHair guides = Row({-4, 4}).WithIds({10, 20});
    guides.SetCoordinateSpace(IHair::Object);
    guides.WriteVertices()[2].x() = -7;
    guides.WriteVertices()[5].x() = 7;
    TestHair source = Row({-3, 3});
    SetFirstGuides(source, {10, 20});
    clumper.SetParameterValue(Clumper::ClumpCreateMethod, int{Clumper::FromGuides});
    clumper.GenerateClumpsFromGuides(source, guides, nullptr, &mesh);
    ASSERT_EQ(clumper.GetClumpCount(), 2);

    // The guides that each root follows, nearer first, weighed by the inverse of their distances.
    const auto follow = [&](const std::vector<float>& places, bool swapsTies, bool alone) {
        TestHair hair = Row(places);
        hair.SetUsesGuideDependency(true);
        hair.SetStrandCount(hair.GetStrandCount());
        std::vector<GuideDependency> records;
        for (const float x : places) {
            const float left = 1 / std::abs(x + 4), right = 1 / std::abs(x - 4);
            const bool isLeft = left > right || (left == right && !swapsTies);
            const float first = std::max(left, right) / (left + right), second = 1 - first;
            records.push_back(alone ? GuideDependency{{isLeft ? 10 : 20, -1, -1}, {1, 0, 0}}
                                    : GuideDependency{{isLeft ? 10 : 20, isLeft ? 20 : 10, -1}, {first, second, 0}});
        }
        hair.SetGuideDependencies(0, hair.GetStrandCount(), records.data());
        return GetAllStrands(Clumped(hair, &guides));
    };

    std::vector<float> places;
    for (int step = -400; step <= 400; ++step) places.push_back(static_cast<float>(step) * 1e-4f);
    const auto swept = follow(places, false, false);
    float largestStep = 0;
    for (size_t i = 1; i < swept.size(); ++i)
        for (size_t point = 0; point < swept[i].size(); ++point)
            largestStep = std::max(largestStep, Distance(swept[i][point], swept[i - 1][point]));
    EXPECT_LT(largestStep, 0.1f);
    for (const int threads : {1, 3, 8}) {
        const ThreadLimit limit(threads);
        EXPECT_EQ(follow(places, false, false), swept) << threads << " threads";
    }
    EXPECT_LT(swept.front().back().x(), -5);
    EXPECT_GT(swept.back().back().x(), 5);

    // At the tie, and within rounding of it, the first of the two does not matter.
    const std::vector<float> nearTie{0, 1e-6f, -1e-6f};
    const auto ours = follow(nearTie, false, false), swapped = follow(nearTie, true, false);
    for (size_t i = 0; i < nearTie.size(); ++i)
        for (size_t point = 0; point < ours[i].size(); ++point)
            EXPECT_LT(Distance(ours[i][point], swapped[i][point]), 1e-5f) << nearTie[i];
    EXPECT_NEAR(ours[0].back().x(), 0, 1e-4);

    const std::vector<float> offTheLine{-2, -0.1f, 0.1f, 2};
    EXPECT_EQ(follow(offTheLine, false, false), follow(offTheLine, false, true));

    // Where the strand at the tie is the only one that could follow the right guide first, that guide draws it to a
    // clump of its own whether it comes first or second.
    for (const bool swapsTies : {false, true}) {
        SCOPED_TRACE(swapsTies ? "right first" : "left first");
        TestHair alone = Row({-3, 0});
        alone.SetUsesGuideDependency(true);
        alone.SetStrandCount(2);
        const std::vector<GuideDependency> records{{{10, -1, -1}, {1, 0, 0}},
                                                   {{swapsTies ? 20 : 10, swapsTies ? 10 : 20, -1}, {0.5f, 0.5f, 0}}};
        alone.SetGuideDependencies(0, 2, records.data());
        clumper.GenerateClumpsFromGuides(alone, guides, nullptr, &mesh);
        EXPECT_THAT(clumper.GetArray<int>(Clumper::ClumpCenterGuideIds), ElementsAre(10, 20));
        EXPECT_NEAR(GetAllStrands(Clumped(alone, &guides))[1].back().x(), 0, 1e-4);
    }
}

// With a clump pattern, the strand at the tie between two guides is drawn alike whichever of them it follows first,
// though only one of the two guides is followed first by any other strand.
TEST_F(Clump, WithAPatternAStrandAtATieIsDrawnAlikeWhicheverGuideComesFirst) {
    TestHair guides = Row({-4, 4}).WithIds({10, 20});
    guides.SetCoordinateSpace(IHair::Object);
    guides.WriteVertices()[2].x() = -7;
    guides.WriteVertices()[5].x() = 7;
    const TestHair pattern = TestHair::FromStrands(
        {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}}, {{1, 1, 0}, {1, 1, 1}}});
    const IHair* const patterns[] = {&pattern};
    bool changed = false;
    clumper.SetClumpPatterns(patterns, changed);
    clumper.SetParameterValue(Clumper::ClumpPatternIndices, std::vector{0});
    clumper.SetParameterValue(Clumper::ClumpCreateMethod, int{Clumper::FromGuides});

    std::vector<StrandPoints> grown;
    for (const bool swapsTies : {false, true}) {
        std::vector<MeshSurfacePosition> roots;
        const std::vector<Vector3f> places{{-3.5f, -0.5f, 0}, {-3, 1.5f, 0}, {0, 0.5f, 0}};
        mesh.GetSurfaceDependenciesFromPositions(places, roots, nullptr);
        TestHair hair = TestHair::OnRoots(mesh, roots, 3, 2);
        hair.SetUsesGuideDependency(true);
        hair.SetStrandCount(hair.GetStrandCount());
        const std::vector<GuideDependency> records{{{10, -1, -1}, {1, 0, 0}},
                                                   {{10, -1, -1}, {1, 0, 0}},
                                                   {{swapsTies ? 20 : 10, swapsTies ? 10 : 20, -1}, {0.5f, 0.5f, 0}}};
        hair.SetGuideDependencies(0, hair.GetStrandCount(), records.data());
        clumper.GenerateClumpsFromGuides(hair, guides, nullptr, &mesh);
        grown.push_back(GetAllStrands(Clumped(hair, &guides)));
        for (const auto& strand : grown.back())
            for (const Vector3f& point : strand) ASSERT_TRUE(point.IsFinite());
    }
    for (size_t point = 0; point < grown[0][2].size(); ++point)
        EXPECT_LT(Distance(grown[0][2][point], grown[1][2][point]), 1e-4f) << point;
}

TEST_F(Clump, OwnSettingsFollowTheirClumpThroughDeletionAndSaving) {
    const TestHair hair = Row({-8, -6, 0, 2, 6, 8});
    AddCenters(hair, {0, 2, 4});
    *clumper.GetClumpParameters(2, true) = {0.5f, 0, {{0, 1, 0}, {1, 0.5f, 1}}, {}, {3}};
    clumper.GetClumpParameters(0, true);
    clumper.DeleteClumps({0});
    const std::vector<int> middle{2};
    clumper.DeleteClumpsOnHair(hair, &middle, &mesh, true);
    EXPECT_THAT(Tips(hair), ElementsAre(-8, -6, 0, 0, 6, 7.5));
    EXPECT_EQ(clumper.GetClumpParameters(0), nullptr);

    clumper.SetParametersFromClumpData();
    const Clumper saved = std::exchange(clumper, {});
    Clumper::CopyParameters(saved, clumper, Clumper::GetOperatorDefinition());
    clumper.SetClumpDataFromParameters();
    EXPECT_EQ(*clumper.GetClumpParameters(1), *saved.GetClumpParameters(1));
    EXPECT_THAT(Tips(Row({-7, 0, 1.5, 6, 7, 9})), ElementsAre(-7, 0, 0, 6, 6.75, 8.25));
}

TEST_F(Clump, DamagedClumpDataIsReadOnlyAsFarAsItHolds) {
    clumper.SetParameterValue(Clumper::ClumpFaceIndices, std::vector{9999, 0});
    clumper.SetParameterValue(Clumper::ClumpBarycentricCoordinates, std::vector{Vector3f(1, 0, 0)});
    clumper.SetParameterValue(Clumper::RootFaceIndices, std::vector{0, -7, 31});
    clumper.SetParameterValue(Clumper::RootBarycentricCoordinates, std::vector<Vector3f>(3, {1, 0, 0}));
    clumper.SetParameterValue(Clumper::RootClosestClumpIndices, std::vector{5, 0, -9});
    clumper.SetParameterValue(Clumper::ClumpGuideBaseStrandIds, std::vector{4});
    for (const auto id :
         {Clumper::PerClumpIndices, Clumper::PerClumpPatternIndices, Clumper::ClumpAmountCurvesKnotCounts})
        clumper.SetParameterValue(id, std::vector{1 << 30, -4});
    for (const auto id : {Clumper::PerClumpAmounts, Clumper::PerClumpTwists})
        clumper.SetParameterValue(id, std::vector{1.0f, 1.0f});
    clumper.SetClumpDataFromParameters();
    EXPECT_THAT(ToVector(clumper.GetRootClumpIndices()), ElementsAre(-1, 0, -1));
    EXPECT_THAT(Tips(Row({0, 1})), ElementsAre(0, 0));
    clumper.DeleteClumps({0, 77});
    EXPECT_EQ(clumper.GetClumpCount(), 0);

    const LogCapture log;
    clumper.GenerateRandomClumps(Row({0}), 3, 1, nullptr, nullptr);
    clumper.GenerateClumpsFromGuides(Row({0}), Row({0}), nullptr, &mesh);
    clumper.GenerateRandomClumps(TestHair(), 3, 1, nullptr, &mesh);
    EXPECT_EQ(log.Warnings().size(), 3u);
}

TEST_F(Clump, APatternGathersStrandsAroundItsStems) {
    const TestHair hair = TestHair::OnMesh(mesh, 400, 3, 2);
    const TestHair pattern = TestHair::FromStrands(
        {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 1, 1}}, {{1, 1.2, 0}, {1, 1.2, 1}}});
    const IHair* const patterns[] = {&pattern};
    bool changed = false;
    clumper.SetClumpPatterns(patterns, changed);
    EXPECT_TRUE(changed);
    clumper.SetParameterValue(Clumper::ClumpPatternIndices, std::vector{0});
    clumper.GenerateRandomClumps(hair, 1, 1, nullptr, &mesh);

    const StrandPoints tight = GetAllStrands(Clumped(hair));
    std::set<std::pair<long, long>> tips;
    for (const auto& points : tight) tips.emplace(std::lround(points.back().x()), std::lround(points.back().y()));
    EXPECT_EQ(tips.size(), 4u);
    EXPECT_THAT(tight[7][0], IsNear(GetAllStrands(hair)[7][0])) << "Roots blend in";

    clumper.SetParameterValue(Clumper::Amount, 0.0f);
    const std::vector<Vector3f> loose = GetAllVertices(Clumped(hair));
    clumper.SetParameterValue(Clumper::VolumeFillingClumps, true);
    const float constrainedBy = GetLargestDistance(GetAllVertices(Clumped(hair)), loose);
    EXPECT_TRUE(constrainedBy > 0.1f && constrainedBy < 50) << constrainedBy;

    clumper.SetParameterValue(Clumper::VolumeFillingClumps, false);
    clumper.SetParameterValue(Clumper::RoundClumps, true);
    clumper.SetParameterValue(Clumper::SetClumpSize, true);
    clumper.SetParameterValue(Clumper::ClumpSize, 0.5f);
    const StrandPoints round = GetAllStrands(Clumped(hair));
    float widest = 0;
    for (size_t strand = 0; strand < round.size(); ++strand)
        widest = std::max(widest, Distance(round[strand].back(), tight[strand].back()));
    EXPECT_NEAR(widest, 0.5, 1e-3);
}

// A pattern and the hair that it clumps, both at another size, clump as at their own size in every way that the stems
// take: a pattern two units wide and a twelfth of a unit deep is as good as any, and so is a row of stems, whose cells
// are bounded by steep bisectors between strands on the rows of a grid. Within a hundred-thousandth of the hair's size:
// a steep bisector rounds its far reach.
TEST(ClumpAtAnySize, APatternClumpsAlikeWhateverTheSizeOfItAndOfTheHair) {
    enum Mode { Tight, VolumeFilling, Round };
    const auto clump = [](float scale, Mode mode, float depth) {
        const TestMesh mesh = TestMesh::Plane(20 * scale, 20 * scale, 4, 4);
        std::vector<Vector3f> grid;
        for (int row = -9; row <= 9; ++row)
            for (int column = -9; column <= 9; ++column)
                grid.push_back(Vector3f(static_cast<float>(column), static_cast<float>(row), 0) * scale);
        std::vector<MeshSurfacePosition> roots;
        mesh.GetSurfaceDependenciesFromPositions(grid, roots, nullptr);
        const TestHair hair = TestHair::OnRoots(mesh, roots, 3, 2 * scale);
        StrandPoints stems;
        for (const Vector2f& place : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(0.5f, depth)})
            stems.push_back({Vector3f(place.x(), place.y(), 0) * scale, Vector3f(place.x(), place.y(), 1) * scale});
        const TestHair pattern = TestHair::FromStrands(stems);
        const IHair* const patterns[] = {&pattern};
        Clumper clumper;
        bool changed = false;
        clumper.SetClumpPatterns(patterns, changed);
        clumper.SetParameterValue(Clumper::ClumpPatternIndices, std::vector{0});
        clumper.SetParameterValue(Clumper::FlyawayFraction, 0.0f);
        clumper.SetParameterValue(Clumper::Amount, mode == Tight ? 0.8f : 0.3f);
        clumper.SetParameterValue(Clumper::VolumeFillingClumps, mode == VolumeFilling);
        clumper.SetParameterValue(Clumper::RoundClumps, mode == Round);
        clumper.GenerateRandomClumps(hair, 1, 1, nullptr, &mesh);
        TestHair clumped = hair;
        Clumper::TargetHairContext context;
        clumper.Apply(clumped, nullptr, nullptr, context, &mesh);
        std::vector<Vector3f> vertices = GetAllVertices(clumped);
        for (Vector3f& vertex : vertices) vertex /= scale;
        return std::pair(GetAllVertices(hair), vertices);
    };
    for (const float depth : {0.08f, 0.0f}) {
        for (const Mode mode : {Tight, VolumeFilling, Round}) {
            const auto [input, atOwnSize] = clump(1, mode, depth);
            ASSERT_GT(GetLargestDistance(input, atOwnSize), 0.1f) << "The pattern clumps in mode " << mode;
            for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f})
                EXPECT_LE(GetLargestDistance(clump(scale, mode, depth).second, atOwnSize), 1e-5f * 20)
                    << "mode " << mode << " of depth " << depth << " at scale " << scale;
        }
    }
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, strands in a plane pulled
// towards the nearest points of a centre in that plane, or of a pattern's stem there, keep to it to the bit, and clump
// as at the origin.
TEST(ClumpFarFromTheOrigin, StrandsInThePlaneOfTheirCentreKeepToIt) {
    const TestHair pattern = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}});
    // The outer strands pass the centre's bends on their outer side, where a point's nearest place on the centre is
    // just past a bend and only slightly nearer than the bend itself.
    constexpr int StrandCount = 6;
    const auto clump = [&](const Geometry::Vector3d& offset, double scale, bool hasStem) {
        TestMesh ground = TestMesh::Plane(4 * static_cast<float>(scale), 4 * static_cast<float>(scale), 4, 4);
        Xform3f moved = Xform3f::Identity();
        moved.setTranslation(Vector3f(offset));
        ground.Transform(moved);
        StrandPoints strands;
        std::vector<Vector3f> roots;
        for (int strand = 0; strand < StrandCount; ++strand) {
            std::vector<Vector3f> points = GetStrandBentInAPlane();
            for (Vector3f& point : points)
                point = {point.x(), point.y() + 0.13f * strand - 0.2f, point.z() * (1 + 0.11f * strand)};
            strands.push_back(Place(points, offset, scale));
            roots.push_back(strands.back()[0]);
        }
        std::vector<MeshSurfacePosition> places;
        ground.GetSurfaceDependenciesFromPositions(roots, places, nullptr);
        TestHair hair = TestHair::OnRoots(ground, places, 17);
        for (int strand = 0; strand < StrandCount; ++strand)
            hair.SetStrandPoints(strand, 0, 17, strands[strand].data(), IHair::Object);
        // The clumper borrows the list of patterns.
        const IHair* const patterns[] = {&pattern};
        Clumper clumper;
        if (hasStem) {
            bool changed = false;
            clumper.SetClumpPatterns(patterns, changed);
            clumper.SetParameterValue(Clumper::ClumpPatternIndices, std::vector{0});
        }
        clumper.SetParameterValue(Clumper::FlyawayFraction, 0.0f);
        clumper.SetParameterValue(Clumper::Amount, 0.6f);
        clumper.SetParameterValue(Clumper::AttractToClosestStemPoint, true);
        clumper.GenerateRandomClumps(hair, 0, 1, nullptr, &ground);
        clumper.AddClumpCenterFromObjectCoordinate(hair, 2);
        clumper.UpdateGuideClumpClosestClumpIndices(hair, 0, &ground);
        Clumper::TargetHairContext context;
        clumper.Apply(hair, nullptr, nullptr, context, &ground);
        return GetAllVertices(hair);
    };
    for (const bool hasStem : {false, true}) {
        const std::vector<Vector3f> atOrigin = clump({}, 1, hasStem);
        if (hasStem) {
            EXPECT_GT(GetLargestDistance(atOrigin, clump({}, 1, false)), 0.01f) << "The stem leads";
        }
        for (const auto& [distance, scale] : FarPlacings) {
            SCOPED_TRACE(testing::Message() << distance << " by " << scale << (hasStem ? " to a stem" : ""));
            const Geometry::Vector3d offset = GetFarOffset(distance);
            ExpectAsAtTheOrigin(clump(offset, scale, hasStem), atOrigin, offset, scale);
        }
    }
}

// Strands at the corners of squares, one square a group, and external strands at the squares' centres: each centre
// strand, of a group, of the one clump of all strands and of an external strand's clump, is chosen among four corners
// that only rounding tells apart, and is the first of them at any size of the hair.
TEST(ClumpAtAnySize, CentresAmongStrandsAsNearAsEachOtherAreTheFirstOfThem) {
    constexpr int Side = 8;
    const auto centresAt = [](float scale) {
        const TestMesh mesh = TestMesh::Plane(20 * scale, 20 * scale, 4, 4);
        std::vector<Vector3f> corners, centres;
        std::vector<int> groups, firsts;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column) {
                const Vector2f centre((static_cast<float>(column) - 3.5f) * 2.3f,
                                      (static_cast<float>(row) - 3.5f) * 2.3f);
                // Mirrored about both axes, so that the four groups about the middle are alike.
                const int inward = std::min(row, Side - 1 - row) + std::min(column, Side - 1 - column);
                const float half = 0.4f + 0.05f * static_cast<float>(inward % 3);
                const int group = row * Side + column;
                firsts.push_back(static_cast<int>(corners.size()));
                // Each group lists its corners from another one.
                for (int corner = 0; corner < 4; ++corner) {
                    const int turned = (corner + group) % 4;
                    const Vector2f offset(turned == 0 || turned == 3 ? -half : half, turned < 2 ? -half : half);
                    corners.push_back(Vector3f(centre.x() + offset.x(), centre.y() + offset.y(), 0) * scale);
                    groups.push_back(group + 1);
                }
                centres.push_back(Vector3f(centre.x(), centre.y(), 0) * scale);
            }
        std::vector<MeshSurfacePosition> roots, centreRoots;
        mesh.GetSurfaceDependenciesFromPositions(corners, roots, nullptr);
        mesh.GetSurfaceDependenciesFromPositions(centres, centreRoots, nullptr);
        TestHair hair = TestHair::OnRoots(mesh, roots, 3, 2 * scale);
        hair.WithGroups(groups);
        const TestHair external = TestHair::OnRoots(mesh, centreRoots, 3, 2 * scale);

        const auto centreStrands = [&](const auto& generate) {
            Clumper clumper;
            generate(clumper);
            Clumper::TargetHairContext context;
            EXPECT_TRUE(clumper.ValidateClumpHairIndices(hair, context, &mesh));
            return context.clumpHairIndices_;
        };
        return std::tuple(
            firsts, centreStrands([&](Clumper& c) { c.GenerateClumpsFromStrandGroups(hair, nullptr, &mesh); }),
            centreStrands([&](Clumper& c) { c.GenerateClumpsFromExternalStrands(hair, external, nullptr, &mesh); }),
            centreStrands([&](Clumper& c) { c.GenerateRandomClumps(hair, 1, 1, nullptr, &mesh); }));
    };
    for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f}) {
        SCOPED_TRACE(scale);
        const auto [firsts, ofGroups, ofExternal, ofAll] = centresAt(scale);
        EXPECT_EQ(ofGroups, firsts);
        EXPECT_EQ(ofExternal, firsts);
        // The middle four groups, of rows and columns 3 and 4, are alike; of their corners at the middle, the one of
        // the first group comes first.
        EXPECT_THAT(ofAll, ElementsAre(firsts[3 * Side + 3] + (6 - (3 * Side + 3) % 4) % 4));
    }
}

// A square grid of strands about the one clump's centre, and a pattern of two stems, the clump's centre and its edge:
// the strands halfway between them lie as near to one stem as to the other, and follow the first at any size.
TEST(ClumpAtAnySize, StrandsAsNearToTwoStemsFollowTheFirst) {
    const auto stemsAt = [](float scale) {
        const TestMesh mesh = TestMesh::Plane(20 * scale, 20 * scale, 4, 4);
        std::vector<Vector3f> grid;
        for (int row = -4; row <= 4; ++row)
            for (int column = -4; column <= 4; ++column)
                grid.push_back(Vector3f(static_cast<float>(column), static_cast<float>(row), 0) * scale);
        std::vector<MeshSurfacePosition> roots;
        mesh.GetSurfaceDependenciesFromPositions(grid, roots, nullptr);
        const TestHair hair = TestHair::OnRoots(mesh, roots, 3, 2 * scale);
        const TestHair pattern = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}});
        const IHair* const patterns[] = {&pattern};
        Clumper clumper;
        bool changed = false;
        clumper.SetClumpPatterns(patterns, changed);
        clumper.SetParameterValue(Clumper::ClumpPatternIndices, std::vector{0});
        clumper.GenerateRandomClumps(hair, 1, 1, nullptr, &mesh);
        TestHair clumped = hair;
        Clumper::TargetHairContext context;
        clumper.Apply(clumped, nullptr, nullptr, context, &mesh);
        std::vector<int> stems;
        for (const Clumper::StrandClumpAssociation& association : context.targetHairClumpIndices_)
            stems.push_back(association.stemIndex);
        return stems;
    };
    // The edge's stem stands four strands out, on a row or a column: the two beyond the fifth row of nine follow it.
    const std::vector<int> atOwnSize = stemsAt(1);
    EXPECT_EQ(std::ranges::count(atOwnSize, 1), 18);
    EXPECT_EQ(std::ranges::count(atOwnSize, 0), 63);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) EXPECT_EQ(stemsAt(scale), atOwnSize) << scale;
}

TEST(ClumpCrossSection, IsBoundedByItsLinesAndCopesWithASingleSample) {
    Circularizer cell(4);
    cell.FinalizeFromVoronoiDiagram({0, 0}, {1, 0}, {{0, 2}}, 10);
    EXPECT_THAT(cell.GetConstrainedCoordinate({0, 5}), IsNear(Vector2f(0, 2)));
    EXPECT_EQ(cell.GetConstrainedCoordinate({0, -5}), Vector2f(0, -5));

    Circularizer lone(4);
    lone.AddSample({3, 3});
    lone.Finalize();
    EXPECT_THAT(lone.GetCircularizedCoordinate({3, 4}, 2), IsNear(Vector2f(0, 2)));
}

TEST(ClumpSearch, SearchingInBlocksFindsWhatOneTreeDoes) {
    std::vector<Vector3f> points;
    for (int i = 0; i < 70'000; ++i) points.emplace_back(i * 7919 % 70'001, 0, 0);
    const Clumping::NearestPoints nearest(points, {{500.2, 0, 0}, {NAN, 0, 0}}, 3);
    std::vector<float> found;
    for (const int index : nearest[0]) found.push_back(points[index].x());
    EXPECT_THAT(found, ElementsAre(500, 501, 499));
    EXPECT_EQ(nearest[1][0], -1);
}

// Points on a square grid and queries at the centres of its cells: a query's four corners lie at distances that only
// rounding tells apart, and it goes to the first of them at any size, in one tree and in blocks.
TEST(ClumpSearch, PointsAsNearAsEachOtherAreFoundByIndexAtAnySize) {
    for (const int side : {30, 400})
        for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f}) {
            std::vector<Vector3f> points, queries;
            for (int row = 0; row < side; ++row)
                for (int column = 0; column < side; ++column)
                    points.push_back(Vector3f(static_cast<float>(column), static_cast<float>(row), 0) * scale);
            std::vector<int> expected;
            for (int row = 0; row + 1 < side; row += side / 10)
                for (int column = 0; column + 1 < side; column += side / 10) {
                    queries.push_back(Vector3f(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f, 0) *
                                      scale);
                    expected.push_back(row * side + column);
                }
            const Clumping::NearestPoints nearest(points, queries, 1);
            int off = 0;
            for (size_t query = 0; query < queries.size(); ++query) off += nearest[query][0] != expected[query];
            EXPECT_EQ(off, 0) << side << " at " << scale;
        }
}

// A stem that turns back, its two arms as far from points midway between them as rounding lets them be, at the origin
// and far from it, scaled there about the origin or about the stem's own place: the point is taken to the first arm at
// any size and place, and a point a quarter of the way to the second arm to that arm.
TEST(ClumpSearch, APointAsNearToTwoArmsOfAStemGoesToTheFirst) {
    const auto frames = [](const std::vector<Vector3f>& points) {
        std::vector<Xform3f> chain;
        for (const Vector3f& point : points) {
            chain.push_back(Xform3f::Identity());
            chain.back().setTranslation(point);
        }
        return chain;
    };
    for (const double distance : {0.0, 40.0, 1000.0})
        for (const bool aboutTheOrigin : {true, false}) {
            const Geometry::Vector3d offset = GetFarOffset(distance / GetFarOffset(1).length());
            int off = 0, cases = 0;
            for (const double scale : {1.0, 0.01, 0.37, 7.3, 100.0}) {
                const auto place = [&](const std::vector<Vector3f>& points) {
                    return Place(points, aboutTheOrigin ? offset * scale : offset, scale);
                };
                for (int arm = 0; arm < 20; ++arm) {
                    const float left = 0.3f + 0.17f * static_cast<float>(arm), right = left + 1.3f + 0.11f * arm;
                    const float middle = (left + right) / 2, nearerRight = (3 * middle + right) / 4;
                    // Arms joined by a segment across, arms that meet at a point, and those arms of many segments each.
                    const std::vector<Vector3f> bridged = {
                        {left, 0.2f, -1}, {left, 0.2f, 4}, {right, 0.2f, 4}, {right, 0.2f, -1}};
                    const std::vector<Vector3f> pointed = {{left, 0.2f, -1}, {middle, 0.2f, 4}, {right, 0.2f, -1}};
                    constexpr int ArmSegments = 40;
                    std::vector<Vector3f> fine;
                    for (int i = 0; i <= 2 * ArmSegments; ++i) {
                        const float along = static_cast<float>(std::abs(i - ArmSegments)) / ArmSegments;
                        fine.emplace_back(
                            i <= ArmSegments ? middle + (left - middle) * along : middle + (right - middle) * along,
                            0.2f, 4 - 5 * along);
                    }
                    for (const auto& [stem, firstArm] :
                         {std::pair(&bridged, 1), std::pair(&pointed, 1),
                          std::pair<const std::vector<Vector3f>*, int>(&fine, ArmSegments)}) {
                        const std::vector<Xform3f> placed = frames(place(*stem));
                        for (int height = 0; height < 10; ++height) {
                            const float z = 0.1f + 0.12f * static_cast<float>(height);
                            const std::vector<Vector3f> points = place({{middle, 0.2f, z}, {nearerRight, 0.2f, z}});
                            for (const bool fromStarts : {false, true}) {
                                cases += 2;
                                off += Clumping::FindClosestSegmentIndex(placed, points[0], nullptr, fromStarts) >=
                                       firstArm;
                                off += Clumping::FindClosestSegmentIndex(placed, points[1], nullptr, fromStarts) <
                                       firstArm;
                            }
                        }
                    }
                }
            }
            EXPECT_EQ(off, 0) << "of " << cases << " at " << distance << (aboutTheOrigin ? " about the origin" : "");
        }
}

// Far from the origin, points inside the square bends of a stem, beside their bisectors by half the coordinates' share
// of a tie: more than rounding moves them, and the ways to the feet on the two arms are at a right angle, give or take
// rounding, so that each point keeps to the arm that it is nearer at any size.
TEST(ClumpSearch, APointInsideASquareBendFarFromTheOriginKeepsToItsNearerArm) {
    const Geometry::Vector3d offset = GetFarOffset(1000 / GetFarOffset(1).length());
    const float aside = Geometry::NearestNeighbourFinderCommon<3>::GetTieSlack(Vector3f(offset)) / 2;
    constexpr float Left = 0.3f, Right = 1.6f;
    const std::vector<Vector3f> stem = {{Left, 0.2f, -1}, {Left, 0.2f, 4}, {Right, 0.2f, 4}, {Right, 0.2f, -1}};
    std::vector<Vector3f> points;
    std::vector<int> nearerArms;
    for (int step = 1; step <= 40; ++step) {
        const float inside = 0.015f * static_cast<float>(step);
        points.emplace_back(Left + inside, 0.2f, 4 - inside + aside);
        nearerArms.push_back(1);
        points.emplace_back(Right - inside + aside, 0.2f, 4 - inside);
        nearerArms.push_back(2);
    }
    for (const double scale : {1.0, 0.37, 7.3, 100.0}) {
        std::vector<Xform3f> frames;
        for (const Vector3f& point : Place(stem, offset * scale, scale)) {
            frames.push_back(Xform3f::Identity());
            frames.back().setTranslation(point);
        }
        const std::vector<Vector3f> placed = Place(points, offset * scale, scale);
        for (const bool fromStarts : {false, true}) {
            int off = 0;
            for (int point = 0; point < std::ssize(points); ++point)
                off +=
                    Clumping::FindClosestSegmentIndex(frames, placed[point], nullptr, fromStarts) != nearerArms[point];
            EXPECT_EQ(off, 0) << "of " << points.size() << " by " << scale << (fromStarts ? " from starts" : "");
        }
    }
}

// Segments before the nearest that are about as near only where they end, as along a straight stem far from the point
// or before a repeated point at a bend, hand the point on to the next: it keeps the place of its own foot.
TEST(ClumpSearch, APointKeepsItsFootWhereEarlierSegmentsAreAsNearOnlyAtTheirEnds) {
    const auto place = [](const std::vector<Vector3f>& points, const Vector3f& point) {
        std::vector<Xform3f> chain;
        for (const Vector3f& at : points) {
            chain.push_back(Xform3f::Identity());
            chain.back().setTranslation(at);
        }
        float along = 0;
        const int segment = Clumping::FindClosestSegmentIndex(chain, point, &along, true);
        return static_cast<float>(segment) + along;
    };
    // Of 16 and of 128 segments, more than a search keeps the measures of.
    std::vector<Vector3f> straight, fineStraight;
    for (int i = 0; i <= 16; ++i) straight.emplace_back(0, 0, 0.125f * static_cast<float>(i));
    for (int i = 0; i <= 128; ++i) fineStraight.emplace_back(0, 0, 0.015625f * static_cast<float>(i));
    const std::vector<Vector3f> bend = {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}};
    const std::vector<Vector3f> repeated = {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 2}};
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        const float z = 1 + 0.0125f * static_cast<float>(step);
        EXPECT_NEAR(place(straight, Vector3f(40, 0, z)), z / 0.125f, 1e-3f);
        EXPECT_NEAR(place(fineStraight, Vector3f(5, 0, z)), z / 0.015625f, 1e-3f);
        const Vector3f outside(-0.3f + 0.001f * static_cast<float>(step), 0, 1.3f);
        EXPECT_NEAR(place(repeated, outside), place(bend, outside) + 1, 1e-6f);
    }
}

TEST(ClumpSearch, TheNearestStemSegmentIsFoundOnStemsOfAnySize) {
    // A straight stem of 16 segments, and a stem that turns back along itself, so that its first segment passes the
    // point close by and its last goes through it.
    const auto stem = [](const std::vector<Vector3f>& points, float scale) {
        std::vector<Xform3f> frames;
        for (const Vector3f& point : points) {
            frames.push_back(Xform3f::Identity());
            frames.back().setTranslation(point * scale);
        }
        return frames;
    };
    std::vector<Vector3f> straight;
    for (int i = 0; i <= 16; ++i) straight.emplace_back(0, 0, i);
    const std::vector<Vector3f> turning = {{0, 0, 0}, {0, 0, 4}, {1, 0, 4}, {0.001f, 0, 4}, {0.001f, 0, 0}};
    for (const float scale : {100.0f, 1.0f, 0.001f}) {
        SCOPED_TRACE(scale);
        float along = 0;
        EXPECT_EQ(Clumping::FindClosestSegmentIndex(stem(straight, scale), Vector3f(0.1f, 0, 12.5f) * scale, &along),
                  12);
        EXPECT_NEAR(along, 0.5, 1e-4);
        EXPECT_EQ(Clumping::FindClosestSegmentIndex(stem(turning, scale), Vector3f(0.001f, 0, 2) * scale, &along), 3);
        EXPECT_NEAR(along, 0.5, 1e-4);
    }
}

// A curl whose arms lie some seven float steps of its coordinates apart, far from the origin, within the tie that
// the coordinates' rounding asks for between places on two sides of a point: a point beside its outer arm, which
// rounding does not take nearer to the inner one, keeps to the outer arm.
TEST(ClumpSearch, APointBesideASmallCurlFarFromTheOriginKeepsToItsNearArm) {
    constexpr float Gap = 4e-4f;
    const Geometry::Vector3d offset = GetFarOffset(1000 / GetFarOffset(1).length());
    std::vector<Xform3f> curl;
    for (const Vector3f& point :
         Place({{0, 0, 0}, {0, 0, 4}, {Gap / 2, 0, 4.0002f}, {Gap, 0, 4}, {Gap, 0, 0}}, offset, 1)) {
        curl.push_back(Xform3f::Identity());
        curl.back().setTranslation(point);
    }
    for (int height = 1; height < 8; ++height)
        for (const bool fromStarts : {false, true}) {
            const Vector3f beside = Place({{1.5f * Gap, 0, 0.5f * static_cast<float>(height)}}, offset, 1)[0];
            EXPECT_EQ(Clumping::FindClosestSegmentIndex(curl, beside, nullptr, fromStarts), 3) << height;
        }
}

}  // namespace
}  // namespace Quorvel::Plumara
