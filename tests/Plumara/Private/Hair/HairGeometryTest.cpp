// Coordinate spaces, bounds, frames along strands, and what a hair reads from the mesh at its roots.

#include <gmock/gmock.h>

#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::Pi;
using testing::ElementsAre;

constexpr Vector3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

float LargestDistance(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
    float largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, Distance(a[i], b.at(i)));
    return largest;
}

TEST(CoordinateSpaceTest, EveryWayToPointsAgreesInBothSpaces) {
    const TestHair source = TestHair::OnMesh(TestMesh::Sphere(5), 2000, 3);
    for (const bool hasTopology : {true, false}) {
        TestHair hair = source;
        hair.SetUsesStrandTopology(hasTopology);
        hair.SetGlobalStrandPointCount(3);
        const std::vector<Vector3f> inStrand = ToVector(hair.ReadVertices()), inObject = GetAllVertices(hair);
        EXPECT_EQ(hair.GetStrandPoints(1999, IHair::Object).back(), inObject.back());
        EXPECT_NEAR(inObject.back().length(), 6, 0.2);

        hair.SetCoordinateSpace(IHair::Object);
        EXPECT_TRUE(ToVector(hair.ReadVertices()) == inObject);
        EXPECT_LT(LargestDistance(GetAllVertices(hair, IHair::Strand), inStrand), 1e-5);
        hair.SetVertices(0, hair.GetVertexCount(), inStrand.data(), IHair::Strand);
        EXPECT_TRUE(ToVector(hair.ReadVertices()) == inObject);

        hair.SetCoordinateSpace(IHair::Strand);
        EXPECT_LT(LargestDistance(ToVector(hair.ReadVertices()), inStrand), 1e-5);
        hair.SetStrandPoints(7, 1, 1, &X, IHair::Object);
        hair.SetVertices(23, 1, &Y, IHair::Object);
        EXPECT_THAT(hair.GetStrandPoints(7, IHair::Object), ElementsAre(IsNear(inObject[21]), IsNear(X), IsNear(Y)));
    }
    EXPECT_EQ(source.ReadVertices().back(), Z);
}

TEST(CoordinateSpaceTest, StrandsWithoutTransformsKeepTheirRecordedSpace) {
    const TestHair hair = TestHair::Uniform(1, 2), empty;
    hair.SetCoordinateSpace(IHair::Object);
    empty.SetCoordinateSpace(IHair::Object);
    EXPECT_EQ(hair.GetCoordinateSpace(), IHair::Strand);
    EXPECT_EQ(empty.GetCoordinateSpace(), IHair::Object);
}

TEST(BoundsTest, AreCachedInObjectSpace) {
    const Xform3f stretched(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 5, 0);
    TestHair hair = TestHair::Uniform(2, 2).WithTransforms({Xform3f::Identity(), stretched});
    const auto validate = [&] {
        hair.ValidateBoundingBox(nullptr);
        return hair.GetBoundingBox();
    };
    EXPECT_EQ(validate(), Box3f({0, 0, 0}, {2, 5, 2}));
    EXPECT_EQ(hair.GetCoordinateSpace(), IHair::Object);

    hair.WriteVertices()[0] = {-1, NAN, 0};
    EXPECT_EQ(validate().pmin().x(), 0);
    hair.InvalidateGeometryCache();
    EXPECT_EQ(validate(), Box3f({-1, 0, 0}, {2, 5, 2}));
    hair.DeleteStrandsByIndices({0});
    EXPECT_EQ(validate(), Box3f({2, 5, 0}, {2, 5, 2}));
    hair.CopyFrom(TestHair::Uniform(1, 2, 7));
    EXPECT_EQ(validate(), Box3f({0, 0, 0}, {0, 0, 7}));
}

TEST(BoundsTest, AreZeroForNoHairAndForHairThatHasBlownUp) {
    const LogCapture log;
    const auto extentOf = [](const TestHair& hair) {
        hair.ValidateBoundingBox(nullptr);
        return hair.GetBoundingBox().dim();
    };
    EXPECT_EQ(extentOf(TestHair()), Vector3f());
    EXPECT_EQ(extentOf(TestHair::Uniform(1, 2, 9999999)), 9999999 * Z);
    EXPECT_EQ(extentOf(TestHair::Uniform(1, 2, 10000000)), Vector3f());
    EXPECT_THAT(log.Errors(), ElementsAre("Warning: Plumara hair bounding box is too big"));
}

TEST(StrandFramesTest, FramesAreCarriedAlongOrSetAgainstY) {
    const Vector3f points[] = {{0, 0, 0}, {0, 0, 1}, {0, 2, 1}};
    Xform3f frames[3];
    GetVertexToStrandTransforms(points, 3, frames, X, false);
    EXPECT_THAT(frames[0], IsNear(Xform3f::FromColumns(-Y, X, Z, points[0])));
    EXPECT_THAT(frames[2].column(2), IsNear(Y));
    EXPECT_NEAR(Dot(Cross(frames[2].column(0), frames[2].column(1)), Y), 1, 1e-5);

    GetVertexToStrandTransforms(points, 3, frames, Y, false);
    EXPECT_THAT(frames[2], IsNear(Xform3f::FromColumns(X, -Z, Y, points[2])));

    GetVertexToStrandTransforms(points, 2, frames, X, true);
    EXPECT_THAT(frames[1], IsNear(Xform3f::FromColumns(X, Y, Z, points[1])));
}

/// `vector` turned by `angle` about unit `axis`, worked out in doubles.
Vector3f TurnAbout(const Vector3f& vector, const Geometry::Vector3d& axis, double angle) {
    const Geometry::Vector3d v(vector);
    return Vector3f(v * std::cos(angle) + Cross(axis, v) * std::sin(angle) +
                    axis * (Dot(axis, v) * (1 - std::cos(angle))));
}

