#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Plumara/Private/Strands/CurveManipulator.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Points = std::vector<Vector3f>;
using Mode = GuideGeometryOptimizerMode;

const Points Straight{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
const std::vector<float> Weights{0, 0.5f, 1, 0.5f};

float GetLength(const Points& points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i], points[i - 1]);
    return length;
}

void ExpectUnitSegments(const Points& points) {
    EXPECT_EQ(points[0], Vector3f());
    for (size_t i = 1; i < points.size(); ++i) EXPECT_NEAR(Distance(points[i], points[i - 1]), 1, 1e-5);
}

TEST(CurveManipulator, FitsAlongTheMovedCourseAndRunsOnPastItsEnd) {
    const Points corner{{0, 0, 0}, {0, 0, 0.5}, {0, 0, 2}, {0.5, 0, 2}, {1, 0, 2}};
    for (const auto fit : {&CurveManipulator::FitWithPreservedLengths2, &CurveManipulator::PreserveLengthsForward,
                           &CurveManipulator::FitWithPreservedLengths3}) {
        Points points = corner;
        (CurveManipulator(points).*fit)(Straight);
        EXPECT_LT(GetLargestDistance(points, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}}), 1e-5);

        points = {{0, 0, 0}, {1, 0, 1}, {-1, 1, 2}, {2, 2, 1}, {0, 0, 5}};
        (CurveManipulator(points).*fit)(Straight);
        ExpectUnitSegments(points);
    }
}

TEST(CurveManipulator, StepsOverSegmentsWithoutLength) {
    const Points stuttering{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    Points points = stuttering;
    CurveManipulator(points).Resample();
    EXPECT_LT(GetLargestDistance(points, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}}), 1e-6);

    points = stuttering;
    CurveManipulator(points).PreserveTotalLength(Straight, true);
    ExpectUnitSegments(points);

    for (const bool forward : {false, true}) {
        points = stuttering;
        GuideGeometryOptimizer::PreserveLengths(Straight, points, forward);
        ExpectUnitSegments(points);
    }

    points.assign(5, {1, 1, 1});
    CurveManipulator(points).PreserveTotalLength(Straight, true);
    CurveManipulator(points).Resample();
    EXPECT_EQ(points, Points(5, {1, 1, 1}));
    EXPECT_THROW(CurveManipulator(points).PreserveTotalLength({}, true), std::logic_error);
}

/// The points with a copy of each point named inserted after it; an index named twice is copied twice.
Points WithRepeats(const Points& points, std::vector<int> repeated) {
    Points result;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        result.push_back(points[i]);
        for (const int copied : repeated)
            if (copied == i) result.push_back(points[i]);
    }
    return result;
}

// A repeated point has no length, so restoring lengths along a strand that has one must lay it as the strand without
// it, the copies on the point that they copy, whether the strand runs on past its tip or is cut short.
TEST(CurveManipulator, LaysAStrandWithARepeatedPointAsTheStrandWithoutIt) {
    const Points before{{0, 0, 0}, {0, 0, 1}, {0.5f, 0, 1.8f}, {1.4f, 0, 2.1f}, {2.2f, 0.3f, 2.3f}};
    // Each point's weight, the root's too, so that a copy takes the weight of the point that it copies.
    const std::vector<float> weights{0, 0.2f, 0.6f, 1, 0.8f};
    const std::pair<const char*, std::vector<int>> repeats[] = {{"at the root", {0}},
                                                                {"in the middle", {2}},
                                                                {"at the tip", {4}},
                                                                {"at the tip thrice", {4, 4}},
                                                                {"everywhere", {0, 1, 2, 3, 4}}};
    using Lay = std::function<void(const CurveManipulator&, const Points&, Span<const float>)>;
    const std::pair<const char*, Lay> lays[] = {
        {"total length", [](auto& curve, auto& from, auto) { curve.PreserveTotalLength(from, true); }},
        {"total length, tip as laid", [](auto& curve, auto& from, auto) { curve.PreserveTotalLength(from, false); }},
        {"along the moved course", [](auto& curve, auto& from, auto) { curve.FitWithPreservedLengths2(from); }},
        {"forward along it", [](auto& curve, auto& from, auto) { curve.PreserveLengthsForward(from); }},
        {"within reach", [](auto& curve, auto& from, auto) { curve.FitWithPreservedLengths3(from); }},
        {"each segment", [](auto& curve, auto& from, auto) { curve.FitWithPreservedLengths(from); }},
        {"from the heaviest",
         [](auto& curve, auto& from, auto weights) { curve.PreserveLengths(from, weights, Mode::FitBidirectional); }}};
    // Pulled sideways and out, so that the strand runs on past its tip; pulled back, so that it is cut short.
    for (const Vector3f& offset : {Vector3f(0.3f, 0.9f, 0.8f), Vector3f(-0.6f, 0.2f, -0.9f)}) {
        const auto lay = [&](const Lay& apply, const std::vector<int>& repeated) {
            const Points from = WithRepeats(before, repeated);
            std::vector<float> pointWeights;
            for (int i = 0; i < static_cast<int>(before.size()); ++i)
                pointWeights.insert(pointWeights.end(), 1 + std::ranges::count(repeated, i), weights[i]);
            Points points = from;
            for (std::size_t i = 0; i < points.size(); ++i) points[i] += pointWeights[i] * offset;
            apply(CurveManipulator(points), from, Span<const float>(pointWeights).subspan(1));
            return points;
        };
        for (const auto& [name, apply] : lays) {
            const Points alone = lay(apply, {});
            for (const auto& [where, repeated] : repeats) {
                const Points points = lay(apply, repeated);
                EXPECT_LT(GetLargestDistance(points, WithRepeats(alone, repeated)), 1e-6)
                    << name << ", repeated " << where << ", pulled by " << offset.z();
                if (name == lays[0].first) {
                    EXPECT_NEAR(GetLength(points), GetLength(before), 1e-5) << where << ", pulled by " << offset.z();
                }
            }
        }
    }
}

