/*
 * Tests the smaller services that strand operators build on: choosing strands by group, reading
 * channels and maps as factors, editing strands in either space, random tables, turning curves
 * into strands, and telling listeners about display changes. Most cases build a small hair whose
 * values can be worked out by hand. Several also pin down what is kept between calls, such as a
 * filled random table, cached texture coordinates or the last display state.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "Geometry/Native/PolylineMesh.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/ICurves.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/RandomRealArray.h"
#include "Plumara/Private/Strands/Rendering/RenderNotifier.h"
#include "Plumara/Private/Strands/StrandChannelAccessor.h"
#include "Plumara/Private/Strands/StrandFactor.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

TEST(StrandGroups, PatternsChooseGroups) {
    TestHair hair = TestHair::Uniform(9, 2).WithGroups({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Strand i is in group i, so the expected lists read as group numbers too. A colon makes a
    // range, with an optional step after a second one, a plus runs to the last group, and a caret
    // inverts. A hyphen makes no range: "1-3" gives just 1, without a warning. A part that cannot
    // be read is skipped with a warning, and the rest still counts.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"1:3,7", {1, 2, 3, 7}}, {"1-3,7", {1, 7}}, {"6+", {6, 7, 8}}, {"^1:7", {0, 8}},
        {"0:8:4", {0, 4, 8}},    {"2,x", {2}},      {"x", {}},         {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
    const LogCapture log;
    for (const auto& [pattern, expected] : cases) {
        std::vector<int> strands;
        StrandGroupApplicationTester(hair, pattern).GetApplicableStrandIndices(strands);
        EXPECT_EQ(strands, expected) << pattern;
    }
    EXPECT_THAT(log.Warnings(), ElementsAre("\"2,x\" is not a valid expression", "\"x\" is not a valid expression"));

    StrandGroupApplicationTester tester;
    tester.Set(hair);
    // Having a hair is not enough: until a group is set, the tester turns strands down.
    EXPECT_FALSE(tester.IsOperatorApplicableToStrand(0));
    // Strand 3 is in group 3, yet 0 and -1 accept it as well, so those two put no limit on the
    // group.
    for (const int group : {0, -1, 3, 4}) {
        tester.SetAllowedGroupIndex(group);
        EXPECT_EQ(tester.IsOperatorApplicableToStrand(3), group != 4);
    }
}

TEST(StrandChannel, PacksIntoAnIdentifier) {
    // Each kind has its own byte, which holds the index plus one: 3 becomes 4 in the second byte,
    // 4 * 256 = 1024. Index 255 would need 256, which a byte cannot hold, so the result is 0, and
    // a bit above the three bytes reads back as no channel.
    EXPECT_EQ((StrandChannel{StrandChannelType::PerVertex, 3}).GetStrandChannelIdentifier(), 1024u);
    EXPECT_EQ((StrandChannel{StrandChannelType::PerStrand, 255}).GetStrandChannelIdentifier(), 0u);
    EXPECT_EQ(StrandChannel::GetStrandChannelFromIdentifier(131072),
              (StrandChannel{StrandChannelType::VertexColor, 1}));
    EXPECT_EQ(StrandChannel::GetStrandChannelFromIdentifier(1 << 24), (StrandChannel{StrandChannelType::None, -1}));
}

TEST(StrandChannel, AccessorAndFactorReadEveryKindAlike) {
    TestMesh mesh = TestMesh::Plane();
    mesh.AddVertexColorChannel(std::vector<Vector3f>(4, {0.2, 0.4, 0.6}));
    TestHair hair = TestHair::OnMesh(mesh, 2, 2);
    hair.AddChannel(IHair::PerStrand, L"Length", {3, 4});
    hair.AddChannel(IHair::PerVertex, L"Twist", {5, 6, 7, 8});

    // Everything is read at strand 1, vertex 1, which is entry 1 * 2 + 1 = 3 of the per-vertex
    // values. No channel gives the neutral factor 1, while a channel that does not exist gives 0.
    const std::pair<StrandChannel, float> cases[] = {{{}, 1},
                                                     {{StrandChannelType::PerStrand, 0}, 4},
                                                     {{StrandChannelType::PerVertex, 0}, 8},
                                                     {{StrandChannelType::VertexColor, 0}, 0.4f},
                                                     {{StrandChannelType::PerStrand, 1}, 0},
                                                     {{StrandChannelType::VertexColor, 1}, 0}};
    for (const auto& [channel, expected] : cases) {
        EXPECT_NEAR(StrandChannelAccessor(channel, hair, &mesh).GetValue(1, 1), expected, 1e-6);
        EXPECT_NEAR(StrandFactor(hair, &mesh, {}, channel).Channel(1, 1), expected, 1e-6);
    }
    const StrandChannelAccessor byName(L"Twist", StrandChannelType::PerVertex, hair, nullptr);
    EXPECT_EQ(byName.GetValue(1, 0), 7);
    EXPECT_THROW(byName.GetValue(2), std::logic_error);
}

TEST(StrandFactor, SamplesAnUnsafeMapOnceAndASafeOneOnDemand) {
    TestHair hair = TestHair::Uniform(2, 3);
    hair.AddTextureChannel(IHair::PerStrand, {{0.25, 0, 0}, {0.75, 0, 0}});
    CurveDiagramData ramp;
    ramp.SetFlat(2);
    for (const bool isThreadSafe : {false, true}) {
        const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x() + uvw.z() / 8; }, isThreadSafe);
        const StrandFactor factor(hair, nullptr, TextureMapWithPerStrandValues(&map, true), {}, &ramp);
        // Without a point the ramp is not applied: the inverted map gives 1 - 0.25 = 0.75.
        EXPECT_FLOAT_EQ(factor(0), 0.75f);
        // The last of three points has w = 1. Sampled on demand, the map gives 0.75 + 1 / 8 =
        // 0.875, inverted 0.125 and doubled by the ramp 0.25. The value sampled beforehand knows
        // no point, so it is (1 - 0.75) * 2 = 0.5.
        EXPECT_FLOAT_EQ(factor(1, 2, 3), isThreadSafe ? 0.25f : 0.5f);
        EXPECT_EQ(map.GetBatchCallCount(), isThreadSafe ? 0 : 1);
        EXPECT_EQ(map.GetSingleCallCount(), isThreadSafe ? 2 : 0);
    }
}

TEST(StrandLoop, EditsChosenStrandsInEitherSpaceAndLeavesCopiesAlone) {
    const TestMesh mesh = TestMesh::Sphere();
    const TestHair input = TestHair::OnMesh(mesh, 3).WithGroups({1, 2, 1});
    for (const IHair::CoordinateSpace space : {IHair::Strand, IHair::Object}) {
        const StrandPoints before = GetAllStrands(input, space);
        TestHair hair = input;
        EditStrands(hair, StrandGroupApplicationTester(hair, "2"), space,
                    [](int, Span<Vector3f> points) { points.back().x() += 1; });

        // The hair ends up in strand space even after an edit in object space.
        EXPECT_EQ(hair.GetCoordinateSpace(), IHair::Strand);
        EXPECT_EQ(GetAllStrands(input, space), before);
        ReadStrands(hair, StrandGroupApplicationTester(hair), space, [&](int strand, Span<const Vector3f> points) {
            EXPECT_THAT(points.back(), IsNear(before[strand].back() + Vector3f(strand == 1, 0, 0)));
        });
    }
}

TEST(RandomRealArray, RefillsUnlessItHoldsSingleValuesOfTheSameSeed) {
    RandomRealArray table(MakeRandomContext(OperatorType::Clump, 0, 1), 5);
    const float third = table.GetNumber(2);
    // Wrapping takes 7 to 7 % 5 = 2. Without it, an index past the end reads as 0.
    EXPECT_EQ(table.GetNumber(7, 0, true), third);
    EXPECT_EQ(table.GetNumber(7), 0);

    // The table keeps its numbers although the second argument differs, because the seed and the
    // size are the same and each entry is a single value.
    table.Initialize(MakeRandomContext(OperatorType::Clump, 9, 1), 5);
    EXPECT_EQ(table.GetNumber(2), third);
    table.Initialize(MakeRandomContext(OperatorType::Clump, 0, 1), 5, 2);
    table.Initialize(MakeRandomContext(OperatorType::Clump, 0, 1), 10, 2);
    // Row 9 exists only if the second call refilled the table; the five rows of the first would
    // give 0 here.
    EXPECT_GT(table.GetNumber(9, 1), 0);
}

TEST(RandomRealArray, LongTablesAreOneStreamOnAnyThreads) {
    const RandomGeneratorContext context = MakeRandomContext(OperatorType::Clump, 0, 4);
    // Three numbers a row make 60,003, which does not divide evenly among eight threads. The table
    // must still equal one generator's output, read row by row.
    constexpr int ChunkCount = 20'001;
    UniformRandomGenerator generator(context);
    std::vector<float> expected(3 * ChunkCount);
    for (float& value : expected) value = generator.GetNextFloatValue();
    for (const int threads : {1, 8}) {
        const RandomRealArray table =
            Testing::WithThreads(threads, [&] { return RandomRealArray(context, ChunkCount, 3); });
        for (int i = 0; i < 3 * ChunkCount; ++i)
            ASSERT_EQ(table.GetNumber(i / 3, i % 3), expected[i]) << threads << " " << i;
    }
}

TEST(StrandUtilities, CurvesBecomeStrandsAfterThoseAlreadyThere) {
    struct Line : ICurves {
        int GetCurveCount() const override { return 1; }
        Vector3f GetPoint(int, float t, bool) const override { return {4 * t, 0, 0}; }
        Vector3f GetDirection(int, float, bool) const override { return {1, 0, 0}; }
    } line;
    Geometry::PolylineMesh polylines;
    // Two curves share a list of one transform. The zero transform shrinks the first to a point,
    // which becomes no strand, while the second has no transform and keeps its length of 4.
    GetPolylineMeshFromCurves({&line, &line}, {Xform3f::Zero()}, 3, polylines);

    for (TestHair hair : {TestHair::Uniform(2, 4), TestHair::OnMesh(TestMesh::Plane(), 2, 4)}) {
        GetHairFromPolylineMesh(polylines, hair);
        // The new strand has three points, at t = 0, 0.5 and 1, although the strands already there
        // have four.
        EXPECT_THAT(GetAllStrands(hair).back(), ElementsAre(Vector3f(), Vector3f(2, 0, 0), Vector3f(4, 0, 0)));
        std::vector<float> lengths;
        GetStrandLengths(hair, lengths);
        EXPECT_THAT(lengths, testing::Pointwise(testing::FloatEq(), {1.0f, 1.0f, 4.0f}));
    }
}

// A stored length as far from the longest strand as is allowed, a thousand times it or a thousandth of it as a float
// holds those, fits at any size; a little further, or no length at all, does not.
TEST(StrandUtilities, AStoredLengthFitsWithinAThousandTimesTheLongestStrandEitherWayAtAnySize) {
    // The misjudged cases are counted, so a wrong limit gives one failure instead of up to 6001 *
    // 4. The lengths run from 0.001 to 1000.
    int misjudged = 0;
    for (int step = 0; step <= 6000; ++step) {
        const float longest = std::pow(10.0f, -3 + step * 1e-3f);
        // The product is taken as a double and rounded once to a float, so the limit is tested as
        // a float can store it.
        const auto fits = [&](double factor) { return FitsStrands(static_cast<float>(longest * factor), longest); };
        misjudged += !fits(1000) + !fits(1 / 1000.0) + fits(1000.1) + fits(1 / 1000.1);
    }
    EXPECT_EQ(misjudged, 0);
    for (const float stored : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
        EXPECT_FALSE(FitsStrands(stored, 1)) << stored;
}

TEST(StrandUtilities, RandomPointsCoverATriangleEvenly) {
    // Each corner's weight is above a half on a quarter of the triangle.
    constexpr int Steps = 100;
    int counts[3] = {};
    for (int i = 0; i < Steps; ++i) {
        for (int j = 0; j < Steps; ++j) {
            const Vector3f weights = GetRandomBarycentricCoordinate2((i + 0.5f) / Steps, (j + 0.5f) / Steps);
            for (int corner = 0; corner < 3; ++corner) counts[corner] += weights[corner] > 0.5f;
        }
    }
    // Of the 10,000 samples, 2500 are expected for each corner, give or take 50 for cells that the
    // dividing line cuts.
    for (const int count : counts) EXPECT_NEAR(count, Steps * Steps / 4, Steps / 2);
}

TEST(StrandUtilities, TextureCoordinatesAreReadOnceAndMissingChannelsAreNotCached) {
    TestHair hair = TestHair::Uniform(2, 2);
    hair.AddTextureChannel(IHair::PerVertex, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    TextureCoordinateCache cache;
    EXPECT_EQ(GetTextureCoordinates(hair, cache, 1), nullptr);
    EXPECT_TRUE(cache.empty());

    const std::vector<Vector3f>* const coordinates = GetTextureCoordinates(hair, cache, 0);
    ASSERT_NE(coordinates, nullptr);
    // Each strand takes the coordinate of its first vertex, so entries 0 and 2 are used.
    EXPECT_THAT(*coordinates, ElementsAre(Vector3f(1, 0, 0), Vector3f(3, 0, 0)));
    // Even an empty hair gets the stored coordinates, because the cache is looked up by channel
    // alone. A cache therefore belongs to one hair.
    EXPECT_EQ(GetTextureCoordinates(TestHair(), cache, 0), coordinates);
}

TEST(RenderNotifier, TellsEachListenerOnceOfEachChange) {
    struct Listener : RenderRepresentable {
        void OnRenderingScene(bool display, bool) override { states.push_back(display); }
        std::vector<bool> states;
    } listener;
    RenderNotifier notifier;
    notifier.RegisterRenderRepresentable(listener);
    notifier.RegisterRenderRepresentable(listener);
    for (const bool display : {false, true, true, false}) notifier.IsDisplayingRenderHairInViewports(display, true);
    notifier.DeRegisterRenderRepresentable(listener);
    notifier.IsDisplayingRenderHairInViewports(true, true);
    // The first false is no change from the starting state and the second true repeats the one
    // before, so neither is passed on. Registering twice does not double the calls, and a single
    // removal ends them.
    EXPECT_THAT(listener.states, ElementsAre(true, false));
}

}  // namespace
}  // namespace Quorvel::Plumara