/// `vector` turned by the least rotation that takes unit `from` to unit `to`.
Vector3f TurnByLeastRotation(const Vector3f& vector, const Vector3f& from, const Vector3f& to) {
    const Geometry::Vector3d axis = Cross(Geometry::Vector3d(from), Geometry::Vector3d(to));
    const double angle = std::atan2(axis.length(), Dot(Geometry::Vector3d(from), Geometry::Vector3d(to)));
    return axis.length() > 0 ? TurnAbout(vector, axis.normalized(), angle) : vector;
}

// A frame turns with its strand by the least rotation at any bend short of turning all but right back, within 12
// degrees of a half turn: it neither flips by half a turn past a right angle towards its X axis nor is left to
// rounding at the right angle itself.
TEST(StrandFramesTest, FramesTurnWithTheStrandByTheLeastRotation) {
    for (const float bend : {30.0f, 89.0f, 90.0f, 91.0f, 135.0f, 167.0f}) {
        for (const float lean : {0.0f, 45.0f, 90.0f, 200.0f}) {
            const float theta = bend * Pi / 180, phi = lean * Pi / 180;
            const Vector3f turned(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const Vector3f points[] = {{0, 0, 0}, Z, Z + turned, Z + 2 * turned};
            Xform3f frames[4];
            GetVertexToStrandTransforms(points, 4, frames, Y, false);
            ASSERT_THAT(frames[0].column(0), IsNear(X));
            const Vector3f x = TurnByLeastRotation(X, Z, turned);
            for (const int i : {1, 2, 3}) {
                EXPECT_THAT(frames[i], IsNear(Xform3f::FromColumns(x, Cross(turned, x), turned, points[i]), 1e-5))
                    << "bent by " << bend << " leaning " << lean << ", frame " << i;
            }
        }
    }
}

/// The X axis of the frames past a fold that stops short of a half turn by `shortfall` radians, leaning `lean` degrees
/// about the strand from the frame's X axis, and the direction past the fold.
std::pair<Vector3f, Vector3f> GetAxisPastFold(double shortfall, float lean) {
    const double theta = Geometry::Pi - shortfall, phi = lean * Pi / 180;
    const Vector3f turned(
        Geometry::Vector3d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
    const Vector3f points[] = {{0, 0, 0}, Z, Z + turned, Z + 2 * turned};
    Xform3f frames[4];
    GetVertexToStrandTransforms(points, 4, frames, Y, false);
    return {frames[3].column(0), turned};
}

// Past a fold all but right back the frames hand over evenly from the least rotation, 12 degrees short of a half turn,
// to keeping the X axis nearest to the one before, 0.8 degrees short: a fold that rounding leaves a little nearer to
// a half turn or a little farther from it, at either end, turns the frames past it alike, whichever way the fold
// leans from the X axis. Right back, the frame keeps the X axis nearest to the one before.
TEST(StrandFramesTest, FramesPastAFoldHandOverEvenlyToTurningRightBack) {
    for (const float lean : {0.0f, 45.0f, 90.0f, 200.0f}) {
        for (const double shortfall : {0.0, 0.5 * Pi / 180}) {
            const auto [x, turned] = GetAxisPastFold(shortfall, lean);
            EXPECT_THAT(x, IsNear(Cross(Cross(turned, X).normalized(), turned), 1e-5))
                << shortfall << " short, leaning " << lean;
        }
        for (const float sumSquared : {ReversedSumSquared, TurnedSumSquared}) {
            // Unit directions that stop short of a half turn by this sum to a vector as long.
            const double shortfall = 2 * std::asin(std::sqrt(double{sumSquared}) / 2);
            const Vector3f nearer = GetAxisPastFold(shortfall * (1 - 1e-3), lean).first;
            const Vector3f farther = GetAxisPastFold(shortfall * (1 + 1e-3), lean).first;
            EXPECT_LT(Distance(nearer, farther), 1e-2f) << shortfall << " short, leaning " << lean;
        }
    }
}

// A fold short of a half turn that leans along the frames' X axis or near it, or along a diagonal or the Y axis, as
// strands that fall back over a mesh of square faces lean, turns the frames past it alike when rounding leaves it a
// little nearer to a half turn or leaning a little otherwise, as a fold through a short segment does at another size;
// and so does a vector turned with the strand. Along the X axis the least rotation and the kept axis point opposite
// ways, and a hand-over between them that is steep in the fold, or that passes through nothing there, swings the
// frames by tens of degrees.
TEST(StrandFramesTest, FramesPastAFoldAlongAnAxisTurnAlikeForAFoldThatRoundingMoves) {
    for (const float lean : {0.0f, 15.0f, 45.0f, 90.0f, 135.0f, 165.0f, 180.0f, 270.0f}) {
        for (const double degrees : {1.0, 1.7, 2.2, 3.0, 5.7}) {
            const double shortfall = degrees * Pi / 180;
            // A turn of the direction past the fold by a thousandth of a radian in the plane of the fold, as rounding
            // turns it through a segment a thousandth of the strand's length, and by half that across it.
            const double nearer = shortfall - 1e-3;
            const float leaning = lean + static_cast<float>(5e-4 / std::sin(shortfall) * 180 / Pi);
            const Vector3f x = GetAxisPastFold(shortfall, lean).first;
            EXPECT_LT(Distance(x, GetAxisPastFold(nearer, lean).first), 0.03f) << degrees << " short, leaning " << lean;
            EXPECT_LT(Distance(x, GetAxisPastFold(shortfall, leaning).first), 0.03f)
                << degrees << " short, leaning " << lean;

            const auto turn = [](double shortfall, float lean) {
                const Vector3f turned = GetAxisPastFold(shortfall, lean).second;
                return TurnWithStrand(X, Z, turned).normalized();
            };
            const Vector3f turned = turn(shortfall, lean);
            EXPECT_LT(Distance(turned, turn(nearer, lean)), 0.03f) << degrees << " short, leaning " << lean;
            EXPECT_LT(Distance(turned, turn(shortfall, leaning)), 0.03f) << degrees << " short, leaning " << lean;
        }
    }
}

// Carried along the longest strand, through every kind of bend, the frames stay square and of unit length: on a
// winding strand, and on one that folds almost right back at every point.
TEST(StrandFramesTest, FramesAlongALongStrandStaySquare) {
    std::vector<Vector3f> winding, folded(1);
    Geometry::Vector3d direction(0, 0, 1);
    for (int i = 0; i < 50000; ++i) {
        const float t = 0.05f * static_cast<float>(i);
        winding.push_back(
            {std::cos(t) + 0.3f * std::sin(7.1f * t), std::sin(t), 0.01f * t + 0.2f * std::cos(3.3f * t)});
        const Geometry::Vector3d side =
            Cross(direction, Geometry::Vector3d(std::cos(0.37 * i), std::sin(0.37 * i), 0.3));
        direction = (-direction * std::cos(Pi / 180) + side.normalized() * std::sin(Pi / 180)).normalized();
        folded.push_back(folded.back() + Vector3f(direction));
    }
    for (const std::vector<Vector3f>* points : {&winding, &folded}) {
        std::vector<Xform3f> frames(points->size());
        GetVertexToStrandTransforms(points->data(), static_cast<int>(points->size()), frames.data(), Y, false);
        float worst = 0;
        for (const Xform3f& frame : frames) {
            const Vector3f x = frame.column(0), y = frame.column(1), z = frame.column(2);
            for (const float error : {x.length() - 1, y.length() - 1, Dot(x, y), Dot(x, z), Dot(y, z)})
                worst = std::max(worst, std::abs(error));
        }
        EXPECT_LT(worst, 1e-4f) << (points == &winding ? "winding" : "folded");
    }
}

// A strand turned, scaled or both has its frames turned and scaled with it, even where it bends by a right angle
// towards its frame's X axis or folds back.
TEST(StrandFramesTest, FramesOfAStrandTurnedOrScaledAreTurnedOrScaledAlike) {
    const Vector3f shape[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {1, 0.1f, 1.2f}, {0.5f, 0.3f, 1.1f}};
    Xform3f whole[6];
    GetVertexToStrandTransforms(shape, 6, whole, Y, false);
    for (const double angle : {1e-7, 0.3, 2.0}) {
        const Geometry::Vector3d axis = Geometry::Vector3d(0.2, -0.7, 0.4).normalized();
        const auto turn = [&](const Vector3f& v) { return TurnAbout(v, axis, angle); };
        for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
            Vector3f points[6];
            for (int i = 0; i < 6; ++i) points[i] = turn(shape[i]) * scale;
            Xform3f frames[6];
            GetVertexToStrandTransforms(points, 6, frames, turn(Y), false);
            for (int i = 0; i < 6; ++i) {
                for (const int axisIndex : {0, 1, 2}) {
                    EXPECT_THAT(frames[i].column(axisIndex), IsNear(turn(whole[i].column(axisIndex)), 1e-5))
                        << "turned by " << angle << " at " << scale << ", frame " << i << ", axis " << axisIndex;
                }
            }
        }
    }
}

TEST(StrandFramesTest, PointsWithoutADirectionLookAlongZ) {
    const AssertionCounter assertions;
    const Vector3f points[] = {X, X, {NAN, 0, 0}};
    Xform3f frames[3];
    for (const int count : {1, 2, 3}) {
        GetVertexToStrandTransforms(points, count, frames, Y, false);
        EXPECT_EQ(frames[count - 1].column(2), Z);
    }
    EXPECT_EQ(assertions.Count(), 0);
}

// A point that repeats the one before it has no segment of its own to look along: it looks along the strand's next
// segment that has a length, or its last at the tip, so that the frames of a strand with repeated points are those of
// the strand without them, the copies framed as the point that they copy, and a curl or twist laid in them agrees.
TEST(StrandFramesTest, APointThatRepeatsAnotherTakesTheFrameOfThePointItRepeats) {
    const std::vector<Vector3f> strand{
        {0, 0, 0}, {0.3f, 0.4f, 0.9f}, {0.9f, 0.2f, 1.6f}, {1.1f, -0.5f, 2.0f}, {0.6f, -1.0f, 2.7f}};
    const std::pair<const char*, std::vector<int>> repeats[] = {
        {"the root", {0}}, {"the root twice", {0, 0}}, {"a middle point", {2}},
        {"the tip", {4}},  {"the tip twice", {4, 4}},  {"every point", {0, 1, 2, 3, 4}}};
    const auto framesOf = [](const std::vector<Vector3f>& points, bool useFixedUpAxis) {
        std::vector<Xform3f> frames(points.size());
        GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), Y, useFixedUpAxis);
        return frames;
    };
    for (const bool useFixedUpAxis : {false, true}) {
        const std::vector<Xform3f> alone = framesOf(strand, useFixedUpAxis);
        for (const auto& [where, repeated] : repeats) {
            std::vector<Vector3f> points;
            std::vector<int> copied;
            for (int i = 0; i < static_cast<int>(strand.size()); ++i)
                for (int copy = 0; copy <= std::ranges::count(repeated, i); ++copy) {
                    points.push_back(strand[i]);
                    copied.push_back(i);
                }
            const std::vector<Xform3f> frames = framesOf(points, useFixedUpAxis);
            for (std::size_t k = 0; k < points.size(); ++k)
                EXPECT_THAT(frames[k], IsNear(alone[copied[k]], 1e-5f))
                    << "repeating " << where << ", point " << k << (useFixedUpAxis ? ", fixed up axis" : "");
        }
    }
}