// Far from the origin, where a coordinate that all the points share rounds coarsely, a strand bent in the other two is
// laid along its course, to its length or evenly, as it is at the origin moved there: the shared coordinate stays.
TEST(CurveManipulator, LaysAStrandFarFromTheOriginAsAtTheOrigin) {
    const Points before{{0, 0, 0}, {0, 0, 1e-2f}, {0, 0, 3e-2f}, {0, 0, 3.5e-2f}, {0, 0, 6e-2f}};
    const Points bent{{0, 0, 0}, {0, 2e-3f, 1e-2f}, {0, 4e-3f, 2.6e-2f}, {0, 7e-3f, 3.5e-2f}, {0, 1e-2f, 5e-2f}};
    const auto lay = [&](const Vector3f& offset, bool resample) {
        Points from = before, points = bent;
        for (Vector3f& point : from) point += offset;
        for (Vector3f& point : points) point += offset;
        resample ? CurveManipulator(points).Resample() : CurveManipulator(points).PreserveTotalLength(from, true);
        for (Vector3f& point : points) point -= offset;
        return points;
    };
    for (const bool resample : {false, true}) {
        const Points atOrigin = lay({}, resample);
        for (const Vector3f& offset :
             {Vector3f(987654.3f, 0, 0), Vector3f(123456.7f, 0, 0), Vector3f(3333333.3f, 0, 0)})
            EXPECT_LT(GetLargestDistance(lay(offset, resample), atOrigin), 1e-6) << offset.x() << " " << resample;
    }
}

// A loop in a plane of the axes far out whose ends lie some two thirds of that plane's rounding apart closes on a chord
// of its own, and is smoothed onto it at any scale and whether its ends share the plane's distance exactly or but for
// a float step or two, as they may at one scale and not at another.
TEST(CurveManipulator, SmoothsALoopAtAnyScaleWhereItsEndsNearlyShareACoordinate) {
    const Vector3f start(34.758f, 0.3f, 0.2f);
    const Points loop{start, start + Vector3f(0, 0.2f, 0.1f), start + Vector3f(0, 0.3f, 0.3f),
                      start + Vector3f(0, 0.1f, 0.2f), start + Vector3f(0, 2.25e-5f, 0)};
    const auto smooth = [&](int steps, float scale) {
        Points points = loop;
        for (int step = 0; step < steps; ++step) points.back()[0] = std::nextafter(points.back()[0], 100.0f);
        for (Vector3f& point : points) point *= scale;
        CurveManipulator(points).Smoothen(1, Mode::SmoothNearChords, 0.1f * scale, {}, 4);
        for (Vector3f& point : points) point /= scale;
        return points;
    };
    const Points shared = smooth(0, 1);
    EXPECT_LT(GetLargestDistance(shared, Points(loop.size(), start)), 1e-4);
    for (const int steps : {0, 1, 2})
        for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f})
            EXPECT_LT(GetLargestDistance(smooth(steps, scale), shared), 1e-4)
                << steps << " float steps across, scale " << scale;
}

TEST(CurveManipulator, SmoothsThePointsThatTheModeChooses) {
    const std::tuple<Mode, float, float> cases[] = {{Mode::SmoothWeightedPoints, 4, 1},
                                                    {Mode::SmoothUnweightedPoints, 4, 0},
                                                    {Mode::SmoothUnweightedPoints, 1, 0.5f},
                                                    {Mode::SmoothNearChords, 0.3f, 1},
                                                    {Mode::SmoothAdaptiveWindow, 4, 0}};
    for (const auto& [mode, distance, expected] : cases) {
        Points points{{0, 0, 0}, {1, 0, 1}, {0, 0, 2}};
        CurveManipulator(points).Smoothen(1, mode, distance, {0.0f, 0.0f}, 2);
        EXPECT_THAT(points[1], IsNear(Vector3f(expected, 0, 1)));
    }
}

