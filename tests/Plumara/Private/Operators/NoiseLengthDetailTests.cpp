#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Points = std::vector<Vector3f>;
using testing::ElementsAre;

TEST(Noise, ObeysRestrictionsAndKeepsRootsAndLengths) {
    const TestHair input = TestHair::OnMesh(TestMesh::Sphere(50), 6, 5, 20);
    ExpectRestrictionsSplitStrands(input, [](TestHair& hair, const Restriction& restriction) {
        const StrandPoints before = GetAllStrands(hair);
        Noise noise(hair, nullptr);
        noise.SetAmountMap(restriction.map);
        noise.amountChannel = restriction.channel;
        noise.SetParameterValue(Noise::StrandGroupPattern, restriction.groupPattern.c_str());
        noise.Compute(nullptr);
        EXPECT_THAT(GetAllStrands(hair)[1][0], IsNear(before[1][0], 1e-4));
        EXPECT_NEAR(GetPolylineLength(GetAllStrands(hair)[1]), 20, 1e-3);
    });
}

TEST(Noise, DriftingIsAnOffsetAndSoIsMovingInTheWorld) {
    const auto displaced = [](auto setUp) {
        TestHair hair = TestHair::Uniform(1, 5, 20);
        Noise noise(hair, nullptr);
        setUp(noise);
        noise.Compute(nullptr);
        return GetAllVertices(hair);
    };
    const Points offset =
        displaced([](Noise& noise) { noise.SetParameterValue(Noise::SpaceOffset, Vector3f(30, 0, 0)); });
    const Points drifted = displaced([](Noise& noise) {
        noise.SetParameterValue(Noise::MovementDirection, Vector3f(-1, 0, 0));
        noise.SetParameterValue(Noise::MovementSpeed, 10.0f);
        noise.time = 3;
    });
    const Points moved = displaced([](Noise& noise) {
        noise.SetParameterValue(Noise::WorldSpace, true);
        noise.SetHairObjectToWorldTransform({1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 0, 0});
    });
    EXPECT_EQ(drifted, offset);
    EXPECT_EQ(moved, offset);
    EXPECT_GT(GetLargestDistance(displaced([](Noise&) {}), offset), 0.1f);
}

TEST(Length, CutsExtendsOrScales) {
    const Points bent{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}};
    // Where the chords between the points at the factor of their lengths cut the bend, the strand is scaled about its
    // root to the factor times its length: 5 and 8 here.
    const float over = 5 / (std::sqrt(4.25f) + 2.5f), toEight = 8 / (std::sqrt(8.0f) + 4);
    const std::tuple<float, bool, bool, Points, float> cases[] = {
        {0.5f, false, false, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0.5f},
        {0.5f, true, false, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, 0.5f},
        {1.25f, false, false, {{0, 0, 0}, Vector3f(0.5, 0, 2) * over, Vector3f(3, 0, 2) * over}, 1.25f},
        {8, false, true, {{0, 0, 0}, Vector3f(2, 0, 2) * toEight, Vector3f(6, 0, 2) * toEight}, 2}};
    for (const auto& [value, useScaling, isAbsolute, expected, width] : cases) {
        TestHair hair = TestHair::FromStrands({bent, {{1, 1, 1}}}).WithWidths({1, 1, 1, 1});
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::Value, value);
        lengthener.SetParameterValue(Lengthener::UseScaling, useScaling);
        lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
        lengthener.SetParameterValue(Lengthener::ScaleWidth, true);
        lengthener.Apply(hair, nullptr);
        const StrandPoints strands = GetAllStrands(hair);
        for (std::size_t point = 0; point < expected.size(); ++point)
            EXPECT_THAT(strands[0][point], IsNear(expected[point], 1e-5)) << value << " " << point;
        EXPECT_EQ(strands[1], (Points{{1, 1, 1}}));
        EXPECT_EQ(hair.ReadWidths()[2], width);
    }
}

TEST(Length, ExtendsAlongTheLastSegmentFromTheTipOn) {
    // Indices 0, 1.5, 3, 4.5 and 6 of the strand: the last two lie half a segment and two segments past the tip.
    TestHair bent = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 0, 3}}});
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Value, 1.5f);
    lengthener.Apply(bent, nullptr);
    EXPECT_THAT(GetAllStrands(bent), ElementsAre(Points{{0, 0, 0}, {0, 0, 1.5}, {0, 0, 3}, {1.5, 0, 3}, {3, 0, 3}}));

    // Length follows the factor in steps far below a segment, on either side of 1.
    Points straight;
    for (int i = 0; i < 10; ++i) straight.emplace_back(0, 0, i);
    for (int step = -20; step <= 20; ++step) {
        const float factor = 1 + 0.01f * static_cast<float>(step);
        TestHair hair = TestHair::FromStrands({straight});
        lengthener.SetParameterValue(Lengthener::Value, factor);
        lengthener.Apply(hair, nullptr);
        EXPECT_NEAR(GetPolylineLength(GetAllStrands(hair)[0]), 9 * factor, 1e-4) << factor;
    }

    // Far past the tip of a long strand away from the origin, bent at its root so that it is measured along its
    // course, the points stay on the line of its last segment.
    const Vector3f root(40, 30, 20);
    Points far{root, root + Vector3f(0.5f, 0, 0.5f)};
    for (int i = 1; i < 400; ++i) far.push_back(far[1] + Vector3f(0.03f, 0.02f, 0.035f) * static_cast<float>(i));
    TestHair hair = TestHair::FromStrands({far});
    lengthener.SetParameterValue(Lengthener::Value, 3.0f);
    lengthener.Apply(hair, nullptr);
    const Points extended = GetAllStrands(hair)[0];
    const Vector3f start = extended[200], direction = (extended.back() - start).normalized();
    for (std::size_t point = 200; point < extended.size(); ++point) {
        const Vector3f offset = extended[point] - start;
        EXPECT_LT((offset - Dot(offset, direction) * direction).length(), 1e-4) << point;
    }
}