// A point at infinity has no share of the strand's reach, so the segments beyond it keep their directions.
TEST(StrandFramesTest, SegmentsBeyondAPointAtInfinityKeepTheirDirections) {
    const Vector3f points[] = {{0, 0, 0}, {INFINITY, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 2, 1}};
    Xform3f frames[5];
    for (const bool useFixedUpAxis : {false, true}) {
        GetVertexToStrandTransforms(points, 5, frames, Y, useFixedUpAxis);
        EXPECT_THAT(frames[2].column(2), IsNear(X)) << useFixedUpAxis;
        EXPECT_THAT(frames[3].column(2), IsNear(Y)) << useFixedUpAxis;
        EXPECT_THAT(frames[4].column(2), IsNear(Y)) << useFixedUpAxis;
    }
}

// How short a segment may be and still have a direction goes by the strand's size, so that a small copy of a strand,
// short segments and all, gets the same frames. A power of two scales exactly.
TEST(StrandFramesTest, ShortSegmentsKeepTheirDirectionAtAnySize) {
    const auto framesAt = [](float scale) {
        std::vector<Vector3f> points = {{0, 0, 0}, {0, 0, 2}, {0, 0.004f, 2}, {2, 0.004f, 2}, {2, 0.004f, 2}};
        for (Vector3f& point : points) point *= scale;
        std::vector<Xform3f> frames(points.size());
        GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), Y, false);
        for (Xform3f& frame : frames) frame.setTranslation(frame.translation() / scale);
        return frames;
    };
    const std::vector<Xform3f> whole = framesAt(1);
    EXPECT_THAT(whole[1].column(2), IsNear(Y));
    EXPECT_THAT(whole[2].column(2), IsNear(X));
    // The repeated tip goes on along the last segment that has a length.
    EXPECT_THAT(whole[4].column(2), IsNear(X));
    for (const float scale : {1.0f / 1024, 1024.0f}) EXPECT_EQ(framesAt(scale), whole) << scale;
}

