/*
 * Tests profile curves, evaluated at a position or sampled into a polyline, and the lookup and
 * resampling of evenly spread values. Expected numbers mostly follow from the interpolation
 * formulas by hand, and the sampled curve is also held against the evaluated one. Strands placed
 * far from the origin are compared with the same strand resampled at the origin. Failed checks are
 * counted where an argument is degenerate, and exceptions are expected where a range or a size is
 * wrong.
 */
#include <gmock/gmock.h>

#include <tuple>

#include "Geometry/Native/Interpolation.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/FarStrands.h"

namespace Quorvel::Geometry {
namespace {

using enum Interpolation;
using testing::ElementsAre;

TEST(ProfileCurve, EvaluatesEachKindOfSegment) {
    // All cases run from (0, 0) to (1, 1). Smooth gives 3 * 0.0625 - 2 * 0.015625 = 0.15625 at
    // 0.25, and Cubic adds 0.046875 to that, as end slopes of 0.5 do. Step keeps the first value
    // up to and including the end, and changes only past it. Outside the curve the nearest end's
    // value holds.
    const struct {
        Interpolation interpolation;
        float x, expected;
    } cases[] = {{Linear, 0.25f, 0.25f},
                 {Linear, -1, 0},
                 {Step, 0.9f, 0},
                 {Step, 1, 0},
                 {Step, 1.1f, 1},
                 {Smooth, 0.25f, 0.15625f},
                 {Cubic, 0.25f, 0.203125f},
                 {Cubic, 1, 1},
                 {Interpolation{7}, 0.5f, 0}};
    for (const auto& [interpolation, x, expected] : cases)
        EXPECT_FLOAT_EQ(EvaluateAsProfileCurve({{0, 0, 0, interpolation}, {1, 1}}, x), expected)
            << int(interpolation) << " at " << x;
}

TEST(ProfileCurve, CopesWithDegenerateCurvesAndArguments) {
    const Testing::AssertionCounter assertions;
    EXPECT_EQ(EvaluateAsProfileCurve({}, 0.5f), 0);
    EXPECT_EQ(EvaluateAsProfileCurve({{0.2f, 3}}, 0.5f), 3);
    // Of two points at the same position, the first gives the value there.
    EXPECT_EQ(EvaluateAsProfileCurve({{0.5f, 3}, {0.5f, 4}}, 0.5f), 3);
    EXPECT_EQ(EvaluateAsProfileCurve({{0, 3, 0, Linear}, {1000, 4}}, 1000), 4);
    // The count is read before the NaN is tried, as that call is the one that fails a check: no
    // point is found for it, and the result is 0.
    EXPECT_EQ(assertions.Count(), 0);
    EXPECT_EQ(EvaluateAsProfileCurve({{0, 3}, {1, 4}}, NAN), 0);
    EXPECT_EQ(assertions.LastExpression(), "index < points.size()");
}

TEST(ProfileCurve, ShortensTangentsThatReachPastTheSegment) {
    // The first tangent, (4, 4), becomes (1, 1).
    EXPECT_EQ(ClampedCubic({-7, -8}, {0, 0}, {1, 0}, {2, 0}, 0.5f), Vector2f(0.5f, 0.125f));

    const Testing::AssertionCounter assertions;
    // The first tangent is (0, 10) / 2 = (0, 5), which has no extent in x to be shortened by. It
    // is dropped with a failed check, so y stays 0, and x is 0.5 - 0.125 = 0.375.
    EXPECT_EQ(ClampedCubic({1, -10}, {0, 0}, {1, 0}, {2, 0}, 0.5f), Vector2f(0.375f, 0));
    EXPECT_EQ(assertions.Count(), 1);
}

TEST(ProfileCurve, SamplesIntoAPolyline) {
    std::vector<float> x{9}, y{9};
    // Without points the outputs are left as they were, so the 9 stays.
    SampleAsProfileCurve({}, {}, {}, x, y);
    EXPECT_THAT(x, ElementsAre(9));
    // A single point becomes a level line from 0 to 1.
    SampleAsProfileCurve({0.5f}, {3}, {}, x, y);
    EXPECT_THAT(x, ElementsAre(0, 1));
    EXPECT_THAT(y, ElementsAre(3, 3));
    // The step adds a corner at (1, 5) before it rises to (1, 6). The cubic segment has no width,
    // so it adds just its end, (1, 7).
    SampleAsProfileCurve({0, 1, 1, 2}, {5, 6, 7, 8}, {Step, Cubic, Linear}, x, y);
    EXPECT_THAT(x, ElementsAre(0, 1, 1, 1, 2));
    EXPECT_THAT(y, ElementsAre(5, 5, 6, 7, 8));

    SampleAsProfileCurve({0, 1, 2}, {0, 1, 0}, {Smooth, Cubic}, x, y);
    ASSERT_EQ(x.size(), 42);
    // Each sample must lie on the curve that the evaluation gives, so the two ways cannot drift
    // apart.
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i], EvaluateAsProfileCurve({{0, 0, 0, Smooth}, {1, 1}, {2, 0}}, x[i]), 1e-5f);
    EXPECT_THROW(SampleAsProfileCurve({0, 1}, {0}, {Step}, x, y), std::out_of_range);
}