/// Curled, frizzed and clumped hair, whose segments have every length, and a strand of bends and a segment of none.
StrandPoints GetStrandsOfUnevenSegments() {
    const TestMesh sphere = TestMesh::Sphere(50);
    TestHair curled = TestHair::OnMesh(sphere, 30, 17, 20);
    Curler curler;
    curler.Get<CurlParameters::Magnitude>().SetValue(2);
    curler.Compute(curled);

    TestHair frizzed = TestHair::OnMesh(sphere, 30, 17, 20);
    Frizzer frizzer(frizzed, nullptr);
    frizzer.SetParameterValue(Frizzer::Amount, 3.0f);
    frizzer.Compute(nullptr);

    TestHair clumped = TestHair::OnMesh(sphere, 60, 17, 20);
    Clumper clumper;
    clumper.SetParameterValue(Clumper::FlyawayFraction, 0.0f);
    clumper.GenerateRandomClumps(clumped, 6, 1, nullptr, &sphere);
    Clumper::TargetHairContext context;
    clumper.Apply(clumped, nullptr, nullptr, context, &sphere);

    StrandPoints strands;
    for (const TestHair* hair : {&curled, &frizzed, &clumped})
        for (Points& points : GetAllStrands(*hair)) strands.push_back(std::move(points));
    strands.push_back({{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.1f}, {0, 3, 0.1f}, {0.2f, 3, 0.1f}, {0.2f, 3, 9}});
    return strands;
}

/// Hair grown from guides on a sphere: straight strands of even segments, but for the rounding of their blends.
TestHair GetGrownHair() {
    const TestMesh sphere = TestMesh::Sphere(50);
    TestHair guides = TestHair::Guides(), hair = TestHair::Guides(), roots;
    GuidesFromMeshGenerator planter(&guides);
    planter.rootGenerationMethod_ = RootGenerator::RandomArea;
    planter.rootCount_ = 100;
    planter.pointCount_ = 17;
    planter.length_ = 40;
    planter.SetDistributionMesh(&sphere);
    planter.GenRoots();
    planter.UpdateState();
    hair.SetUsesGuideDependency(true);
    HairFromGuidesGenerator generator;
    generator.rootGenerationMethod_ = RootGenerator::RandomArea;
    generator.rootCount_ = 300;
    generator.SetTarget(guides, hair, roots);
    generator.SetDistributionMesh(&sphere);
    generator.GenRoots(false);
    generator.UpdateState();
    return hair;
}

/// Expects each strand cut or extended by every factor from 0.8 to 1.2 in steps of 0.01, or to as many lengths, to be
/// the factor times its length or that length, within a millionth of it, with its root where it was in the space that
/// it is kept in. Measured in `measuredIn`, by default that space.
void ExpectLengthsMeetTheFactor(const TestHair& input, std::optional<IHair::CoordinateSpace> measuredIn = {}) {
    const IHair::CoordinateSpace space = measuredIn.value_or(input.GetCoordinateSpace());
    const StrandPoints strands = GetAllStrands(input, space);
    // A side strand moves with the base strand that it hangs from; in its frame its root stays.
    const StrandPoints stored = GetAllStrands(input, input.GetCoordinateSpace());
    for (const bool isAbsolute : {false, true}) {
        for (int step = 80; step <= 120; ++step) {
            const float factor = 0.01f * static_cast<float>(step);
            TestHair hair = input;
            Lengthener lengthener;
            lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
            lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 15 * factor : factor);
            lengthener.Apply(hair, nullptr);
            const StrandPoints changed = GetAllStrands(hair, space);
            const StrandPoints changedStored = GetAllStrands(hair, hair.GetCoordinateSpace());
            for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                const double target = isAbsolute ? 15 * factor : factor * GetPolylineLength(strands[strand]);
                EXPECT_NEAR(GetPolylineLength(changed[strand]), target, 1e-6 * target)
                    << "strand " << strand << " at " << factor << (isAbsolute ? " absolute" : "");
                EXPECT_EQ(changedStored[strand][0], stored[strand][0]);
            }
        }
    }
    const auto cut = [&] {
        TestHair hair = input;
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::Value, 0.93f);
        lengthener.Apply(hair, nullptr);
        return GetAllVertices(hair);
    };
    EXPECT_EQ(WithThreads(1, cut), WithThreads(8, cut));
}

/// Curled strands with side strands grown along them and frizzed: the side strands stand in frames that are blends of
/// their base strands' frames, which a curl turns about changing axes, so that a blend is not a rotation.
TestHair GetFrizzedSideStrands() {
    TestHair hair = TestHair::OnMesh(TestMesh::Sphere(50), 20, 17, 20);
    Curler curler;
    curler.Get<CurlParameters::Magnitude>().SetValue(2);
    curler.Compute(hair);
    Propagator propagator;
    propagator.SetParameterValue(Propagator::RootCount, 6);
    propagator.Apply(&hair, nullptr);
    Frizzer frizzer(hair, nullptr);
    frizzer.SetParameterValue(Frizzer::Amount, 3.0f);
    frizzer.Compute(nullptr);
    return hair;
}

// The length that is met is the strand's length where it stands, in the hair's object space, whatever frame its points
// are kept in.
TEST(Length, MeetsTheFactorOnSideStrandsThatStandInFramesOfTheirBaseStrands) {
    const TestHair input = GetFrizzedSideStrands();
    ASSERT_EQ(input.GetCoordinateSpace(), IHair::Strand);
    ExpectLengthsMeetTheFactor(input, IHair::Object);
}

// The strand's new length is the factor times its length along its own polyline, cut or extended, by a factor or to a
// length, whatever its segments.
TEST(Length, MeetsTheFactorOnStrandsOfUnevenSegments) {
    ExpectLengthsMeetTheFactor(TestHair::FromStrands(GetStrandsOfUnevenSegments()));
    ExpectLengthsMeetTheFactor(GetGrownHair());

    // A straight strand of uneven segments is cut where the factor of its length falls, not at the factor of its last
    // index.
    TestHair straight = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 6}}});
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Value, 0.5f);
    lengthener.Apply(straight, nullptr);
    EXPECT_THAT(GetAllStrands(straight)[0],
                ElementsAre(Vector3f(0, 0, 0), IsNear(Vector3f(0, 0, 0.5f), 1e-6), IsNear(Vector3f(0, 0, 1), 1e-6),
                            IsNear(Vector3f(0, 0, 3), 1e-6)));

    // A curl of many points, whose length in single precision drifts from its length in double precision, is cut or
    // extended to the length set, or to the factor times its length, within a millionth of it all the same.
    Points curl;
    for (int point = 0; point < 3000; ++point) {
        const float turn = 0.02f * static_cast<float>(point);
        curl.emplace_back(std::cos(turn), std::sin(turn), 0.5f * turn);
    }
    const auto getLength = [](const Points& points) {
        double length = 0;
        for (std::size_t point = 1; point < points.size(); ++point)
            length += (Geometry::Vector3d(points[point]) - Geometry::Vector3d(points[point - 1])).length();
        return length;
    };
    for (const bool isAbsolute : {false, true}) {
        for (const float value : {0.8f, 1.2f}) {
            TestHair hair = TestHair::FromStrands({curl});
            Lengthener lengthener;
            lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
            lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 50 * value : value);
            lengthener.Apply(hair, nullptr);
            const double target = isAbsolute ? 50 * value : value * getLength(curl);
            EXPECT_NEAR(getLength(GetAllStrands(hair)[0]), target, 1e-6 * target) << value << " " << isAbsolute;
        }
    }
}