/// The frames of the strand that rises by two unit segments, folds back over a segment of `foldLength` at `foldAngle`
/// radians from straight on, and goes on by two unit segments that lean `lean` radians round the strand and fall by
/// a third.
std::vector<Xform3f> FramesPastAFold(float foldAngle, float foldLength, float lean) {
    const Vector3f fold(std::sin(foldAngle), 0, std::cos(foldAngle));
    const Vector3f beyond = Vector3f(0.9f * std::cos(lean), 0.9f * std::sin(lean), -0.3f).normalized();
    std::vector<Vector3f> points{{0, 0, 0}, Z, 2 * Z};
    for (const Vector3f& segment : {foldLength * fold, beyond, beyond}) points.push_back(points.back() + segment);
    std::vector<Xform3f> frames(points.size());
    GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), Y, false);
    return frames;
}

/// The largest change of any frame's axes between two frames of the same strand.
float LargestAxisStep(const std::vector<Xform3f>& a, const std::vector<Xform3f>& b) {
    float largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (const int axis : {0, 1, 2}) largest = std::max(largest, Distance(a[i].column(axis), b[i].column(axis)));
    return largest;
}

// A keyed strand that turns by little turns its frames by little, however short the segment that it folds back over:
// as the strand past a fold leans round it in steps of 0.05 degrees, or as the fold's segment shortens, no step turns
// the frames by more than twice the most that a step turns them past a fold over a whole segment. A fold of 150 to
// 179.9 degrees over a segment of 0.001 to 0.05 of the others, and one that shortens from 0.15 to 0.05 of them.
TEST(StrandFramesTest, FramesPastAShortFoldTurnByLittleAsTheStrandTurns) {
    constexpr int LeanSteps = 7200;
    const auto largestLeanStep = [](float foldAngle, float foldLength) {
        float largest = 0;
        std::vector<Xform3f> last = FramesPastAFold(foldAngle, foldLength, 0);
        for (int step = 1; step <= LeanSteps; ++step) {
            std::vector<Xform3f> frames = FramesPastAFold(foldAngle, foldLength, 2 * Pi * step / LeanSteps);
            largest = std::max(largest, LargestAxisStep(frames, last));
            last = std::move(frames);
        }
        return largest;
    };
    const float foldDegrees[] = {150, 164, 172, 176, 179, 179.9f};
    float wholeSegment = 0;
    for (const float degrees : foldDegrees)
        wholeSegment = std::max(wholeSegment, largestLeanStep(degrees * Pi / 180, 1));
    const float bound = 2 * wholeSegment;
    for (const float degrees : foldDegrees) {
        for (const float length : {0.001f, 0.003f, 0.01f, 0.033f, 0.05f})
            EXPECT_LE(largestLeanStep(degrees * Pi / 180, length), bound) << degrees << " degrees over " << length;
        for (const float lean : {0.3f, 1.2f, 2.9f, 4.4f}) {
            float largest = 0;
            std::vector<Xform3f> last = FramesPastAFold(degrees * Pi / 180, 0.15f, lean);
            for (int step = 1; step <= 2000; ++step) {
                std::vector<Xform3f> frames = FramesPastAFold(degrees * Pi / 180, 0.15f - 0.1f * step / 2000, lean);
                largest = std::max(largest, LargestAxisStep(frames, last));
                last = std::move(frames);
            }
            EXPECT_LE(largest, bound) << degrees << " degrees, shortening, leaning " << lean;
        }
    }
}

/// A strand that rises by eight unit segments bending gently, folds by `foldDegrees` over `shortCount` segments of
/// `shortLength`, leaning `lean` radians round the strand, and goes on by eight unit segments bending gently. The short
/// segments take `firstShare` of the fold at the first of their ends and the rest evenly at the others.
std::vector<Vector3f> MakeFoldedStrand(float foldDegrees, int shortCount, float shortLength, float firstShare,
                                       float lean = 0.7f) {
    const auto leaning = [lean](double angle) {
        return Vector3f(
            Geometry::Vector3d(std::sin(angle) * std::cos(lean), std::sin(angle) * std::sin(lean), std::cos(angle)));
    };
    std::vector<Vector3f> points{{0, 0, 0}};
    for (int i = 0; i < 8; ++i)
        points.push_back(points.back() + Vector3f(0.02f * static_cast<float>(i), 0, 1).normalized());
    const double angle = foldDegrees * Geometry::Pi / 180;
    for (int i = 0; i < shortCount; ++i) {
        const double share = firstShare + (1 - firstShare) * i / shortCount;
        points.push_back(points.back() + shortLength * leaning(share * angle));
    }
    const Vector3f past = leaning(angle);
    for (int i = 0; i < 8; ++i)
        points.push_back(points.back() + (past + Vector3f(0, 0.03f * static_cast<float>(i), 0)).normalized());
    // About the fold, where points added along its short segments round by little against their length.
    const Vector3f fold = points[8];
    for (Vector3f& point : points) point -= fold;
    return points;
}