TEST(Interpolation, LooksUpEvenlySpreadValues) {
    // Three values make two spans: 0.75 * 2 = 1.5 is halfway from 2 to 6. So close to 1 as in the
    // next case, the last value is given exactly, where interpolating would give about 5.99996.
    EXPECT_EQ(GetLinearlyInterpolatedValue<float>({0, 2, 6}, 0.75f), 4);
    EXPECT_EQ(GetLinearlyInterpolatedValue<float>({0, 2, 6}, 0.999995f), 6);
    EXPECT_EQ(GetLinearlyInterpolatedValue<Xform3f>({Xform3f::Zero(), Xform3f::Filled(4)}, 0.25f), Xform3f::Filled(1));
    EXPECT_THROW(GetLinearlyInterpolatedValue<float>({0, 2}, -0.1f), std::invalid_argument);
    EXPECT_THROW(GetLinearlyInterpolatedValue<float>({0, 2}, NAN), std::invalid_argument);
}

TEST(Interpolation, ReinterpolatesByPointIndex) {
    const std::vector<Vector3f> source{{0, 0, 0}, {1, 0, 0}, {1, 8, 0}};
    std::vector<Vector3f> result(3);
    Reinterpolate(source, result, 0, 1);
    EXPECT_EQ(result, source);
    // Shares count by index, not by length: 0.25 to 0.75 over two segments gives the indices 0.5,
    // 1 and 1.5, although the second segment is eight times as long as the first.
    Reinterpolate(source, result, 0.25f, 0.75f);
    EXPECT_THAT(result, ElementsAre(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 4, 0)));
    EXPECT_THROW(Reinterpolate(source, result, -0.2f, 0.5f), std::out_of_range);

    // For some of these counts the steps add up to a little more than 1.
    for (int count = 2; count < 40; ++count) {
        result.resize(count);
        // Run backwards, the first point must be the source's last to the bit, while the other end
        // may be off by rounding.
        Reinterpolate(source, result, 1, 0);
        EXPECT_EQ(result.front(), source.back());
        EXPECT_LT(result.back().length(), 1e-5f);
    }
}

// Far from the origin, where a float step of the coordinates is a fair share of a segment, a strand in a plane keeps
// to it to the bit as it is sampled again by index, whole, in part or backwards, as at the origin.
TEST(Interpolation, ReinterpolatesAStrandFarFromTheOriginAsAtTheOrigin) {
    const std::vector<Vector3f> bent = Testing::GetStrandBentInAPlane();
    for (const auto& [from, to, count] : {std::tuple(0.0f, 1.0f, 11), std::tuple(0.0f, 1.0f, 30),
                                          std::tuple(0.2f, 0.9f, 17), std::tuple(1.0f, 0.0f, 23)}) {
        // One result at the origin serves as the measure for all placings of the same span and
        // count. The last span runs backwards, and 0.2 to 0.9 takes in neither end.
        std::vector<Vector3f> atOrigin(count);
        Reinterpolate(bent, atOrigin, from, to);
        for (const auto& [distance, scale] : Testing::FarPlacings) {
            SCOPED_TRACE(testing::Message()
                         << from << " to " << to << " in " << count << " at " << distance << " by " << scale);
            const Vector3d offset = Testing::GetFarOffset(distance);
            std::vector<Vector3f> far(count);
            Reinterpolate(Testing::Place(bent, offset, scale), far, from, to);
            Testing::ExpectAsAtTheOrigin(far, atOrigin, offset, scale);
        }
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
