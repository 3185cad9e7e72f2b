/*
 * Checks the matrix type and the helpers built on it: products, inverses, look-at frames, turns,
 * spherical angles and interpolation. Expectations that arithmetic reaches without rounding use
 * exact equality, while the others go through ExpectNear, often on a transform from
 * RigidTransform.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Geometry/Native/MatrixFormat.h"

namespace Quorvel::Geometry {
namespace {

template <int R, int C>
void ExpectNear(const Matrix<R, C, float>& actual, const Matrix<R, C, float>& expected) {
    // The bound is on the length of the whole difference, not on single entries; a NaN fails too,
    // since it compares false.
    EXPECT_LT((actual - expected).length(), 2e-5f) << actual << " is not " << expected;
}

Xform3f RigidTransform() {
    return Xform3f::LookAt({1, -2, 3}, Vector3f(1, 2, 2).normalized(), {0, 0, 1});
}

TEST(Matrix, StoresColumnsAndPrintsInThatOrder) {
    const Xform3f transform(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    EXPECT_EQ(transform.column(0), Vector3f(0, 1, 2));
    // Column 1 plus the translation in column 3: (3, 4, 5) + (9, 10, 11).
    EXPECT_EQ(transform * Vector3f(0, 1, 0), Vector3f(12, 14, 16));

    std::ostringstream text;
    text << Vector3f(1, 2.5, -3);
    EXPECT_EQ(text.str(), "[ 1 2.5 -3 ]");
    EXPECT_EQ(fmt::format("{}", Vector3f(1, 2.5, -3)), text.str());
}

TEST(Matrix, ProductAppliesTheRightFactorFirst) {
    const Xform3f a = RigidTransform(), b(2, 0, 0, 1, 1, 0, 0, 0, 3, 4, 5, 6);
    ExpectNear((a * b) * Vector3f(1, 2, 3), a * (b * Vector3f(1, 2, 3)));
    ExpectNear(ToHomogeneous(a * b), ToHomogeneous(a) * ToHomogeneous(b));
}

TEST(Matrix, InvertsRigidScaledAndProjectiveTransforms) {
    const Xform3f rigid = RigidTransform(), scaled = rigid * Xform3f(2, 0, 0, 1, 1, 0, 0, 0, 3, 4, 5, 6);
    ExpectNear(Inverse(rigid) * rigid, Xform3f::Identity());
    ExpectNear(Inverse(scaled) * scaled, Xform3f::Identity());
    // With false the result holds the transposed entry, which is no inverse for a sheared matrix
    // like this one.
    EXPECT_EQ(Inverse(scaled, false)(0, 1), scaled(1, 0));

    const Matrix4f projective(2, 1, 0, 3, -1, 4, 2, 1, 0, 5, -3, 2, 1, 1, 2, -4);
    ExpectNear(Inverse(projective) * projective, Matrix4f::Identity());
    // The second column is zero, so no inverse exists; the result is all zeros, translation
    // included.
    EXPECT_EQ(Inverse(Xform3f(1, 0, 0, 0, 0, 0, 0, 0, 1, 4, 5, 6)), Xform3f::Zero());
}

TEST(Matrix, LookAtCopesWithAParallelUpAndRefusesALongDirection) {
    EXPECT_EQ(Xform3f::LookAt({}, {0, 0, 1}, {0, 0, 1}), Xform3f::Identity());
    ExpectNear(Xform3f::LookAt({1, 2, 3}, {0.6, 0.8, 0}, {0.6, 0.8, 0}),
               Xform3f(-0.8, 0.6, 0, 0, 0, 1, 0.6, 0.8, 0, 1, 2, 3));
    // A direction of length 2 gives the identity, and the position (1, 2, 3) is dropped as well.
    EXPECT_EQ(Xform3f::LookAt({1, 2, 3}, {0, 0, 2}, {0, 1, 0}), Xform3f::Identity());
}

TEST(Matrix, TurnsClockwiseAndMeasuresSphericalAngles) {
    ExpectNear(GetVectorRotatedAroundAnother({0, 1, 0}, {1, 0, 0}, Pi / 2), Vector3f(0, 0, -1));
    EXPECT_EQ(Vector3f().normalized(), Vector3f(1, 0, 0));

    // The angles are the turn from +X in [0, 2 Pi) and the tilt from +Z; a zero vector counts as
    // +X.
    const std::pair<Vector3f, Vector2f> cases[] = {{{1, 0, 0}, {0, Pi / 2}},
                                                   {{0, -1, 0}, {3 * Pi / 2, Pi / 2}},
                                                   {{-1, -1, 0}, {5 * Pi / 4, Pi / 2}},
                                                   {{0, 0, -2}, {0, Pi}},
                                                   {{0, 0, 0}, {0, Pi / 2}}};
    for (const auto& [vector, angles] : cases) ExpectNear(GetSphericalCoordinateFromCartesian(vector), angles);
}

TEST(Matrix, InterpolatesAlongTransforms) {
    const Xform3f values[] = {Xform3f::Filled(0), Xform3f::Filled(2), Xform3f::Filled(8)};
    EXPECT_EQ(InterpolateLinear(values, 3, 0.25f), Xform3f::Filled(1));
    // Plain blending would give about 7.99994, so a parameter this close to 1 must snap to the
    // last value.
    EXPECT_EQ(InterpolateLinear(values, 3, 0.999995f), values[2]);
    EXPECT_EQ(InterpolateLinear(values, 3, NAN), values[0]);
    EXPECT_THROW(InterpolateLinear(values, 0, 0.5f), std::logic_error);
}

}  // namespace
}  // namespace Quorvel::Geometry