std::vector<Xform3f> GetFrames(const std::vector<Vector3f>& points) {
    std::vector<Xform3f> frames(points.size());
    GetVertexToStrandTransforms(points.data(), static_cast<int>(points.size()), frames.data(), Y, false);
    return frames;
}

/// The strand with a point added midway on each of the segments that start at `segments`.
std::vector<Vector3f> SplitSegments(const std::vector<Vector3f>& points, const std::vector<int>& segments, int pieces) {
    std::vector<Vector3f> split;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        split.push_back(points[i]);
        if (std::find(segments.begin(), segments.end(), i) == segments.end()) continue;
        for (int piece = 1; piece < pieces; ++piece)
            split.push_back(Lerp(points[i], points[i + 1], static_cast<float>(piece) / static_cast<float>(pieces)));
    }
    return split;
}

// The shape of a strand alone decides its frames, not how it is cut into segments: points added along a fold's short
// segments, along the long ones beside it, or a straight segment cut into many, leave the frames at the points that
// were there as they were, however far the fold turns and over however many short segments. A copy of the strand at
// another size has the same frames.
TEST(StrandFramesTest, FramesPastAFoldGoByItsShapeNotItsSegments) {
    for (const float degrees : {90.0f, 150.0f, 170.0f, 179.9f}) {
        for (const int shortCount : {1, 2, 4}) {
            for (const float firstShare : {0.5f, 0.95f}) {
                const std::vector<Vector3f> points = MakeFoldedStrand(degrees, shortCount, 0.01f, firstShare);
                const std::vector<Xform3f> frames = GetFrames(points);
                const int fold = 8;
                std::vector<int> shorts;
                for (int i = 0; i < shortCount; ++i) shorts.push_back(fold + i);
                struct Split {
                    const char* name;
                    std::vector<int> segments;
                    int pieces;
                };
                const Split splits[] = {
                    {"the first short segment", {fold}, 2},
                    {"the last short segment", {fold + shortCount - 1}, 2},
                    {"every short segment", shorts, 2},
                    {"the long segment before", {fold - 1}, 2},
                    {"the long segment after", {fold + shortCount}, 2},
                    {"the long segments and the short ones", {fold - 1, fold, fold + shortCount}, 2},
                    {"the long segment after, in eight", {fold + shortCount}, 8},
                    {"a long segment far off, in eight", {2}, 8}};
                for (const Split& split : splits) {
                    const std::vector<Vector3f> cut = SplitSegments(points, split.segments, split.pieces);
                    const std::vector<Xform3f> cutFrames = GetFrames(cut);
                    float largest = 0;
                    for (std::size_t i = 0, at = 0; i < points.size(); ++i, ++at) {
                        while (cut[at] != points[i]) ++at;
                        for (const int axis : {0, 1, 2})
                            largest = std::max(largest, Distance(cutFrames[at].column(axis), frames[i].column(axis)));
                    }
                    EXPECT_LE(largest, 1e-5f) << degrees << " degrees over " << shortCount << " sharing " << firstShare
                                              << ", adding points along " << split.name;
                }
                for (const float scale : {1.0f / 1024, 1024.0f}) {
                    std::vector<Vector3f> scaled = points;
                    for (Vector3f& point : scaled) point *= scale;
                    const std::vector<Xform3f> scaledFrames = GetFrames(scaled);
                    for (std::size_t i = 0; i < points.size(); ++i)
                        for (const int axis : {0, 1, 2})
                            EXPECT_EQ(scaledFrames[i].column(axis), frames[i].column(axis))
                                << degrees << " degrees over " << shortCount << " at " << scale << ", frame " << i;
                }
            }
        }
    }
}

/// The largest turn of any axis of the frames at the points past the fold, between two strands of `MakeFoldedStrand`.
float LargestStepPastFold(const std::vector<Xform3f>& a, const std::vector<Xform3f>& b) {
    float largest = 0;
    for (std::size_t i = a.size() - 8; i < a.size(); ++i)
        for (const int axis : {0, 1, 2}) largest = std::max(largest, Distance(a[i].column(axis), b[i].column(axis)));
    return largest;
}

// The frames past a fold move smoothly with its shape, by no more than past the same fold at a single point: as the
// fold turns from a right angle to a half turn over a short segment of a thousandth to the length of the others, no
// step turns them by more per radian of the fold than the most that a step turns them at a point; and as the short
// segment grows from a thousandth of the others to their length, than that per share that the segment grows by.
TEST(StrandFramesTest, FramesPastAFoldMoveSmoothlyAsItsShortSegmentGrowsOrItTurns) {
    constexpr int Steps = 3000;
    const auto largestTurnStep = [](int shortCount, float length, float firstShare) {
        float largest = 0;
        std::vector<Xform3f> last = GetFrames(MakeFoldedStrand(90, shortCount, length, firstShare));
        for (int step = 1; step <= Steps; ++step) {
            const float degrees = 90 + 90.0f * static_cast<float>(step) / Steps;
            std::vector<Xform3f> frames = GetFrames(MakeFoldedStrand(degrees, shortCount, length, firstShare));
            largest = std::max(largest, LargestStepPastFold(frames, last) / (Pi / 2 / Steps));
            last = std::move(frames);
        }
        return largest;
    };
    const float atPoint = largestTurnStep(0, 0, 0);
    for (const float firstShare : {0.5f, 0.95f}) {
        for (const float length : {0.001f, 0.01f, 0.03f, 0.06f, 0.1f, 1.0f})
            EXPECT_LE(largestTurnStep(1, length, firstShare), 1.01f * atPoint)
                << "turning over " << length << ", sharing " << firstShare;
        for (const float degrees : {150.0f, 170.0f, 176.0f, 179.9f}) {
            const float growth = std::pow(1000.0f, 1.0f / Steps) - 1;
            std::vector<Xform3f> last = GetFrames(MakeFoldedStrand(degrees, 1, 0.001f, firstShare));
            float largest = 0;
            for (int step = 1; step <= Steps; ++step) {
                const float length = 0.001f * std::pow(1000.0f, static_cast<float>(step) / Steps);
                std::vector<Xform3f> frames = GetFrames(MakeFoldedStrand(degrees, 1, length, firstShare));
                largest = std::max(largest, LargestStepPastFold(frames, last) / growth);
                last = std::move(frames);
            }
            EXPECT_LE(largest, atPoint) << degrees << " degrees, growing, sharing " << firstShare;
        }
    }
}