// Dragged, the factor moves the points of a strand of bends smoothly, cut or extended: no point jumps at a factor where
// the chords happen to meet the length, as at a half or a third on curled strands of even segments, nor where a point
// crosses a joint. Between factors a ten-thousandth apart no point moves by more than a few thousandths of the length,
// though where a point turns a sharp bend it moves faster than the factor.
TEST(Length, MovesTheStrandSmoothlyWithTheFactor) {
    StrandPoints strands;
    for (const int pointCount : {4, 10, 17}) {
        TestHair curled = TestHair::OnMesh(TestMesh::Sphere(50), 30, pointCount, 20);
        Curler curler;
        curler.Get<CurlParameters::Magnitude>().SetValue(2);
        curler.Compute(curled);
        for (Points& points : GetAllStrands(curled)) strands.push_back(std::move(points));
    }
    const auto lengthen = [&](float factor) {
        TestHair hair = TestHair::FromStrands(strands);
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::Value, factor);
        lengthener.Apply(hair, nullptr);
        return GetAllStrands(hair);
    };
    for (const float factor : {1 / 4.0f, 1 / 3.0f, 0.5f, 1.0f, 1.5f}) {
        const StrandPoints below = lengthen(factor - 1e-4f), at = lengthen(factor), above = lengthen(factor + 1e-4f);
        for (std::size_t strand = 0; strand < strands.size(); ++strand) {
            const double most = 4e-3 * GetPolylineLength(strands[strand]);
            EXPECT_LT(GetLargestDistance(at[strand], below[strand]), most)
                << "strand " << strand << " of " << strands[strand].size() << " points below " << factor;
            EXPECT_LT(GetLargestDistance(above[strand], at[strand]), most)
                << "strand " << strand << " of " << strands[strand].size() << " points above " << factor;
        }
    }
    // Over the slider's usual range, on curled strands of many points.
    strands.erase(strands.begin(), strands.begin() + 60);
    StrandPoints previous = lengthen(0.3f);
    for (int step = 301; step <= 2000; ++step) {
        const float factor = static_cast<float>(step) / 1000;
        const StrandPoints changed = lengthen(factor);
        for (std::size_t strand = 0; strand < strands.size(); ++strand)
            ASSERT_LT(GetLargestDistance(changed[strand], previous[strand]), 4e-3 * GetPolylineLength(strands[strand]))
                << "strand " << strand << " at " << factor;
        previous = changed;
    }
}

// A strand of uneven segments is cut or extended by its lengths at any size: the chords of the points at the factor
// of their indices may come to the length at one size but for rounding and miss it at another, and those points are
// not the ones at the factor of the lengths. The frizzed strands of uneven segments, scaled about the origin, by a
// factor and by an absolute length, which gives each strand a factor of its own.
TEST(Length, ChangesAStrandOfUnevenSegmentsAlikeAtAnySize) {
    const StrandPoints strands = GetStrandsOfUnevenSegments();
    const auto lengthen = [](const StrandPoints& input, float value, bool isAbsolute) {
        TestHair hair = TestHair::FromStrands(input);
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
        lengthener.SetParameterValue(Lengthener::MinimumValue, 0.0f);
        lengthener.SetParameterValue(Lengthener::MaximumValue, 1e30f);
        lengthener.SetParameterValue(Lengthener::Value, value);
        lengthener.Apply(hair, nullptr);
        return GetAllStrands(hair);
    };
    for (const bool isAbsolute : {false, true}) {
        for (const float factor : {0.77f, 1.3f}) {
            const StrandPoints atOne = lengthen(strands, isAbsolute ? 20 * factor : factor, isAbsolute);
            for (const float scale : {0.01f, 7.3f, 100.0f}) {
                StrandPoints scaled = strands;
                for (Points& points : scaled)
                    for (Vector3f& point : points) point = point * scale;
                const StrandPoints changed = lengthen(scaled, isAbsolute ? 20 * factor * scale : factor, isAbsolute);
                for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                    Points expected = atOne[strand];
                    for (Vector3f& point : expected) point = point * scale;
                    ASSERT_LT(GetLargestDistance(changed[strand], expected),
                              1e-5 * scale * GetPolylineLength(strands[strand]))
                        << "strand " << strand << " at " << scale << " by " << factor
                        << (isAbsolute ? " absolute" : "");
                }
            }
        }
    }
}

/// The length of a polyline, with each segment measured and added up in double precision.
double GetExactLength(const Points& points) {
    double length = 0;
    for (std::size_t point = 1; point < points.size(); ++point)
        length += (Geometry::Vector3d(points[point]) - Geometry::Vector3d(points[point - 1])).length();
    return length;
}

/// Hair of 40 points grown from guides on a sphere of 100, curled, frizzed or clumped, at 5 long: short beside its
/// distance from the origin, so that each point rounds to steps of a millionth of the strand. Each strand repeats
/// three points between and its tip.
StrandPoints GetShortShapedStrandsWithRepeatedPoints() {
    const TestMesh sphere = TestMesh::Sphere(100);
    const auto grow = [&] {
        TestHair guides = TestHair::Guides(), hair = TestHair::Guides(), roots;
        GuidesFromMeshGenerator planter(&guides);
        planter.rootCount_ = 100;
        planter.pointCount_ = 40;
        planter.length_ = 5;
        planter.SetDistributionMesh(&sphere);
        planter.GenRoots();
        planter.UpdateState();
        hair.SetUsesGuideDependency(true);
        HairFromGuidesGenerator generator;
        generator.SetTarget(guides, hair, roots);
        generator.SetDistributionMesh(&sphere);
        generator.GenRoots(false);
        generator.UpdateState();
        return hair;
    };
    TestHair curled = grow(), frizzed = grow(), clumped = grow();
    Curler curler;
    curler.Get<CurlParameters::Magnitude>().SetValue(2);
    curler.Compute(curled);
    Frizzer frizzer(frizzed, nullptr);
    frizzer.SetParameterValue(Frizzer::Amount, 3.0f);
    frizzer.Compute(nullptr);
    Clumper clumper;
    clumper.SetParameterValue(Clumper::FlyawayFraction, 0.0f);
    clumper.GenerateRandomClumps(clumped, 6, 1, nullptr, &sphere);
    Clumper::TargetHairContext context;
    clumper.Apply(clumped, nullptr, nullptr, context, &sphere);

    StrandPoints strands;
    for (const TestHair* hair : {&curled, &frizzed, &clumped}) {
        for (Points& points : GetAllStrands(*hair)) {
            for (const std::size_t point : {std::size_t(3), std::size_t(10), std::size_t(20), points.size() - 2})
                points[point + 1] = points[point];
            strands.push_back(std::move(points));
        }
    }
    return strands;
}

