/*
 * Exercises cubic and lower or higher degree rational curves by comparing them with an independent
 * answer: a closed formula, a difference quotient, or a second route through the same class. Two
 * builders supply the curves, an exact circular arc whose geometry is known and a wavy one with
 * awkward knots. Control points are homogeneous, so x, y and z are stored already multiplied by
 * the weight. The later tests pin what happens with mismatched knots, impossible fits and search
 * arguments that could keep a loop running.
 */
#include <gmock/gmock.h>

#include "Geometry/Native/Nurbs/NurbsCurve.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel::Geometry {
namespace {

using Curve = NurbsCurve<3, float>;
using testing::ElementsAre;
using testing::FloatNear;

/// The quarter of the unit circle from the X to the Y axis.
Curve MakeArc() {
    // The cosine of 45 degrees makes the quadratic an exact circle. The middle point is (1, 1, 0)
    // multiplied by it; at u = 0.5 x is (0.25 + 0.354) / (0.5 + 0.354) = 0.707, and y is the same.
    const float weight = std::sqrt(0.5f);
    Curve arc;
    arc.reset({{1, 0, 0, 1}, {weight, weight, 0, weight}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}, 2);
    return arc;
}

/// A rational curve with uneven knots, one of them double where the degree allows.
Curve MakeWave(int degree) {
    // Knots must number points + degree + 1. Here that is 2 * degree + 7 for degree + 6 points, so
    // degree 3 has 13 knots and 9 points.
    std::vector<float> knots(degree + 1, 0);
    knots.insert(knots.end(), {0.2f, 0.3f, degree > 1 ? 0.3f : 0.5f, 0.7f, 0.85f});
    knots.insert(knots.end(), degree + 1, 1);
    std::vector<Vector4f> points;
    // The factor scales all four components, so the weights alternate between 1 and 1.5 without
    // moving the projected control points.
    for (int i = 0; i < degree + 6; ++i)
        points.push_back(Vector4f(i, std::sin(i * 2.0f), i % 3, 1) * (1 + i % 2 * 0.5f));
    Curve wave;
    wave.reset(points, knots, degree);
    return wave;
}

TEST(NurbsCurve, FitRecoversACubicFromItsSamples) {
    const auto cubic = [](float u) { return Vector3f(1 + u, 4 * u * u * u - u, 2 * u * u); };
    std::vector<Vector3f> points;
    std::vector<float> parameters;
    for (int i = 0; i < 12; ++i) points.push_back(cubic(parameters.emplace_back(i / 11.0f)));

    Curve curve;
    // A single cubic lies in the spline space whatever the interior knots are, so the fit can be
    // exact and the knot check below stands apart from the shape check. Six points of degree 3
    // need ten knots, of which two are interior.
    ASSERT_TRUE(curve.leastSquares(points, 3, 6, parameters));
    EXPECT_THAT(curve.GetKnots(),
                ElementsAre(0, 0, 0, 0, FloatNear(4 / 11.0f, 1e-6f), FloatNear(6 / 11.0f, 1e-6f), 1, 1, 1, 1));
    for (float u = 0; u < 1; u += 0.07f) EXPECT_LT(Distance(curve.pointAt(u), cubic(u)), 1e-4f) << u;
    // The ends are compared without a tolerance: the fit has to interpolate the first and last
    // samples, not just approach them.
    EXPECT_EQ(curve.pointAt(0), points.front());
    EXPECT_EQ(curve.pointAt(1), points.back());
}

TEST(NurbsCurve, TakesParametersFromChordLengths) {
    std::vector<float> parameters;
    // The chords are 1 and 3 long, so the total is 4 and the middle parameter 1 / 4.
    EXPECT_EQ((chordLengthParam<3, float>({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, parameters)), 4);
    EXPECT_THAT(parameters, ElementsAre(0, 0.25f, 1));
    // Coincident points have no length to divide by; the parameters are then spread evenly instead
    // of becoming NaN.
    EXPECT_EQ((chordLengthParam<3, float>(std::vector<Vector3f>(3), parameters)), 0);
    EXPECT_THAT(parameters, ElementsAre(0, 0.5f, 1));
}

TEST(NurbsCurve, RefusesFitsThatCannotSucceed) {
    const Testing::AssertionCounter assertions;
    const std::vector<Vector3f> points(6, Vector3f(1, 2, 3));
    Curve curve;
    // Coincident samples away from the origin can be fitted, while the same number at the origin,
    // more control points than samples, or NaN are refused. Those refusals are ordinary results,
    // so no assertion may fire for them.
    EXPECT_TRUE(curve.leastSquares(points, 3, 4));
    EXPECT_FALSE(curve.leastSquares(std::vector<Vector3f>(6), 3, 4));
    EXPECT_FALSE(curve.leastSquares(points, 3, 7));
    EXPECT_FALSE(curve.leastSquares(std::vector<Vector3f>(6, Vector3f::Filled(NAN)), 3, 5));
    EXPECT_EQ(assertions.Count(), 0);

    // From here on the caller has broken a precondition, which does raise an assertion as well as
    // returning false.
    EXPECT_FALSE(curve.leastSquares(Span(points).first(2), 3, 4));
    EXPECT_EQ(assertions.LastExpression(), "Q.size() > 2");
    EXPECT_FALSE(curve.leastSquares(points, 3, 4, {0, 1}));
    EXPECT_EQ(assertions.LastExpression(), "ub.size() == Q.size()");
    // A cubic needs at least four control points.
    EXPECT_FALSE(curve.leastSquares(points, 3, 3));
}

TEST(NurbsCurve, EvaluatesManyParametersAsOneAtATime) {
    // Knots, ends, parameters outside and a count that leaves some over after groups of four.
    const std::vector<float> parameters{0, 0.1f, 0.3f, 0.31f, -0.5f, 1, 0.7f, 1.5f, 0.999f, 0.2f, 0.55f};
    for (const int degree : {2, 3}) {
        const Curve wave = MakeWave(degree);
        std::vector<Vector4f> points(parameters.size());
        // The batch and the single evaluation are compared for exact equality, so a change in the
        // rounding of one shows up here unless the other changes too.
        wave.hpointsAt(parameters, points);
        for (std::size_t i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(points[i], wave(parameters[i])) << degree << " " << parameters[i];
    }
}

TEST(NurbsCurve, DerivativesMatchDifferences) {
    constexpr float Step = 1e-3f;
    const Curve wave = MakeWave(3);
    std::vector<Vector3f> here, before, after;
    // These parameters lie well inside knot spans. A step across a knot would mix two pieces whose
    // higher derivatives differ, and the quotient would mean nothing.
    for (const float u : {0.1f, 0.5f, 0.8f}) {
        wave.deriveAt(u, 4, here);
        wave.deriveAt(u - Step, 4, before);
        wave.deriveAt(u + Step, 4, after);
        EXPECT_EQ(here[0], wave.pointAt(u));
        // Order k is checked against the central difference of order k - 1, so an error in one
        // order surfaces in its own check or the next one.
        for (int order = 1; order <= 4; ++order)
            EXPECT_LT(Distance(here[order], (after[order - 1] - before[order - 1]) / (2 * Step)),
                      0.005f * here[order].length())
                << order << " at " << u;
    }
    std::vector<Vector4f> weighted;
    // In homogeneous form the curve is a plain cubic, whose fourth derivative vanishes; the
    // projected curve above is a quotient and has a fourth derivative of its own.
    wave.deriveAtH(0.5f, 4, weighted);
    EXPECT_EQ(weighted.at(4), Vector4f::Zero());
}

TEST(NurbsCurve, ElevatingTheDegreeKeepsTheShape) {
    for (int degree = 1; degree <= 6; ++degree) {
        for (const int raise : {0, 1, 2, 3}) {
            const Curve wave = MakeWave(degree);
            Curve raised = wave;
            raised.degreeElevate(raise);
            EXPECT_EQ(raised.GetDegree(), degree + raise);
            // Raising by one adds one control point per knot span. The double knot at 0.3 leaves
            // five spans, while degree 1 has five distinct interior knots and six spans. Degree 3
            // raised by 2 goes from 9 points to 19.
            EXPECT_EQ(raised.GetControlPoints().size(), wave.GetControlPoints().size() + raise * (degree > 1 ? 5 : 6));
            ASSERT_EQ(raised.GetKnots().size(), raised.GetControlPoints().size() + degree + raise + 1);
            float deviation = 0;
            for (float u = 0; u < 1; u += 0.03f) deviation += Distance(raised.pointAt(u), wave.pointAt(u));
            EXPECT_LT(deviation, 0.01f) << degree << " + " << raise;
        }
    }
}

TEST(NurbsCurve, KeepsItsKnotsUnlessTheNewOnesFit) {
    Curve arc = MakeArc();
    // Four knots cannot serve three points of degree 2, which need six, so the call leaves the old
    // knots in place.
    arc.modKnot({0, 0, 2, 2});
    EXPECT_EQ(arc.maxKnot(), 1);
    arc.modKnot({0, 0, 0, 2, 2, 2});
    // The domain is now 0 to 2, so its middle is at 1.
    EXPECT_EQ(arc.pointAt(1), MakeArc().pointAt(0.5f));
    // Evaluation has to notice the two-knot curve itself and throw, whereas a default-constructed
    // curve quietly yields zero.
    arc.reset({{}, {}, {}}, {0, 1}, 2);
    EXPECT_THROW(arc(0.5f), std::out_of_range);
    EXPECT_EQ(Curve().pointAt(0.5f), Vector3f::Zero());
}

TEST(NurbsCurve, SearchesFindNearestPointsAndExtremes) {
    const Curve arc = MakeArc();
    float guess = 0;
    // With 0 as the sixth argument the result is that of the starting guess: from (1, 0, 0) to (3,
    // 4, 0) it is 4 + 16 = 20.
    EXPECT_EQ(arc.minDist2({3, 4, 0}, guess, 1e-5f, -1, 9, 0, -1, -1), 20);
    EXPECT_EQ(guess, 0);
    // The query is 5 from the centre, so the nearest point is 4 away, in the direction (0.6, 0.8).
    EXPECT_NEAR(arc.minDist2({3, 4, 0}, guess, 1e-5f, -1, 9, 20, -1, -1), 16, 1e-3f);
    EXPECT_LT(Distance(arc.pointAt(guess), {0.6f, 0.8f, 0}), 0.01f);
    EXPECT_NEAR(arc.minDistX(0.8f, guess, 1e-7f, -1, 9, 20, -1, -1).y(), 0.6f, 0.01f);
    EXPECT_NEAR(arc.minDistY(0.8f, guess, 1e-7f, -1, 9, 20, -1, -1).x(), 0.6f, 0.01f);

    Curve arch;
    arch.reset({{0, 0, 0, 1}, {1, 0, 2, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 2);
    // Height peaks at u = 0.5 with 2 * 0.25 * 2 = 1. Along x the curve is 2u, so a minimum
    // searched from 0.5 upwards is 1 at that limit.
    EXPECT_NEAR(arch.extremum(0, CoordinateType::Z, 1e-4f, 8, 20, -1, -1), 1, 0.02f);
    EXPECT_EQ(arch.extremum(1, CoordinateType::X, 1e-4f, 8, 20, 0.5f, -1), 1);
}

TEST(NurbsCurve, SearchesEndOnHostileArguments) {
    const Curve wave = MakeWave(3);
    EXPECT_TRUE(wave(NAN).HasNaNElements());
    // What matters most is that these calls return at all; a regression may show as a hang rather
    // than a failed expectation.
    for (const int sep : {0, -3, 1 << 30}) {
        float guess = 0.5f;
        EXPECT_GT(wave.minDist2({0, 9, 0}, guess, 0, 1e-3f, sep, 1000, -1, -1), 0);
        EXPECT_GT(wave.extremum(0, CoordinateType::X, 1e-9f, sep, 1000, 0.5f, 0.501f), 0);
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