// A segment's frame turns with the strand from the one before, also past a right angle towards its Y axis.
TEST(StrandFramesTest, SegmentFramesTurnWithTheStrand) {
    const float bend = 2 * Pi / 3;
    const Vector3f points[] = {{0, 0, 0}, Z, Z + Vector3f(0, std::sin(bend), std::cos(bend))};
    SegmentToStrandTransforms frames;
    frames.Initialize(points);
    EXPECT_THAT(frames.GetInterpolatedValue(0).column(0), IsNear(X));
    EXPECT_THAT(frames.GetInterpolatedValue(1).column(0), IsNear(X));
}

// A segment without length looks along the strand's next segment that has one, or its last at the tip, and so the
// frames at the points of a strand with a repeated point are those of the strand without it, but at the copy itself,
// where the blend of two segments gives way to the one past it.
TEST(StrandFramesTest, SegmentFramesGoOnPastARepeatedPoint) {
    const std::vector<Vector3f> strand{
        {0, 0, 0}, {0.3f, 0.4f, 0.9f}, {0.9f, 0.2f, 1.6f}, {1.1f, -0.5f, 2.0f}, {0.6f, -1.0f, 2.7f}};
    const auto pointFrames = [](const std::vector<Vector3f>& points) {
        SegmentToStrandTransforms frames;
        frames.Initialize(points);
        std::vector<Xform3f> result;
        for (size_t i = 0; i < points.size(); ++i)
            result.push_back(
                frames.GetInterpolatedValue(static_cast<float>(i) / static_cast<float>(points.size() - 1)));
        return result;
    };
    const std::vector<Xform3f> alone = pointFrames(strand);
    for (const int repeated : {0, 2, 4}) {
        std::vector<Vector3f> points = strand;
        points.insert(points.begin() + repeated, points[repeated]);
        const std::vector<Xform3f> frames = pointFrames(points);
        for (int k = 0; k < std::ssize(points); ++k) {
            if (k != repeated + 1) {
                EXPECT_THAT(frames[k], IsNear(alone[k > repeated ? k - 1 : k], 1e-5f))
                    << "repeating point " << repeated << ", point " << k;
            }
        }
    }
}

TEST(StrandFramesTest, AFaceFrameLeansTowardsTheFirstEdge) {
    const TestMesh mesh({{0, 0, 0}, {0, 3, 0}, {-3, 0, 0}}, {{0, 1, 2}});
    Vector3f tangent;
    EXPECT_THAT(GetFaceToObjectTransform(mesh, 0, {0, 0, 1}, &tangent), IsNear(Xform3f::FromColumns(X, Y, Z, -3 * X)));
    EXPECT_EQ(tangent, Y);
}

TEST(StrandFramesTest, SegmentFramesBlendBetweenTheMiddles) {
    const Vector3f points[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}};
    SegmentToStrandTransforms frames;
    frames.Initialize(points);
    EXPECT_THAT(frames.GetInterpolatedValue(0.1f), IsNear(Xform3f::FromColumns(X, Y, Z, 0.4f * Z)));
    EXPECT_THAT(frames.GetInterpolatedValue(0.5f),
                IsNear(Xform3f::FromColumns((X - Z) / 2, Y, (X + Z) / 2, points[2])));
    EXPECT_THAT(frames.GetInterpolatedValue(1), IsNear(Xform3f::FromColumns(-Z, Y, X, points[4])));
    EXPECT_EQ(frames.GetInterpolatedValue(7), frames.GetInterpolatedValue(1));
    EXPECT_EQ(frames.GetInterpolatedValue(NAN), frames.GetInterpolatedValue(0));

    frames.Initialize({points + 3, 1});
    EXPECT_EQ(frames.GetInterpolatedValue(0.5f).translation(), points[3]);
}

TEST(VertexFramesTest, TheCacheIsInStrandSpaceAndTwistsAddUp) {
    const TestMesh mesh = TestMesh::Sphere();
    TestHair hair = TestHair::OnMesh(mesh, 2, 3, 2);
    hair.SetCoordinateSpace(IHair::Object);
    const float twists[] = {9, Pi / 2, Pi / 2};
    hair.SetStrandRotationsImpl(3, 3, twists, IHair::PerVertex);
    hair.ValidateVertexToObjectTransformsSA(&mesh);
    EXPECT_THAT(hair.GetVertexToObjectTransform(3), IsNear(Xform3f::Identity()));
    EXPECT_THAT(hair.GetVertexToObjectTransform(5), IsNear(Xform3f::FromColumns(-X, -Y, Z, 2 * Z)));

    std::vector<Xform3f> frames;
    hair.GetStrandVertexTransforms(1, frames, nullptr, IHair::Object);
    EXPECT_THAT(frames.at(2).translation(), IsNear(hair.ReadVertices()[5]));
    const Xform3f given = Xform3f::FromColumns(X, Y, Z, X);
    hair.GetStrandVertexTransforms(1, frames, &given, IHair::Object);
    EXPECT_THAT(frames.at(2).translation(), IsNear(X + 2 * Z));

    const TestHair copy = hair;
    hair.SetUseStrandRotations(true);
    hair.UpdateVertexToObjectTransformsForStrand(1, &mesh);
    EXPECT_THAT(hair.GetVertexToObjectTransform(5).column(0), IsNear(X));
    EXPECT_THAT(copy.GetVertexToObjectTransform(5).column(0), IsNear(-X));

    const AssertionCounter assertions;
    EXPECT_THROW(hair.GetVertexToObjectTransform(6), std::out_of_range);
}