// Where a strand is measured along its course, or scaled about its root, its points round to floats after they are
// placed; over the bends of many points, or where a strand is short beside its distance from the origin, that rounding
// adds up, and the tip takes it back. Measured exactly, each strand is the factor times its length, or the length set,
// within a millionth of it, and its repeated points stay repeated.
TEST(Length, MeetsTheFactorOnShortCurledStrandsWithRepeatedPointsOfManyPoints) {
    const StrandPoints strands = GetShortShapedStrandsWithRepeatedPoints();
    for (const auto& [isAbsolute, scales] : {std::pair(false, false), {true, false}, {false, true}, {true, true}}) {
        for (int step = 80; step <= 120; ++step) {
            const float factor = 0.01f * static_cast<float>(step);
            TestHair hair = TestHair::FromStrands(strands);
            Lengthener lengthener;
            lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
            lengthener.SetParameterValue(Lengthener::UseScaling, scales);
            lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 5 * factor : factor);
            lengthener.Apply(hair, nullptr);
            const StrandPoints changed = GetAllStrands(hair);
            for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                const double target = isAbsolute ? 5 * factor : factor * GetExactLength(strands[strand]);
                ASSERT_NEAR(GetExactLength(changed[strand]), target, 1e-6 * target)
                    << "strand " << strand << " at " << factor << (isAbsolute ? " absolute" : "")
                    << (scales ? " scaled" : "");
                for (const std::size_t point : {std::size_t(4), std::size_t(11), std::size_t(21)})
                    ASSERT_EQ(changed[strand][point], changed[strand][point - 1]) << "strand " << strand;
                ASSERT_EQ(changed[strand].back(), changed[strand][changed[strand].size() - 2]) << "strand " << strand;
            }
        }
    }
}

// A straight strand, of two points or of even segments, a hundred times its length from the origin in no axis's plane,
// where a float step of its tip is some millionths of its length: the tip's rounding alone would miss the length, and
// the tip takes it back, as on a strand of bends.
TEST(Length, MeetsTheFactorOnStraightStrandsFarFromTheOriginOfAnyPointCount) {
    for (const float scale : {0.01f, 1.0f}) {
        StrandPoints strands;
        for (const int pointCount : {2, 3, 17})
            for (Points& points :
                 GetAllStrands(TestHair::OnMesh(TestMesh::Sphere(2000 * scale), 40, pointCount, 20 * scale)))
                strands.push_back(std::move(points));
        for (const bool isAbsolute : {false, true}) {
            for (int step = 80; step <= 120; ++step) {
                const float factor = 0.01f * static_cast<float>(step);
                TestHair hair = TestHair::FromStrands(strands);
                Lengthener lengthener;
                lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
                lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 20 * scale * factor : factor);
                lengthener.Apply(hair, nullptr);
                const StrandPoints changed = GetAllStrands(hair);
                for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                    const double target = isAbsolute ? 20 * scale * factor : factor * GetExactLength(strands[strand]);
                    ASSERT_NEAR(GetExactLength(changed[strand]), target, 1e-6 * target)
                        << "strand " << strand << " of " << strands[strand].size() << " points at " << scale << " by "
                        << factor << (isAbsolute ? " absolute" : "");
                    ASSERT_EQ(changed[strand][0], strands[strand][0]);
                }
            }
        }
    }
}

// Where the tip's segment runs along an axis far from the origin, a float step of the tip is a share of the length too
// coarse to meet it by, and the bends before it take the rest: a coil 2 long at 100 along each axis, which ends in a
// run along the axis.
TEST(Length, MeetsTheFactorWhereTheTipRunsAlongAnAxisFarFromTheOrigin) {
    for (int axis = 0; axis < 3; ++axis) {
        const auto at = [&](float along, float u, float v) {
            Vector3f point;
            point[axis] = 100 + along;
            point[(axis + 1) % 3] = u;
            point[(axis + 2) % 3] = v;
            return point;
        };
        Points coil;
        for (int point = 0; point < 20; ++point) {
            const float turn = 0.7f * static_cast<float>(point);
            coil.push_back(at(0.05f * static_cast<float>(point), 0.1f * std::sin(turn), 0.1f * std::cos(turn)));
        }
        coil.push_back(coil.back() + at(0.3f, 0, 0) - at(0, 0, 0));
        const StrandPoints strands = {coil};
        for (const bool isAbsolute : {false, true}) {
            for (int step = 80; step <= 120; ++step) {
                const float factor = 0.01f * static_cast<float>(step);
                TestHair hair = TestHair::FromStrands(strands);
                Lengthener lengthener;
                lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
                lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 2 * factor : factor);
                lengthener.Apply(hair, nullptr);
                const StrandPoints changed = GetAllStrands(hair);
                for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                    const double target = isAbsolute ? 2 * factor : factor * GetExactLength(strands[strand]);
                    EXPECT_NEAR(GetExactLength(changed[strand]), target, 1e-6 * target)
                        << "strand " << strand << " along " << axis << " at " << factor
                        << (isAbsolute ? " absolute" : "");
                }
            }
        }
    }
}

