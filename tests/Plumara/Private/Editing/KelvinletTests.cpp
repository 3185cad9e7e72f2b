/*
 * Checks the displacement kernels of a regularized Kelvinlet and the strand movements built from
 * them. The grab kernel is the base: the affine kernel is compared with its numerical derivative,
 * and pinch, scale and twist are then compared with affine loads of particular matrices. The later
 * tests go through the displacement functions, which take a centre, a force and a strand's points,
 * and look at held roots, mirroring, degenerate settings and the choice of integrator.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Editing/RegularizedKelvinlet.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::Matrix3f;
using testing::Each;
using Testing::IsNear;

const std::vector<Vector3f> Strand{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 3}, {1, 1, 4}};
const Xform3f MirrorInX(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);

/// An affine load is the derivative of the grab along its matrix, which ties the formulas of the two together.
template <int D>
void ExpectAffineIsTheDerivativeOfGrab(const Geometry::Matrix<D, 1, float>& r, const Geometry::Matrix<D, D, float>& F) {
    const RegularizedKelvinlet k;
    // The loop adds to this, so it relies on a matrix that starts at zero.
    Geometry::Matrix<D, 1, float> derivative;
    for (int axis = 0; axis < D; ++axis) {
        // Central differences: the grab is sampled 0.01 to either side along one axis, hence the
        // division by 0.02, and its slope is applied to the same column of F.
        const auto step = Geometry::Matrix<D, D, float>::Identity().column(axis) * 0.01f;
        derivative +=
            (k.KeGrabSingleScale<D>(r + step, 0.8f) - k.KeGrabSingleScale<D>(r - step, 0.8f)) * F.column(axis) / 0.02f;
    }
    EXPECT_THAT(k.KeAffineSingleScale<D>(r, 0.8f, F), IsNear(derivative, 1e-4));
}

TEST(Kelvinlet, EveryKernelFollowsFromTheGrab) {
    const RegularizedKelvinlet k;
    const Vector3f r(0.3, -0.5, 0.7);
    EXPECT_THAT(k.KeGrabSingleScale<3>({}, 1), IsNear(Matrix3f::Identity() / 10.582207f));
    ExpectAffineIsTheDerivativeOfGrab<3>(r, {1, 2, 0, -1, 0.5, 3, 2, 1, -2});
    // Symmetric, with a trace of 1 + 1 - 2 = 0. For such a matrix the pinch and the affine load
    // agree.
    const Matrix3f stretch(1, 2, 0, 2, 1, 0, 0, 0, -2);
    EXPECT_THAT(k.KePinchSingleScale<3>(r, 1, stretch), IsNear(k.KeAffineSingleScale<3>(r, 1, stretch)));
    EXPECT_THAT(k.KeScaleSingleScale<3>(r, 1, 1), IsNear(-k.KeAffineSingleScale<3>(r, 1, Matrix3f::Identity())));
    EXPECT_THAT(k.KeTwistSingleScale<3>(r, 1, {0, 0, 1}),
                IsNear(k.KeAffineSingleScale<3>(r, 1, {0, 1, 0, -1, 0, 0, 0, 0, 0})));

    const Vector2f p(0.3, -0.5);
    ExpectAffineIsTheDerivativeOfGrab<2>(p, {1, 2, -1, 0.5});
    EXPECT_THAT(k.KePinchSingleScale<2>(p, 1, {1, 0, 0, -1}), IsNear(k.KeAffineSingleScale<2>(p, 1, {1, 0, 0, -1})));
    // Both components are about 0.1426 times those of p, so a positive 2D scale pushes points
    // straight away from its centre.
    EXPECT_THAT(k.KeScaleSingleScale<2>(p, 1, 1), IsNear(Vector2f(0.042778, -0.0712966)));
    // The 9 has no counterpart in the affine matrix: the 2D twist takes its strength from the
    // first component alone.
    EXPECT_THAT(k.KeTwistSingleScale<2>(p, 1, {1, 9}), IsNear(k.KeAffineSingleScale<2>(p, 1, {0, 1, -1, 0})));
}

TEST(Kelvinlet, ThreeScalesMatchAtTheCentreAndFallOffSooner) {
    RegularizedKelvinlet single, triple;
    triple.useMultiscale_ = true;
    EXPECT_THAT(triple.KeGrab<3>({}, {}), IsNear(single.KeGrab<3>({}, {}), 1e-3));
    EXPECT_LT(triple.KeGrab<3>({}, {4, 0, 0}).length(), single.KeGrab<3>({}, {4, 0, 0}).length() / 10);
}

TEST(Kelvinlet, AGrabHoldsTheRootAndMovesItsCentreByHalfTheForce) {
    const RegularizedKelvinlet k;
    for (const auto& moves : {k.GetDisplacements(Strand[4], {2, 0, 2}, 0, Strand, true),
                              k.GetDisplacementsMirror(Strand[4], {2, 0, 2}, 0, Strand, MirrorInX, true)}) {
        EXPECT_THAT(moves[0], IsNear(Vector3f()));
        EXPECT_THAT(moves[4], IsNear(Vector3f(1, 0, 1)));
    }
    const std::vector<Vector2f> flat{{0, 0}, {0, 2}};
    EXPECT_THAT(k.GetDisplacements2d(flat[1], {2, 0}, 0, flat, true),
                testing::ElementsAre(IsNear(Vector2f()), IsNear(Vector2f(1, 0))));
}

TEST(Kelvinlet, SingularSetUpsMoveSanelyOrNotAtAll) {
    RegularizedKelvinlet k;
    // The centre (0, 0, 2) lies on the mirror plane x = 0, so the grab and its mirror image
    // coincide. The forces (2, 2, 0) and (-2, 2, 0) cancel in x, and half of the y force remains.
    EXPECT_THAT(k.GetDisplacementsMirror(Strand[2], {2, 2, 0}, 0, Strand, MirrorInX, true)[2],
                IsNear(Vector3f(0, 1, 0)));
    // The centre is the root that is to be held, two demands that cannot both be met, so no point
    // moves.
    EXPECT_THAT(k.GetDisplacements(Strand[0], {2, 0, 0}, 0, Strand, true), Each(Vector3f()));
    k.SetPoissonRatio(1);
    EXPECT_THAT(k.GetDisplacements(Strand[2], {2, 0, 0}, 0, Strand, true), Each(Vector3f()));
    // Restores a usable ratio, so that the zero epsilon alone accounts for the next result.
    k.SetPoissonRatio(0.2f);
    k.epsilon_ = 0;
    EXPECT_THAT(k.GetDisplacements(Strand[2], {2, 0, 0}, 0, Strand, false), Each(Vector3f()));
    k.type_ = KelvinletType::Affine;
    EXPECT_THROW(k.GetDisplacementsMirror({}, {}, 1, Strand, MirrorInX, true), std::logic_error);
}

TEST(Kelvinlet, RungeKuttaKeepsATwistOnItsCircleAndStrandsFadeToTheRoot) {
    RegularizedKelvinlet k;
    k.type_ = KelvinletType::Twist;
    const std::vector<Vector3f> points(5, {1, 0, 0});
    // One straight step leaves the circle along its tangent: a step of length d ends at a distance
    // of sqrt(1 + d * d), which passes 1.1 once d is above about 0.46.
    EXPECT_GT((points[0] + k.GetDisplacements({}, {}, 1, points, false)[0]).length(), 1.1f);
    k.integration_ = RegularizedKelvinlet::RK4;
    EXPECT_NEAR((points[0] + k.GetDisplacements({}, {}, 1, points, false)[0]).length(), 1, 0.01);

    const auto faded = k.GetDisplacements({}, {}, 1, points, true);
    EXPECT_EQ(faded[0], Vector3f());
    // The five points coincide, so the fade has to come from their index and not from lengths
    // along the strand. Point 1 of 4 gets half of the tip's movement, more than the quarter a
    // linear fade would give.
    EXPECT_THAT(faded[1], IsNear(faded[4] / 2));
    EXPECT_THAT(k.GetDisplacementsMirror({}, {}, 1, points, Xform3f::Identity(), false), Each(Vector3f()));
}

}  // namespace
}  // namespace Quorvel::Plumara