TEST(VertexFramesTest, TheUpDirectionComesFromTheFirstSegmentOrTheMesh) {
    const TestMesh mesh({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
    TestHair hair = TestHair::OnRoots(mesh, {{0, X}, {NoRootFace, X}, {1, X}, MakeRootOnStrand(0, 1)}, 2);
    hair.WriteVertices()[3] = -2 * Y;
    EXPECT_EQ(hair.GetStrandTransformUpDirection(0, &mesh), Y);
    EXPECT_EQ(hair.GetStrandTransformUpDirection(1, &mesh), Z);

    hair.SetUseStrandToObjectTransforms(false);
    EXPECT_EQ(hair.GetStrandTransformUpDirection(0, &mesh), -X);
    EXPECT_EQ(hair.GetStrandTransformUpDirection(0, nullptr), Z);
    for (const int strand : {1, 2, 3}) EXPECT_EQ(hair.GetStrandTransformUpDirection(strand, &mesh), Z);
}

// The up direction of a strand whose root is repeated comes from its first segment that has a length.
TEST(VertexFramesTest, TheUpDirectionPassesOverPointsThatRepeatTheRoot) {
    for (const Vector3f& along : {Y, X, Vector3f(0.2f, 0.9f, 0.1f)}) {
        const auto upOf = [&](int copies) {
            StrandPoints strands(1, std::vector<Vector3f>(1 + copies, Vector3f()));
            strands[0].push_back(along);
            strands[0].push_back(2 * along + Z);
            TestHair hair = TestHair::FromStrands(strands);
            hair.WithTransforms(std::vector<Xform3f>(1, Xform3f::Identity()));
            return hair.GetStrandTransformUpDirection(0, nullptr);
        };
        for (const int copies : {1, 2}) EXPECT_EQ(upOf(copies), upOf(0)) << along.x() << ", " << copies << " copies";
    }
}

// A strand that leaves its root a thousandth off Y lies just past the turn from Y to Z as the up direction, where a
// float |y| rounds by a sixteenth of the turn's tolerance: scaled otherwise, it must still take the same frames.
TEST(StrandFramesTest, AStrandNearlyAlongYTakesTheSameFramesAtAnyScale) {
    const auto frameAt = [](const Vector3f& tip, float scale) {
        const Vector3f points[] = {{}, tip * scale};
        Xform3f frames[2];
        GetVertexToStrandTransforms(points, 2, frames, GetUpDirectionFor(GetDirectionOrXAxis(points[1])), false);
        return frames[0].column(0);
    };
    for (const Vector3f& tip : {Vector3f(0.0045f, 9, 0.01190588f), Vector3f(-0.004518f, -9, 0.01189906f)}) {
        SCOPED_TRACE(testing::Message() << "tip " << tip.x() << ", " << tip.y() << ", " << tip.z());
        const Vector3f whole = frameAt(tip, 1);
        for (const float scale : {0.01f, 0.37f, 0.5f, 7.3f, 100.0f})
            EXPECT_THAT(frameAt(tip, scale), IsNear(whole, 1e-4)) << "at " << scale;
    }
    EXPECT_EQ(GetUpDirectionFor(Y), Z);
    EXPECT_EQ(GetUpDirectionFor(-Y), Z);
    EXPECT_EQ(GetUpDirectionFor(GetDirectionOrXAxis({0.002f, 1, 0})), Y);
    EXPECT_EQ(GetUpDirectionFor(GetDirectionOrXAxis({0.001f, 1, 0})), Z);
}

class RootValuesTest : public testing::Test {
protected:
    /// One triangle whose texture coordinates and colours are the weights of its corners.
    static TestMesh MakeMesh() {
        TestMesh mesh({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
        mesh.AddTextureChannel({X, Y, Z});
        mesh.AddVertexColorChannel({X, Y, 4 * Z});
        return mesh;
    }

    static constexpr Vector3f Weights{0.5f, 0.25f, 0.25f};
    const LogCapture log;
    const AssertionCounter assertions;
    const TestMesh mesh = MakeMesh();
    TestHair hair = TestHair::OnRoots(
        mesh,
        {MakeRootOnStrand(2, 1), {0, Weights}, MakeRootOnStrand(1, 1), {NoRootFace, X}, {1, X}, MakeRootOnStrand(5, 1)},
        2);
};

TEST_F(RootValuesTest, TextureCoordinatesFollowChainsToTheMesh) {
    const Vector3f zero;
    EXPECT_THAT(hair.GetStrandTextureCoordinates(0), ElementsAre(Weights, Weights, Weights, zero, zero, zero));
    EXPECT_FALSE(hair.SetTextureCoordinatesFromDistributionMesh(&mesh, 1, 3));
    EXPECT_FALSE(hair.SetTextureCoordinatesFromDistributionMesh(&mesh, 0, -1));
    EXPECT_TRUE(hair.SetTextureCoordinatesFromDistributionMesh(&mesh, 0, 3));
    EXPECT_EQ(hair.GetStrandTextureCoordinates(3), hair.GetStrandTextureCoordinates(0));

    hair.SetUsesProperty(IHair::SurfaceDependency2Property);
    hair.SetUseSurfaceDependency(false);
    const SurfacePosition roots[] = {{2, {0, -1}},          {0, {1, 0}}, {1, {0, -1}},
                                     {NoRootFace, {0, -1}}, {1, {}},     {5, {0, -1}}};
    hair.SetSurfaceDependencies2Impl(0, 6, roots);
    EXPECT_FALSE(hair.SetTextureCoordinatesFromDistributionMesh(&mesh, 0, 0));
    EXPECT_TRUE(hair.SetAllTextureCoordinatesFromDistributionMesh(mesh));
    EXPECT_EQ(hair.GetTextureCoordinateChannelCount(), 1);
    EXPECT_THAT(hair.GetStrandTextureCoordinates(0), ElementsAre(Y, Y, Y, zero, zero, zero));

    Vector3f result[2];
    EXPECT_THROW(hair.GetDistributionMeshTextureCoordinates(mesh, 0, 0, 2, result), std::logic_error);
}

TEST_F(RootValuesTest, TextureCoordinatesComeFromTheFirstSourceThatHasThem) {
    TestHair guides = TestHair::Uniform(2, 2).WithIds({8, 9});
    guides.AddTextureChannel(IHair::PerStrand, {X, 2 * X});
    hair.SetUsesGuideDependency(true);
    const GuideDependency dependency{{9, -1, -1}, {1, 0, 0}};
    hair.SetGuideDependencies(1, 1, &dependency);
    hair.WriteTextureCoordinates(0, IHair::PerStrand)[1] = Z;
    const auto resolve = [&](const IPolygonMeshSA* surface, const IHair* source, int count) {
        Vector3f result[5];
        EXPECT_TRUE(hair.GetTextureCoordinates(surface, source, result, 0, 1, count));
        return result[0];
    };

    EXPECT_EQ(resolve(&mesh, &guides, -1), Z);
    hair.SetTextureCoordinateChannelCount(0);
    EXPECT_EQ(resolve(&mesh, &guides, -1), Weights);
    EXPECT_EQ(resolve(nullptr, &guides, -1), 2 * X);
    EXPECT_EQ(resolve(nullptr, &guides, 1), 2 * X);
    EXPECT_THAT(resolve(nullptr, nullptr, 2), IsNear(Vector3f(0.75f, 0.75f, 0)));
}

TEST_F(RootValuesTest, VertexColorsAreReadOnlyForRootsOnTheMesh) {
    constexpr auto Color = StrandChannelType::VertexColor;
    const int assertionCount = assertions.Count();
    EXPECT_EQ(hair.GetPointData3(Color, 0, 1, 0, &mesh), Vector3f(0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(hair.GetPointData(Color, 0, 1, 0, &mesh), 1.75f / 3);
    for (const int strand : {0, 2, 3, 4}) EXPECT_EQ(hair.GetPointData(Color, 0, strand, 0, &mesh), 0);
    EXPECT_EQ(assertions.Count(), assertionCount);

    EXPECT_EQ(hair.GetPointData(Color, 1, 1, 0, &mesh) + hair.GetPointData(Color, 0, 1, 0, nullptr) +
                  hair.GetPointData(Color, 0, 6, 0, &mesh),
              0);
    EXPECT_EQ(assertions.Count(), assertionCount + 3);
    EXPECT_THROW(hair.GetPointData(StrandChannelType::None, 0, 0, 0, &mesh), std::logic_error);
}

TEST(HairQueriesTest, PointDataComesFromConsecutiveChannels) {
    TestHair hair = TestHair::Uniform(2, 2);
    hair.AddChannel(IHair::PerStrand, L"a", {1, 2});
    hair.AddChannel(IHair::PerStrand, L"b", {3, 4});
    hair.AddChannel(IHair::PerVertex, L"c", {5, 6, 7, 8});
    EXPECT_EQ(hair.GetPointData3(StrandChannelType::PerStrand, 0, 1, 0, nullptr), Vector3f(2, 4, 0));
    EXPECT_EQ(hair.GetPointData(StrandChannelType::PerVertex, 0, 1, 1, nullptr), 8);
}

TEST(HairQueriesTest, StrandLengthIsTheSumOfItsSegments) {
    const TestHair hair = TestHair::FromStrands({{X}, {{}, Y, 3 * Y}});
    float segments[2];
    EXPECT_EQ(hair.GetStrandLength(1, segments), 3);
    EXPECT_THAT(segments, ElementsAre(1, 2));
    EXPECT_EQ(hair.GetStrandLength(0), 0);
}

TEST(HairQueriesTest, ClosestRootsAreSoughtAmongTheGivenIds) {
    TestHair hair = TestHair::Uniform(4, 2);
    int strands[3];
    float distances[3];
    EXPECT_TRUE(hair.GetClosestRoots(2.25f * X, strands, distances, 3));
    EXPECT_THAT(strands, ElementsAre(2, 3, 1));
    EXPECT_EQ(distances[1], 0.75f * 0.75f);
    EXPECT_FALSE(hair.GetClosestRoots(X, strands, nullptr, 1, {4}));

    hair.WithIdsFrom(10);
    EXPECT_TRUE(hair.GetClosestRoots(2.25f * X, strands, nullptr, 3, {10, 11}));
    EXPECT_FALSE(hair.GetClosestRoots(X, strands, nullptr, 1, {10, 3}));
    EXPECT_THAT(strands, ElementsAre(1, 0, -1));
}

TEST(HairQueriesTest, TheGroupsChannelBecomesStrandGroups) {
    TestHair hair = TestHair::Uniform(4, 2);
    hair.AddChannel(IHair::PerStrand, L"groups", {1, 1, 1, 1});
    EXPECT_FALSE(hair.ConvertGuideRootChannelToStrandGroups() || hair.HasStrandGroups());
    hair.AddChannel(IHair::PerStrand, L"Groups", {1.9f, -1.9f, NAN, 1e30f});
    EXPECT_TRUE(hair.ConvertGuideRootChannelToStrandGroups());
    EXPECT_THAT(hair.ReadStrandGroups(), ElementsAre(1, -1, 0, std::numeric_limits<int>::max()));
}

TEST(TextureMapTest, ABatchOfGreyValuesIsTheMeanOfTheColors) {
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw; });
    const Vector3f coordinates[] = {X, {1, 2, 3}};
    float values[2];
    map.Evaluate(coordinates, 2, values, nullptr);
    EXPECT_THAT(values, ElementsAre(1.0f / 3, 2));
}

}  // namespace
}  // namespace Quorvel::Plumara