// Far from the origin, where a coordinate that all its points share rounds coarsely, a strand of uneven segments is cut
// or extended to the factor times its length all the same: a point placed between two others keeps what they share.
TEST(Length, MeetsTheFactorOnStrandsFarFromTheOrigin) {
    for (const float offset : {1e3f, 1e5f, 1e6f, 1e7f}) {
        const StrandPoints strands = {
            {{offset, 0, 0}, {offset, 0, 1e-3f}, {offset, 0, 3e-3f}, {offset, 0, 3.5e-3f}},
            {{0, offset, 0}, {1, offset, 0}, {1, offset, 2}, {1.5f, offset, 2.5f}, {1.5f, offset, 4}},
        };
        for (const float factor : {0.8f, 0.93f, 1.07f, 1.2f}) {
            TestHair hair = TestHair::FromStrands(strands);
            Lengthener lengthener;
            lengthener.SetParameterValue(Lengthener::Value, factor);
            lengthener.Apply(hair, nullptr);
            const StrandPoints changed = GetAllStrands(hair);
            for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                const double target = factor * GetPolylineLength(strands[strand]);
                EXPECT_NEAR(GetPolylineLength(changed[strand]), target, 1e-6 * target)
                    << "strand " << strand << " at " << offset << " by " << factor;
            }
        }
    }
}

// Far from the origin along any axis, a strand of two points or of even segments, which need no measuring along
// their course, is cut or extended to the factor times its length or to the length set, or scaled by the factor, all
// the same, though the coordinate that its points share rounds to steps far longer than the strand.
TEST(Length, MeetsTheFactorOnStraightStrandsFarFromTheOrigin) {
    for (const float offset : {987654.3f, 123456.7f, -3333333.3f}) {
        for (int axis = 0; axis < 3; ++axis) {
            // Along the other two axes, of two points and of even segments, from 0 and from off 0 on both.
            const auto at = [&](float u, float v) {
                Vector3f point;
                point[axis] = offset;
                point[(axis + 1) % 3] = u;
                point[(axis + 2) % 3] = v;
                return point;
            };
            for (const float length : {1e-3f, 1.0f}) {
                StrandPoints strands;
                for (const int segments : {1, 4, 16}) {
                    Points fromZero, offZero;
                    for (int point = 0; point <= segments; ++point) {
                        const float share = static_cast<float>(point) / static_cast<float>(segments);
                        fromZero.push_back(at(0.6f * share * length, 0.8f * share * length));
                        offZero.push_back(at((0.25f + 0.6f * share) * length, (0.8f * share - 0.5f) * length));
                    }
                    strands.push_back(fromZero);
                    strands.push_back(offZero);
                }
                for (const auto& [isAbsolute, useScaling] : {std::pair(false, false), {true, false}, {false, true}}) {
                    for (const float factor : {0.5f, 0.8f, 0.93f, 1.07f, 1.2f, 2.0f}) {
                        TestHair hair = TestHair::FromStrands(strands);
                        Lengthener lengthener;
                        lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
                        lengthener.SetParameterValue(Lengthener::UseScaling, useScaling);
                        lengthener.SetParameterValue(Lengthener::MinimumValue, 0.0f);
                        lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? length * factor : factor);
                        lengthener.Apply(hair, nullptr);
                        const StrandPoints changed = GetAllStrands(hair);
                        for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                            const double target = factor * (isAbsolute ? length : GetPolylineLength(strands[strand]));
                            EXPECT_NEAR(GetPolylineLength(changed[strand]), target, 1e-6 * target)
                                << "strand " << strand << " at " << offset << " on axis " << axis << " by " << factor
                                << (isAbsolute ? " absolute" : "") << (useScaling ? " scaled" : "");
                            EXPECT_EQ(changed[strand][0], strands[strand][0]);
                        }
                    }
                }
            }
        }
    }
}

// A point repeated anywhere along a strand, at its root, between its segments or at its tip, changes nothing of how
// it is cut or extended: the strand takes the points of the same strand without the repeat, and the repeat stays with
// its twin.
TEST(Length, CutsOrExtendsAStrandWithARepeatedPointAsTheStrandWithoutIt) {
    const Points course = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0.5f, 3}};
    struct Case {
        const char* name;
        std::vector<int> repeated;  // the indices of `course` that come twice, in order
    };
    const Case cases[] = {{"root", {0}}, {"between", {1}}, {"tip", {3}}, {"tip thrice", {3, 3}}, {"all", {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        Points repeated = course;
        for (auto index = c.repeated.rbegin(); index != c.repeated.rend(); ++index)
            repeated.insert(repeated.begin() + *index, course[*index]);
        // Where each point of the strand without the repeat went.
        std::vector<int> twinOf;
        for (int point = 0, original = 0; point < std::ssize(repeated); ++point) {
            if (point > 0 && repeated[point] != repeated[point - 1]) ++original;
            twinOf.push_back(original);
        }
        for (const bool isAbsolute : {false, true}) {
            for (const float factor : {0.8f, 0.93f, 1.07f, 1.2f, 2.0f}) {
                const auto apply = [&](const Points& points) {
                    TestHair hair = TestHair::FromStrands({points});
                    Lengthener lengthener;
                    lengthener.SetParameterValue(Lengthener::SetAbsoluteLength, isAbsolute);
                    lengthener.SetParameterValue(Lengthener::Value, isAbsolute ? 4 * factor : factor);
                    lengthener.Apply(hair, nullptr);
                    return GetAllStrands(hair)[0];
                };
                const Points expected = apply(course), changed = apply(repeated);
                for (int point = 0; point < std::ssize(changed); ++point)
                    EXPECT_THAT(changed[point], IsNear(expected[twinOf[point]], 1e-5))
                        << c.name << " point " << point << " at " << factor << (isAbsolute ? " absolute" : "");
            }
        }
    }
}

/// Expects every strand to keep the points at the factor times their indices, to the bit, and so to meet the factor.
void ExpectPointsAtTheFactorOfTheirIndices(const TestHair& input, std::initializer_list<float> factors) {
    const IHair::CoordinateSpace space = input.GetCoordinateSpace();
    const StrandPoints strands = GetAllStrands(input, space);
    for (const float factor : factors) {
        TestHair hair = input;
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::Value, factor);
        lengthener.Apply(hair, nullptr);
        const StrandPoints changed = GetAllStrands(hair, space);
        for (std::size_t strand = 0; strand < strands.size(); ++strand) {
            const Points& points = strands[strand];
            const int tip = static_cast<int>(points.size()) - 1;
            Points expected{points[0]};
            for (int point = 1; point <= tip; ++point) {
                const float index = static_cast<float>(point) * factor, pastTip = index - static_cast<float>(tip);
                const int before = static_cast<int>(index);
                expected.push_back(pastTip > 0 ? points[tip] + pastTip * (points[tip] - points[tip - 1])
                                   : pastTip == 0
                                       ? points[tip]
                                       : Lerp(points[before], points[before + 1], index - static_cast<float>(before)));
            }
            ASSERT_EQ(changed[strand], expected) << "strand " << strand << " at " << factor;
            EXPECT_NEAR(GetPolylineLength(changed[strand]), factor * GetPolylineLength(points),
                        1e-6 * factor * GetPolylineLength(points));
        }
    }
}