// Far from the origin, a strand bent in the other two coordinates is smoothed as it is at the origin: the coordinate
// that all its points share stays.
TEST(CurveManipulator, SmoothsAStrandFarFromTheOriginAsAtTheOrigin) {
    Points bent;
    for (int point = 0; point <= 16; ++point) {
        const float share = static_cast<float>(point) / 16;
        bent.emplace_back(0, 6e-3f * share + (point % 3 == 1 ? 4e-4f : 0), 8e-3f * share);
    }
    const auto smooth = [&](float offset, Mode mode, int window) {
        Points points = bent;
        for (Vector3f& point : points) point.x() = offset;
        CurveManipulator(points).Smoothen(1, mode, 4e-3f, {}, window);
        return points;
    };
    for (const Mode mode : {Mode::SmoothUnweightedPoints, Mode::SmoothNearChords, Mode::SmoothAdaptiveWindow}) {
        for (const int window : {2, 3, 5}) {
            const Points atOrigin = smooth(0, mode, window);
            for (const float offset : {987654.3f, 123456.7f, -3333333.3f}) {
                Points far = smooth(offset, mode, window);
                for (Vector3f& point : far) {
                    EXPECT_EQ(point.x(), offset) << static_cast<int>(mode) << " " << window;
                    point.x() = 0;
                }
                EXPECT_LT(GetLargestDistance(far, atOrigin), 1e-7) << offset << " " << static_cast<int>(mode);
            }
        }
    }
}

// A strand of short segments and its copy at another size are fitted, smoothed and laid alike: the ways that a strand
// keeps its lengths or is smoothed measure nothing in the scene's units. The moved course has a step of a
// hundred-thousandth of a unit.
TEST(GuideGeometryOptimizer, KeepsLengthsAndSmoothsAStrandAlikeAtAnySize) {
    const auto strand = [](float scale) {
        Points points;
        for (int point = 0; point < 9; ++point)
            points.push_back(Vector3f(0.004f * std::sin(static_cast<float>(point)), 0.0015f * static_cast<float>(point),
                                      0.01f * static_cast<float>(point)) *
                             scale);
        return points;
    };
    const auto moved = [](Points points, float scale) {
        for (int point = 1; point < std::ssize(points); ++point)
            points[point] += Vector3f(0.003f, -0.002f, 0.001f) * (scale * static_cast<float>(point * point) / 16);
        points[5] = points[4] + Vector3f(1e-5f, 0, 0) * scale;
        points[8] = points[7] + Vector3f(0, 8e-6f, 0) * scale;
        return points;
    };
    const std::vector<float> weights{0.2f, 0.5f, 1, 1, 1, 0.5f, 0.25f, 0};
    const std::pair<const char*, std::function<void(Span<const Vector3f>, Span<Vector3f>, float)>> ways[] = {
        {"keeps lengths forward",
         [](auto before, auto points, float) { GuideGeometryOptimizer::PreserveLengths(before, points, true); }},
        {"keeps lengths",
         [](auto before, auto points, float) { GuideGeometryOptimizer::PreserveLengths(before, points, false); }},
        {"keeps the length",
         [](auto before, auto points, float) { GuideGeometryOptimizer::PreserveTotalLength(before, points, true); }},
        {"smooths", [&](auto, auto points,
                        float scale) { GuideGeometryOptimizer::Smooth(points, weights, 0.002f * scale, true, 6); }},
    };
    for (const auto& [name, apply] : ways) {
        const Points before = strand(1);
        Points atOwnSize = moved(before, 1);
        apply(before, atOwnSize, 1);
        for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
            const Points scaledBefore = strand(scale);
            Points points = moved(scaledBefore, scale);
            apply(scaledBefore, points, scale);
            for (Vector3f& point : points) point /= scale;
            EXPECT_LE(GetLargestDistance(points, atOwnSize), 1e-6f) << name << " at scale " << scale;
        }
    }
}

TEST(GuideGeometryOptimizer, MovesKeepWhatTheOptionsAskFor) {
    const auto moved = [](GuideGeometryOptimizer::Options options) {
        Points points = Straight;
        GuideGeometryOptimizer::Move(points, Weights, {1, 0, 0}, 2, options, 3);
        return points;
    };
    EXPECT_THAT(moved({})[3], IsNear(Vector3f(2, 0, 3)));
    EXPECT_LT(moved({.optimize = true})[3].x(), 2);
    EXPECT_NEAR(GetLength(moved({.preserveLength = true, .totalLengthOnly = true})), 4, 1e-5);

    const Points forward = moved({.preserveLength = true}), led = moved({.optimize = true, .preserveLength = true});
    ExpectUnitSegments(forward);
    ExpectUnitSegments(led);
    EXPECT_GT(led[3].x(), forward[3].x());

    Points turned = Straight;
    GuideGeometryOptimizer::LegacyMoveBrush(turned, Weights, {1, 0, 0}, true, 1);
    ExpectUnitSegments(turned);
    EXPECT_THAT(turned[3] - turned[2], IsNear(Vector3f(1, 0, 1).normalized()));
}

}  // namespace
}  // namespace Quorvel::Plumara