// Straight strands of even segments keep the points at the factor times their indices, at any factor; and so do those
// moved far from the origin, even but for rounding, where that rounding leaves the factor met.
TEST(Length, KeepsThePointsAtTheFactorOfTheirIndicesOnStraightStrandsOfEvenSegments) {
    const TestHair input = TestHair::OnMesh(TestMesh::Sphere(50), 200, 17, 40);
    ExpectPointsAtTheFactorOfTheirIndices(input, {0.01f, 0.3f, 0.7f, 0.99f, 1.0f, 1.01f, 1.5f, 3.0f});
    ExpectPointsAtTheFactorOfTheirIndices(TestHair::FromStrands(GetAllStrands(input)), {0.7f, 0.99f, 1.01f});
}

// A factor of 1 leaves every strand as it was, to the bit: curled, frizzed and clumped strands, one that bends back on
// itself, and one of a repeated tip.
TEST(Length, LeavesEveryStrandAsItWasAtAFactorOfOne) {
    StrandPoints strands = GetStrandsOfUnevenSegments();
    strands.push_back({{0, 0, 0}, {0, 0, 1}, {0, 1, 0.2f}});
    strands.push_back({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}});
    TestHair hair = TestHair::FromStrands(strands);
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Value, 1.0f);
    lengthener.Apply(hair, nullptr);
    const StrandPoints changed = GetAllStrands(hair);
    for (std::size_t strand = 0; strand < strands.size(); ++strand)
        EXPECT_EQ(changed[strand], strands[strand]) << "strand " << strand;
}

TEST(Length, ObeysRestrictionsAndDrawsById) {
    const TestHair input = TestHair::OnMesh(TestMesh::Sphere(), 200);
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Randomize, 0.5f);
    ExpectSameResultPerId(input, [&](TestHair& hair) { lengthener.Apply(hair, nullptr); });

    // The minimum of 1 leaves a strand alone where the map or the channel is 0.
    lengthener.SetParameterValue(Lengthener::Value, 3.0f);
    lengthener.SetParameterValue(Lengthener::MinimumValue, 1.0f);
    ExpectRestrictionsSplitStrands(input, [&](TestHair& hair, const Restriction& restriction) {
        lengthener.SetLengthMap(restriction.map);
        lengthener.SetLengthChannel(restriction.channel);
        lengthener.SetParameterValue(Lengthener::StrandGroupPattern, restriction.groupPattern.c_str());
        lengthener.Apply(hair, nullptr);
    });
}

TestHair Detailed(Detailer detailer, const TestHair& input, unsigned pointCount) {
    TestHair output;
    detailer.Set(&input, &output);
    detailer.SetResultPointCount(pointCount);
    detailer.Apply(nullptr);
    return output;
}

TEST(Detail, EveryAlgorithmFlattensAZigZagAndSurvivesDegenerateStrands) {
    Points zigZag;
    for (int i = 0; i <= 20; ++i) zigZag.emplace_back(i % 2, 0, 2 * i);
    const TestHair input = TestHair::FromStrands({zigZag, Points(20, {1, 2, 3}), {{1, 2, 3}}});
    for (const int version : {1, 2}) {
        for (const float sampleSize : {1.0f, 0.01f, 0.0f, 1e-9f}) {
            Detailer detailer;
            detailer.version = version;
            detailer.smoothing = 0.9f;
            detailer.smoothingPointCount = 5;
            detailer.sampleByThreshold = sampleSize < 1;
            detailer.sampleSize = sampleSize;
            const StrandPoints strands = GetAllStrands(Detailed(detailer, input, 21));
            EXPECT_THAT(strands[0].back(), IsNear(zigZag.back()));
            EXPECT_LT(GetPolylineLength(strands[0]), 40.5f) << version << " " << sampleSize;
            EXPECT_LT(GetLargestDistance(strands[1], Points(21, {1, 2, 3})), 1e-5);
            EXPECT_EQ(strands[2], Points(21, {1, 2, 3}));
        }
    }
}

// A strand with a point that is not finite has no length to measure its points by: it keeps its root and its tip, as
// its other points are told apart where they differ.
TEST(Detail, KeepsTheEndsOfAStrandWithAPointThatIsNotFinite) {
    const Points strands[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, std::numeric_limits<float>::infinity()}, {0, 0, 4}},
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, std::nanf("")}, {0, 0, 4}, {0, 0, 5}}};
    for (const Points& points : strands)
        for (const bool sampleByThreshold : {false, true}) {
            Detailer detailer;
            detailer.sampleByThreshold = sampleByThreshold;
            const Points detailed = GetAllStrands(Detailed(detailer, TestHair::FromStrands({points}), 7))[0];
            EXPECT_EQ(detailed.front(), points.front()) << points.size() << " " << sampleByThreshold;
            EXPECT_EQ(detailed.back(), points.back()) << points.size() << " " << sampleByThreshold;
        }
}

/// Strands of every kind the detailer meets: curls and kinks of many lengths, some with repeated or nearly repeated
/// points, some without length, and enough of them to be shared among threads.
TestHair GetVariedStrands() {
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    StrandPoints strands;
    for (int strand = 0; strand < 600; ++strand) {
        const int pointCount = 2 + strand % 70;
        const float radius = 0.1f + next(), turns = 4 * next(), height = 0.5f + 10 * next();
        Points points;
        for (int i = 0; i < pointCount; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(pointCount - 1), angle = 6.2831853f * turns * t;
            Vector3f point(radius * std::cos(angle) + 0.05f * next(), height * t, radius * std::sin(angle));
            if (strand % 7 == 3 && i % 4 == 1) point = points.back();
            if (strand % 11 == 5 && i % 3 == 2) point = points.back() + Vector3f(1e-6f, 0, 0);
            if (strand % 13 == 0) point = Vector3f(1, 2, 3);
            points.push_back(point);
        }
        strands.push_back(points);
    }
    return TestHair::FromStrands(strands);
}

std::uint64_t HashVertices(const IHair& hair) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const Vector3f& point : hair.ReadVertices())
        for (int axis = 0; axis < 3; ++axis)
            hash = (hash ^ std::bit_cast<std::uint32_t>(point[axis])) * 1099511628211ull;
    return hash;
}

TEST(Noise, GivesTheSameBitsOnAnyNumberOfThreads) {
    struct Case {
        bool worldSpace;
        bool preserveLength;
        float timeOffset;
        float movementSpeed;
        std::uint64_t digest;
    };
    // The digests of the output points, which any change to the arithmetic of the field or of its use changes.
    const Case cases[] = {
        {false, true, 0, 0, 0x51f9c54dfa51e1f8ull},
        {false, false, 0.3f, 0, 0x8c2a40d47d9967fdull},
        {true, true, 2.5f, 4, 0x617c8cbdca67f0c3ull},
        {true, false, -7, 0, 0xcdb63656c48e9983ull},
    };
    const TestHair input = GetVariedStrands();
    const CurveDiagramData rising = [] {
        CurveDiagramData ramp;
        ramp.SetRamp(true);
        return ramp;
    }();
    for (const Case& c : cases) {
        const auto displace = [&] {
            TestHair hair = input;
            Noise noise(hair, c.movementSpeed > 0 ? &rising : nullptr);
            noise.SetParameterValue(Noise::RandomSeed, 7);
            noise.SetParameterValue(Noise::Amount, 0.05f);
            noise.SetParameterValue(Noise::NoiseScale, 30.0f);
            noise.SetParameterValue(Noise::WorldSpace, c.worldSpace);
            noise.SetParameterValue(Noise::PreserveStrandLength, c.preserveLength);
            noise.SetParameterValue(Noise::TimeOffset, c.timeOffset);
            noise.SetParameterValue(Noise::SpaceOffset, Vector3f(0.25f, -3, 11));
            noise.SetParameterValue(Noise::MovementDirection, Vector3f(0.6f, 0, 0.8f));
            noise.SetParameterValue(Noise::MovementSpeed, c.movementSpeed);
            noise.SetHairObjectToWorldTransform({0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, -2});
            noise.time = 1.5;
            noise.Compute(nullptr);
            return HashVertices(hair);
        };
        const std::uint64_t digest = WithThreads(1, displace);
        EXPECT_EQ(digest, c.digest) << c.worldSpace << " " << c.preserveLength << " " << c.timeOffset;
        EXPECT_EQ(WithThreads(8, displace), digest);
    }
}

TEST(Detail, GivesTheSameBitsOnAnyNumberOfThreads) {
    struct Case {
        int version;
        bool sampleByThreshold;
        int smoothingPointCount;
        float smoothing;
        unsigned resultPointCount;
        std::uint64_t digest;
    };
    // The digests of the output points, which any change to the arithmetic of these algorithms changes.
    const Case cases[] = {
        {2, false, 10, 0.4f, 20, 0x34804ce9d96e87eeull}, {2, false, 5, 0.9f, 7, 0xa83a2b3dc75054dfull},
        {2, false, 30, 0.2f, 50, 0x6f522c03d9bf5af3ull}, {2, false, 4, 1.0f, 3, 0xc5046d26b5590c58ull},
        {2, true, 10, 0.4f, 20, 0x18ff60aa0b1ff65bull},  {2, true, 6, 0.7f, 40, 0x62da50d03d849cd9ull},
        {1, false, 10, 0.4f, 20, 0xdc84f67139706c0bull}, {1, false, 10, 0.9f, 60, 0x4088867ba65cd0bfull},
        {1, true, 10, 0.4f, 20, 0xb30c937b7c094877ull},  {1, true, 10, 0.1f, 9, 0xf19f9d84135db5c7ull},
    };
    const TestHair input = GetVariedStrands();
    for (const Case& c : cases) {
        Detailer detailer;
        detailer.version = c.version;
        detailer.sampleByThreshold = c.sampleByThreshold;
        detailer.sampleSize = 0.02f;
        detailer.smoothingPointCount = c.smoothingPointCount;
        detailer.smoothing = c.smoothing;
        const auto detail = [&] { return HashVertices(Detailed(detailer, input, c.resultPointCount)); };
        const std::uint64_t digest = WithThreads(1, detail);
        EXPECT_EQ(digest, c.digest) << c.version << " " << c.sampleByThreshold << " " << c.smoothingPointCount;
        EXPECT_EQ(WithThreads(8, detail), digest);
    }
}

// The walk that samples a strand by its turning adds up angles of a few hundredths of a radian, which their cosine
// alone rounds to about 3e-4, and places a point where they pass the threshold: a strand and its copy at another size
// or a few lengths away must turn alike, and so take the same points, scaled or moved.
TEST(Detail, SamplesAStrandByThresholdAlikeAtEverySizeAndPlace) {
    const StrandPoints strands = GetAllStrands(GetVariedStrands());
    for (const float sampleSize : {0.02f, 0.01f}) {
        Detailer detailer;
        detailer.sampleByThreshold = true;
        detailer.sampleSize = sampleSize;
        const StrandPoints expected = GetAllStrands(Detailed(detailer, TestHair::FromStrands(strands), 12));
        // Scales, then offsets along the first two axes.
        const std::pair<float, float> placings[] = {{0.01f, 0}, {0.37f, 0}, {7.3f, 0}, {100, 0},
                                                    {1, 2},     {1, 5},     {1, -3}};
        for (const auto& [scale, offset] : placings) {
            StrandPoints moved = strands;
            for (Points& points : moved)
                for (Vector3f& point : points) point = point * scale + Vector3f(offset, offset, 0);
            const StrandPoints got = GetAllStrands(Detailed(detailer, TestHair::FromStrands(moved), 12));
            int differing = 0;
            for (int strand = 0; strand < std::ssize(strands); ++strand) {
                const float tolerance = 1e-5f * std::max(GetPolylineLength(strands[strand]), 1.0f);
                for (int i = 0; i < std::ssize(got[strand]); ++i)
                    if (Distance((got[strand][i] - Vector3f(offset, offset, 0)) / scale, expected[strand][i]) >
                        tolerance) {
                        ++differing;
                        break;
                    }
            }
            EXPECT_EQ(differing, 0) << "of " << strands.size() << " at " << scale << " from " << offset << " by "
                                    << sampleSize;
        }
    }
}

// Far from the origin, where a coordinate that all its points share rounds to steps far longer than the strand, a
// straight strand given more or fewer points keeps that coordinate, its course and its length.
TEST(Detail, KeepsAStraightStrandFarFromTheOriginOnItsCourse) {
    for (const float offset : {987654.3f, 123456.7f, -3333333.3f}) {
        for (int axis = 0; axis < 3; ++axis) {
            Points straight;
            for (int point = 0; point <= 3; ++point) {
                const float share = static_cast<float>(point) / 3;
                Vector3f at;
                at[axis] = offset;
                at[(axis + 1) % 3] = 6e-4f * share;
                at[(axis + 2) % 3] = 8e-4f * share;
                straight.push_back(at);
            }
            for (const float smoothing : {0.0f, Detailer::DefaultSmoothingValue}) {
                for (const unsigned count : {2u, 6u, 7u, 11u, 17u}) {
                    Detailer detailer;
                    detailer.smoothing = smoothing;
                    const Points detailed =
                        GetAllStrands(Detailed(detailer, TestHair::FromStrands({straight}), count))[0];
                    EXPECT_NEAR(GetPolylineLength(detailed), 1e-3, 1e-9)
                        << offset << " on axis " << axis << " to " << count << " by " << smoothing;
                    for (const Vector3f& point : detailed) EXPECT_EQ(point[axis], offset);
                }
            }
        }
    }
}

/// A strand of 40 points from the origin, `size` across: straight in a plane of the axes, bent in one, or curved in
/// all three; its first coordinate goes on `axis`.
Points GetStrandAtOrigin(int shape, float size, int axis) {
    Points points;
    for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i) / 39, angle = 1.5707963f * t, turn = 9.424778f * t;
        const Vector3f along = shape == 0   ? Vector3f(0, 0.6f * t, 0.8f * t)
                               : shape == 1 ? Vector3f(0, std::sin(angle), 1 - std::cos(angle))
                                            : Vector3f(0.3f * (1 - std::cos(turn)), 0.3f * std::sin(turn), t);
        Vector3f point;
        for (int k = 0; k < 3; ++k) point[(axis + k) % 3] = size * along[k];
        points.push_back(point);
    }
    return points;
}

// A strand moved away from the origin takes the shape it takes at the origin, moved: each coordinate of its result is
// within one float step of that result moved, which rounds once more, and of 1e-5 of its size, which a strand within a
// few lengths of the origin may round by as it is fitted where it stands.
TEST(Detail, GivesAStrandFarFromTheOriginTheShapeItHasAtTheOrigin) {
    for (const float offset : {10.0f, 1e3f, 987654.3f, -3333333.3f})
        for (int axis = 0; axis < 3; ++axis)
            for (const float size : {1e-3f, 1.0f})
                for (int shape = 0; shape < 3; ++shape)
                    for (int path = 0; path < 3; ++path)
                        for (const float smoothing : {0.0f, 0.4f, 0.9f}) {
                            Vector3f move;
                            move[axis] = offset;
                            Points far = GetStrandAtOrigin(shape, size, axis), near;
                            for (Vector3f& point : far) point += move;
                            for (const Vector3f& point : far) near.push_back(point - move);
                            Detailer detailer;
                            detailer.smoothing = smoothing;
                            detailer.sampleByLength = path == 1;
                            detailer.samplingDistance = size / 12;
                            detailer.sampleByThreshold = path == 2;
                            const Points got = GetAllStrands(Detailed(detailer, TestHair::FromStrands({far}), 17))[0];
                            Points expected = GetAllStrands(Detailed(detailer, TestHair::FromStrands({near}), 17))[0];
                            ASSERT_EQ(got.size(), expected.size());
                            for (int i = 0; i < std::ssize(got); ++i) {
                                expected[i] += move;
                                for (int k = 0; k < 3; ++k) {
                                    const float at = std::abs(expected[i][k]);
                                    const float step = std::nextafter(at, std::numeric_limits<float>::infinity()) - at;
                                    EXPECT_LE(std::abs(got[i][k] - expected[i][k]), step + 1e-5f * size)
                                        << offset << " on axis " << axis << ", size " << size << ", shape " << shape
                                        << ", path " << path << ", smoothing " << smoothing << ", point " << i;
                                }
                            }
                        }
}

TEST(Detail, CountsPointsByGroupLengthAndChannel) {
    TestHair input = TestHair::Uniform(3, 4, 10).WithGroups({1, 1, 2});
    Detailer detailer;
    EXPECT_EQ(Detailed(detailer, input, 0).GetVertexCount(), 6);

    detailer.strandGroupPattern = "1";
    detailer.sampleByLength = true;
    detailer.samplingDistance = 1.5f;
    detailer.pointCountChannel = {StrandChannelType::PerStrand,
                                  input.AddChannel(IHair::PerStrand, L"Fine", {-2, 0, 9})};
    const TestHair output = Detailed(detailer, input, 10);
    EXPECT_THAT(GetAllStrands(output), ElementsAre(testing::SizeIs(12), testing::SizeIs(2), testing::SizeIs(4)));
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(-2, 0, 9));
}

TEST(Detail, ResamplesPerVertexValuesStrandByStrand) {
    TestHair input = TestHair::OnMesh(TestMesh::Plane(), 2, 2).WithWidths({1, 2, 3, 4});
    const int uvs = input.AddTextureChannel(IHair::PerVertex, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    input.AddChannel(IHair::PerVertex, L"Heat", {5, 6, 7, 8});
    const float twists[] = {0.5f, 1, 0, 2};
    input.SetStrandRotationsImpl(0, 4, twists, IHair::PerVertex);

    const TestHair output = Detailed({}, input, 3);
    EXPECT_THAT(ToVector(output.ReadWidths()), ElementsAre(1, 1, 2, 3, 3, 4));
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerVertex, 0)), ElementsAre(5, 5, 6, 7, 7, 8));
    EXPECT_THAT(ToVector(output.ReadStrandRotations()), ElementsAre(0.5f, 0, 1, 0, 0, 2));
    EXPECT_EQ(output.ReadTextureCoordinates(uvs)[3].x(), 3);
    EXPECT_EQ(output.GetStrandIds(), input.GetStrandIds());
    EXPECT_THAT(GetAllStrands(output)[1].back(), IsNear(GetAllStrands(input)[1].back()));
}

}  // namespace
}  // namespace Quorvel::Plumara
