#include <Eigen/Geometry>

#include "Ruvo/solver/Pbd/ParticleSimulationModel.h"
#include "Ruvo/solver/Pbd/TimeStepParticleController.h"
#include "SolverTestTools.h"

namespace Quorvel::Ruvo::PBD {
namespace {

using namespace Testing;

constexpr Real Stiff = 1e6f;
constexpr auto Unturned = Quaternionr::Identity();

class Constraints : public testing::Test {
protected:
    /// Starts afresh with particles of mass 1, which are elastons when they have an inertia.
    void Place(const std::vector<Vector3r>& positions, Real inertia = 0) {
        model.cleanup();
        for (const Vector3r& p : positions) {
            inertia == 0 ? model.AddParticle(p, {}, 1, {}, 0)
                         : model.AddParticle(p, {}, 1, {}, 0, Unturned, {}, Vector3r::Filled(inertia), false);
        }
    }

    void Add(ConstraintType type, const Vector3r& stiffness, const IdArray& ids = {0, 1, 2, 3}, unsigned passes = 1) {
        model.AddConstraint(type, ids, stiffness, passes);
    }

    void Project(unsigned passes) {
        TimeStepParticleController{.positionIterCount = passes}.Step2_PositionConstraintProjection(model);
    }

    /// Read only: a component of it is not the particle's, and setting one would be lost.
    const Vector3r x(int i) const { return Vector3r(model.getParticles().positions[i]); }
    void SetX(int i, const Vector3r& position) { model.getParticles().positions[i] = Position(position); }
    Real& w(int i) { return model.getParticles().inverseMasses[i]; }
    Quaternionr& q(int i) { return model.getOrientations().rotations[i]; }
    Real& wq(int i) { return model.getOrientations().inverseInertias[i]; }
    Real Force() const { return model.getConstraints().GetForce(0); }

    ParticleSimulationModel model;
};

TEST_F(Constraints, DistanceRemovesItsShareOfTheErrorInAnyNumberOfPassesSplitByMass) {
    for (const unsigned passes : {1, 7}) {
        Place({{0, 0, 0}, {0, 1, 0}});
        Add(ConstraintType_PBD_Distance, {0.5, 0, 0}, {0, 1}, passes);
        w(1) = 3;
        SetX(1, {0, 3, 0});
        Project(passes);
        EXPECT_THAT(x(0), IsNear(Vector3r(0, 0.25, 0)));
        EXPECT_THAT(x(1), IsNear(Vector3r(0, 2.25, 0)));
    }
}

TEST_F(Constraints, DistancesPartCoincidentParticlesAlongXAndLeaveFixedOnes) {
    for (const auto type : {ConstraintType_PBD_Distance, ConstraintType_XPBD_Distance, ConstraintType_XPBD_DistanceX}) {
        Place({{0, 0, 0}, {0, 2, 0}});
        Add(type, {Stiff, Stiff, 1});
        SetX(1, x(0));
        w(0) = w(1) = 0;
        Project(1);
        EXPECT_EQ(x(1), Vector3r());
        EXPECT_EQ(Force(), 0);

        w(0) = w(1) = 1;
        Project(1);
        EXPECT_THAT(x(0), IsNear(Vector3r(-1, 0, 0)));
        EXPECT_THAT(x(1), IsNear(Vector3r(1, 0, 0)));
    }
}

TEST_F(Constraints, CompliantDistanceSettlesAtItsComplianceAndForgetsItsForceEachStep) {
    Place({{0, 0, 0}, {1, 0, 0}});
    Add(ConstraintType_XPBD_Distance, {1, 0, 0});
    model.getParticles().positions[1].x() = 4;
    Project(10);
    EXPECT_THAT(x(0), IsNear(Vector3r(1, 0, 0)));
    EXPECT_NEAR(Force(), 1, 1e-5);
    Project(1);
    EXPECT_NEAR(Force(), 1. / 3, 1e-5);

    model.getConstraints().SetStiffness(0, {0, 0, 0}, 1);
    Project(1);
    EXPECT_NEAR(Force(), 1e-6 / 3, 1e-9);
}

TEST_F(Constraints, ExtendedDistanceHasTwoStiffnessesAndAScaledRestLength) {
    Place({{0, 0, 0}, {2, 0, 0}});
    Add(ConstraintType_XPBD_DistanceX, {Stiff, 0, 0.5});
    Project(1);
    EXPECT_NEAR(Distance(x(0), x(1)), 1, 1e-4);

    model.getConstraints().SetStiffness(0, {Stiff, 0, 0}, 1);
    model.getConstraints().SetStiffness(0, {Stiff, 0, 2}, 1);
    Project(1);
    EXPECT_NEAR(Distance(x(0), x(1)), 1, 1e-4) << "slack in compression";

    model.getConstraints().SetStiffness(0, {0, Stiff, 2}, 1);
    Project(1);
    EXPECT_NEAR(Distance(x(0), x(1)), 4, 1e-4);
    EXPECT_LT(Force(), 0);
}

TEST_F(Constraints, BendingRestoresTheAngleAndKeepsTheCentreOfMass) {
    // To first order, a pass on the squared error halves it; a compliance of 1 leaves 1 / (4 + 1) of it.
    const std::tuple<ConstraintType, Real, Real> cases[] = {{ConstraintType_PBD_Bending, 1, 0.5},
                                                            {ConstraintType_XPBD_Bending, 0.01, 0.2}};
    for (const auto& [type, stiffness, remainder] : cases) {
        Place({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
        Add(type, {stiffness, 0, 0});
        model.getParticles().positions[2].x() = 0.05f;
        Project(1);
        EXPECT_NEAR(GetRestCosine(model.getBodies(), {0, 1, 2}) / 0.05, remainder, 0.02);
        EXPECT_THAT(x(0) + x(1) + x(2), IsNear(Vector3r(1.05, 1, 0)));

        const Vector3r end = x(2);
        SetX(0, x(1));
        Project(1);
        EXPECT_EQ(x(2), end) << "an edge without length";
    }
}

TEST_F(Constraints, BendingBendsACornerOfAnySizeAlike) {
    // A small bend of long edges weighs little in the projection: what keeps a straight corner from dividing by 0 must
    // not outweigh it.
    const auto bend = [&](Real size, Real across) {
        Place({{size, 0, 0}, {0, 0, 0}, {0, size, 0}});
        Add(ConstraintType_PBD_Bending, {1, 0, 0});
        SetX(2, {across * size, size, 0});
        Project(1);
        return std::array{x(0) / size, x(1) / size, x(2) / size};
    };
    for (const Real across : {0.05f, 0.005f}) {
        const auto one = bend(1, across);
        for (const Real size : {0.01f, 7.3f, 100.f}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", across " << across);
            const auto scaled = bend(size, across);
            for (int k = 0; k < 3; ++k) EXPECT_THAT(scaled[k], IsNear(one[k], 1e-6));
        }
    }
}

TEST_F(Constraints, StretchShearBringsSegmentAndFrameTogether) {
    const std::pair<ConstraintType, IdArray> cases[] = {{ConstraintType_PBD_StretchShear, {0, 0, 1}},
                                                        {ConstraintType_XPBD_StretchShear, {0, 0, 1}},
                                                        {ConstraintType_PBD_ElastonStretchShear, {0, 1, 0}},
                                                        {ConstraintType_XPBD_ElastonStretchShear, {0, 1, 0}}};
    for (const auto& [type, ids] : cases) {
        SCOPED_TRACE(type);
        Place({{0, 0, 0}, {0, 0, 2}}, type >= ConstraintType_PBD_ElastonStretchShear ? 2 : 0);
        Add(type, Vector3r::Filled(Stiff), ids);

        // Half the relative mobility is the frame's, so one pass removes a small shear.
        model.getParticles().positions[1].x() = 0.02f;
        Project(1);
        EXPECT_THAT(x(1) - x(0), IsNear(2 * ThirdDirector(q(0)), 2e-4));
        EXPECT_NEAR(ThirdDirector(q(0)).x(), 0.005, 1e-4);

        SetX(1, {1, 1, 3});
        Project(100);
        EXPECT_THAT(x(1) - x(0), IsNear(2 * ThirdDirector(q(0)), 1e-4));
        EXPECT_NEAR(q(0).SquaredNorm(), 1, 1e-5);
    }
}

// An orientation turns by twice the change of its quaternion, and stands in a shape for points of its inertia: weighed
// otherwise, its corrections would push or spin a free body.
TEST_F(Constraints, TurnsTooSmallForAFloatAddUp) {
    // Each turn is far below a float's step at the rotation's components, and would be lost whole on them.
    const auto angle = [](const QuaternionT<double>& q) { return 2 * std::atan2(q.imag.length(), q.real); };
    Place({{0, 0, 0}}, 1);
    q(0) = Turn(1, {1, 0, 0});
    const double start = angle(model.getOrientations().Get(0));
    for (int i = 0; i < 1000; ++i) model.getBodies().Turn(0, 1, Vector3r(1e-8f, 0, 0) * q(0));
    const QuaternionT<double> turned = model.getOrientations().Get(0);
    EXPECT_NEAR(angle(turned) - start, 2e-5, 1e-9);
    EXPECT_NEAR(turned.SquaredNorm(), 1, 1e-6);
}

TEST_F(Constraints, CorrectionsKeepTheMomentumAndTheAngularMomentum) {
    // The regular tetrahedron of equal masses is as wide every way, so that its rest moment turns nothing; the corner
    // of a cube is not, and a fit tilted by its rest moment would spin it.
    const std::vector<Vector3r> rod = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                                tetrahedron = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
                                corner = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::tuple<ConstraintType, IdArray, const std::vector<Vector3r>&, Real, Real> cases[] = {
        {ConstraintType_PBD_Bending, {0, 1, 2}, rod, 0, 0.5f},
        {ConstraintType_XPBD_Bending, {0, 1, 2}, rod, 0, 0.5f},
        {ConstraintType_PBD_StretchShear, {0, 0, 1}, rod, 0, 0.5f},
        {ConstraintType_XPBD_StretchShear, {0, 0, 1}, rod, 0, 0.5f},
        {ConstraintType_PBD_ElastonStretchShear, {0, 1, 2}, rod, 0.3f, 0.5f},
        {ConstraintType_XPBD_ElastonStretchShear, {0, 1, 2}, rod, 0.3f, 0.5f},
        {ConstraintType_PBD_ElastonStretchShear2, {0, 1}, rod, 0.3f, 0.5f},
        {ConstraintType_PBD_ShapeMatching, {0, 1, 2, 3}, tetrahedron, 0, 1},
        {ConstraintType_PBD_ElastonShapeMatching, {0, 1, 2, 3}, tetrahedron, 0.3f, 1},
        {ConstraintType_PBD_ElastonShapeMatching, {0, 1, 2, 3}, corner, 0.3f, 1},
        {ConstraintType_PBD_ElastonShapeMatching, {0, 1, 2, 3}, corner, 0.1f, 0.01f}};
    for (const auto& [type, ids, body, inertia, firstInverseMass] : cases) {
        SCOPED_TRACE(type);
        Place(body, inertia);
        w(0) = firstInverseMass;
        Add(type, {1, 1, 1}, ids);
        const Span<const LocalId> slots = model.getConstraints().GetOrientations(0);
        const std::vector<LocalId> orientations(slots.begin(), slots.end());  // Projecting rearranges the store.
        std::vector<Quaternionr> turned;
        for (const LocalId o : orientations) {
            q(o) = Turn(0.01f + 0.003f * static_cast<Real>(turned.size()), {1, 2, -1.f * turned.size()}) * q(o);
            turned.push_back(q(o));
        }
        SetX(1, x(1) + Vector3r(0.004f, -0.003f, 0.002f));
        std::vector<Vector3r> before;
        for (int i = 0; i < static_cast<int>(body.size()); ++i) before.push_back(x(i));
        Project(1);

        Vector3r momentum, angularMomentum;
        for (int i = 0; i < static_cast<int>(body.size()); ++i) {
            const Vector3r push = (x(i) - before[i]) / w(i);
            momentum += push;
            angularMomentum += Cross(before[i], push);
        }
        for (std::size_t k = 0; k < orientations.size(); ++k) {
            const LocalId o = orientations[k];
            angularMomentum += (2 / wq(o)) * (q(o) * turned[k].Conjugate()).imag;
        }
        EXPECT_THAT(momentum, IsNear(Vector3r(), 1e-6));
        EXPECT_THAT(angularMomentum, IsNear(Vector3r(), 1e-6));
        EXPECT_GT(Distance(x(1), before[1]), 1e-4) << "it did something";
    }
}

TEST_F(Constraints, ATwistedRodUntwists) {
    for (const auto type : {ConstraintType_PBD_BendTwist, ConstraintType_XPBD_BendTwist,
                            ConstraintType_PBD_ElastonBendTwist, ConstraintType_XPBD_ElastonBendTwist}) {
        for (const Real sign : {1, -1}) {
            SCOPED_TRACE(type);
            const bool onRod = GetConstraintParticleCount(type) == 4;
            Place({{0, 0, 0}, {0, 0, 1}, {0, 1, 2}}, onRod ? 0 : 1);
            if (!onRod) q(1) = Turn(0.7f, {1, 0, 0});
            Add(type, Vector3r::Filled(Stiff), onRod ? IdArray{0, 0, 1, 2} : IdArray{0, 1});

            const Quaternionr rest = q(1);
            wq(0) = 0;
            q(1) = sign * (rest * Turn(1, {0, 0, 1}));
            Project(30);
            EXPECT_EQ(q(0), Unturned);
            EXPECT_THAT(q(1).ToMatrix(), IsNear(rest.ToMatrix(), 1e-4));
        }
    }
}

TEST_F(Constraints, OnlyCompliantRodsHaveAStiffnessForEachAxis) {
    for (const auto type : {ConstraintType_PBD_ElastonBendTwist, ConstraintType_XPBD_ElastonBendTwist}) {
        Place({{0, 0, 0}, {0, 0, 1}}, 1);
        Add(type, {1, 1, 0});
        q(1) = Turn(0.1f, {1, 0, 1});
        const Vector3r before = q(1).imag;
        Project(1);

        // A compliance of 0.02 against two unit inverse inertias leaves 1 / 101.
        const bool compliant = type == ConstraintType_XPBD_ElastonBendTwist;
        const Vector3r after = DarbouxVector(q(0), q(1)).imag;
        EXPECT_NEAR(after.x() / before.x(), compliant ? 0.0099 : 0, 2e-3);
        EXPECT_NEAR(after.z() / before.z(), compliant ? 1 : 0, 2e-3);
        EXPECT_EQ(model.getConstraints().GetStiffness(0), Vector3r(1, 1, compliant ? 0 : 1));
        EXPECT_NEAR(Force(), compliant ? before.x() / 2.02 : 0, 1e-5);
    }
}

// The experimental constraints are not symmetric, so they are held against their formulas in another library's algebra.
TEST_F(Constraints, ExperimentalElastonRodsFollowTheirFormulas) {
    using Q = Eigen::Quaternionf;
    using V = Eigen::Vector3f;
    const auto read = [&](int i) { return Q(q(i).real, q(i).imag.x(), q(i).imag.y(), q(i).imag.z()); };
    const auto pure = [](const V& v) { return Q(0, v.x(), v.y(), v.z()); };
    const auto add = [](const Q& a, float s, const Q& b) { return Q(a.coeffs() + s * b.coeffs()).normalized(); };

    for (const auto type : {ConstraintType_PBD_ElastonCosserat, ConstraintType_PBD_ElastonStretchShear2}) {
        Place({{0, 0, 0}, {2, 0, 0}}, 1);
        q(0) = Turn(-0.5f, {1, 0, 0});
        q(1) = Turn(0.4f, {1, 2, 0});
        Add(type, {0.5, 0, 0});
        const Q rest = read(0).conjugate() * read(1);
        const bool cosserat = type == ConstraintType_PBD_ElastonCosserat;
        const Q toSegment = Q::FromTwoVectors(rest * V::UnitZ(), read(0).conjugate() * V::UnitX());
        SetX(1, {2.5, 0.5, -0.25});
        q(0) = Turn(0.3f, {0, 1, 1});
        wq(1) = 2;

        // Each orientation is weighed by its inertia about its own angle, which a quaternion correction turns twice
        // as far.
        Q q0 = read(0), q1 = read(1);
        V push;
        if (cosserat) {
            // Seen from the first elaston.
            const Q relative = q0.conjugate() * q1;
            const V director = toSegment * relative * V::UnitZ(), segment = q0.conjugate() * V(x(1).data());
            const V step = 0.5f * (segment / 2 - director) / (2.f / 2 + 3 * 2);
            const V second = toSegment.conjugate() * director.cross(step) * 2;
            push = q0 * step;
            std::tie(q0, q1) = std::pair(add(q0, 0.5f, q0 * pure(segment.cross(step) - second)),
                                         add(q1, 1, q0 * pure(second) * relative));
            const Q strain = pure(0.5f * ((q0.conjugate() * q1).vec() - rest.vec()) / 3);
            std::tie(q0, q1) = std::pair(add(q0, 1, q1 * strain), add(q1, -2, q0 * strain));
        } else {
            // Seen from the first elaston, which also carries the segment.
            const Q frame = q0.conjugate() * q1;
            const V segment = q0.conjugate() * V(x(1).data());
            const V step = 0.5f * (segment / 2 - frame * V::UnitZ()) / (2.f / 2 + 3 * 2);
            const Q g = pure(step) * frame * pure(-V::UnitZ());
            push = q0 * step;
            const Q first((q1 * g.conjugate()).coeffs() + 0.5f * (q0 * pure(segment.cross(step))).coeffs());
            std::tie(q0, q1) = std::pair(add(q0, 1, first), add(q1, 2, q0 * g));
        }

        Project(1);
        EXPECT_THAT(x(0), IsNear(Vector3r(push.x(), push.y(), push.z())));
        EXPECT_THAT(x(0) + x(1), IsNear(Vector3r(2.5, 0.5, -0.25)));
        EXPECT_TRUE(read(0).isApprox(q0, 1e-5f) && read(1).isApprox(q1, 1e-5f)) << type;
    }
}

TEST_F(Constraints, TheCosseratPairKeepsItsShapeWhereverItPoints) {
    Place({{0, 0, 0}, {0, 0.5f, 1}}, 1);
    q(0) = Turn(0.6f, {1, 0, 0});
    q(1) = Turn(0.9f, {0, 1, 1});
    Add(ConstraintType_PBD_ElastonCosserat, Vector3r::Filled(Stiff));
    const Quaternionr rest = DarbouxVector(q(0), q(1));
    const Vector3r segment = q(0).Conjugate().Rotate(x(1) - x(0));

    // Turned as one, it is at rest.
    const Quaternionr turn = Turn(2, {1, 2, 3});
    for (int i = 0; i < 2; ++i) SetX(i, turn.Rotate(x(i))), q(i) = turn * q(i);
    const Vector3r end = x(1);
    const Quaternionr turned = q(1);
    Project(10);
    EXPECT_THAT(x(0), IsNear(Vector3r(), 1e-5));
    EXPECT_THAT(x(1), IsNear(end, 1e-5));
    EXPECT_THAT(q(1).ToMatrix(), IsNear(turned.ToMatrix(), 1e-5));

    // Bent, it returns to its shape, seen from the first elaston, about its centre of mass.
    q(1) = Turn(0.5f, {1, 0, 0}) * q(1);
    SetX(1, x(1) + Vector3r(0.3f, -0.2f, 0.1f));
    const Vector3r sum = x(0) + x(1);
    Project(200);
    EXPECT_THAT(DarbouxVector(q(0), q(1), rest).ToMatrix(), IsNear(rest.ToMatrix(), 1e-3));
    EXPECT_THAT(q(0).Conjugate().Rotate(x(1) - x(0)), IsNear(segment, 1e-3));
    EXPECT_THAT(x(0) + x(1), IsNear(sum, 1e-4));
}

TEST_F(Constraints, TheRelativeFramePairTurnedAsOneIsAtRest) {
    for (const Quaternionr& turn : {Turn(2, {1, 2, 3}), Turn(0.5f, {1, 0, 0}), Turn(3, {0, 1, -1}),
                                    Turn(-1.2f, {2, -1, 0.5f}), Turn(1.5f, {0, 0, 1})}) {
        SCOPED_TRACE(testing::Message() << turn.real << " " << turn.imag);
        // Without strain: the segment lies along the second elaston's Z axis as the first sees it.
        Place({{0, 0, 0}, {0, 0, 0}}, 1);
        q(1) = Turn(0.9f, {0, 1, 1});
        SetX(1, 1.5f * ThirdDirector(q(1)));
        Add(ConstraintType_PBD_ElastonStretchShear2, Vector3r::Filled(Stiff));
        for (int i = 0; i < 2; ++i) SetX(i, turn.Rotate(x(i))), q(i) = turn * q(i);
        const Vector3r end = x(1);
        const Quaternionr first = q(0), second = q(1);
        Project(10);
        EXPECT_THAT(x(0), IsNear(Vector3r(), 1e-5));
        EXPECT_THAT(x(1), IsNear(end, 1e-5));
        EXPECT_THAT(q(0).ToMatrix(), IsNear(first.ToMatrix(), 1e-5));
        EXPECT_THAT(q(1).ToMatrix(), IsNear(second.ToMatrix(), 1e-5));
    }
}

const std::vector<Vector3r> Tetrahedron = {{100, 0, 0}, {101, 0, 0}, {100, 1, 0}, {100, 0, 1}};

TEST_F(Constraints, ADeformedTetrahedronRecoversRigidly) {
    const Quaternionr turn = Turn(2, {1, 2, 3});
    const Vector3r restCentre = (Tetrahedron[0] + Tetrahedron[1] + Tetrahedron[2] + Tetrahedron[3]) / 4;
    // The last apex is pushed through the base. The rigid shape nearest to that is turned well away from the turn.
    for (const Vector3r& apex : {Vector3r(100.5, 0.3, 1.2), Vector3r(100.2, 0.2, 0), Vector3r(100, 0, -0.5)}) {
        SCOPED_TRACE(testing::Message() << "apex " << apex);
        Place(Tetrahedron);
        Add(ConstraintType_PBD_ShapeMatching, {1, 0, 0});
        SetX(3, apex);
        for (int i = 0; i < 4; ++i) SetX(i, turn.Rotate(x(i)));
        const Vector3r deformed[] = {x(0), x(1), x(2), x(3)};
        const Vector3r sum = x(0) + x(1) + x(2) + x(3);
        Project(1);

        const auto axes = Geometry::Matrix3f::FromColumns(x(1) - x(0), x(2) - x(0), x(3) - x(0));
        EXPECT_THAT(axes.transposed() * axes, IsNear(Geometry::Matrix3f::Identity(), 1e-4));
        EXPECT_GT(Dot(Cross(axes.column(0), axes.column(1)), axes.column(2)), 0) << "mirrored";
        if (apex.z() > 0) {
            EXPECT_THAT(axes, IsNear(turn.ToMatrix(), 0.35));
        }
        EXPECT_THAT(x(0) + x(1) + x(2) + x(3), IsNear(sum, 1e-3));
        // It takes the nearest rigid shape, which leaves the particles no net turn.
        Real fitted = 0, turned = 0;
        for (int i = 0; i < 4; ++i) {
            fitted += (x(i) - deformed[i]).lengthSquared();
            turned += (sum / 4 + turn.Rotate(Tetrahedron[i] - restCentre) - deformed[i]).lengthSquared();
        }
        EXPECT_LT(fitted, turned + 1e-4f);
    }
}

TEST_F(Constraints, ShapeMatchingIsAnchoredByFixedParticles) {
    Place(Tetrahedron);
    w(0) = w(1) = 0;
    Add(ConstraintType_PBD_ShapeMatching, {0.5, 0, 0});
    Project(3);
    for (int i = 0; i < 4; ++i) EXPECT_THAT(x(i), IsNear(Tetrahedron[i], 1e-4));

    model.getParticles().positions[2].y() = 2;
    Project(1);
    EXPECT_EQ(x(0), Tetrahedron[0]);
    EXPECT_THAT(x(2), IsNear(Vector3r(100, 1.5, 0), 1e-3));
}

TEST_F(Constraints, ElastonsLetAFlatShapeMatchAndTurnOnlyAsFarAsItFromRest) {
    const std::vector<Vector3r> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (const auto type : {ConstraintType_PBD_ShapeMatching, ConstraintType_PBD_ElastonShapeMatching}) {
        Place(square);
        EXPECT_THAT([&] { Add(type, {1, 0, 0}); }, Raises("Constraint initialization failed."));
    }

    Place(square, 1);
    Add(ConstraintType_PBD_ElastonShapeMatching, {1, 0, 0});
    const Quaternionr turn = Turn(0.5f, {1, 1, 0});
    for (int i = 0; i < 4; ++i) SetX(i, turn.Rotate(1.5f * x(i))), q(i) = turn;
    Project(1);
    EXPECT_THAT(x(2), IsNear(turn.Rotate(square[2])));
    EXPECT_THAT(q(2).ToMatrix(), IsNear(turn.ToMatrix()));
}

/// The highest energy and the lowest angular momentum about the spin's axis that a body reaches in free flight, as
/// shares of those it starts with.
struct FreeFlight {
    Real highestEnergy = 1;
    Real lowestMomentum = 1;
};

/// A body of the table below and what holds it.
struct FlightCase {
    ConstraintType type;
    const std::vector<Vector3r>& body;
    Real inertia;  ///< 0 for plain particles.
    const Vector3r& axis;
    bool turnedApart = false;  ///< Whether the elastons start in orientations of their own, which the constraint takes
                               ///< for its rest.
    Real spin = 3;
    bool elastonsStill = false;  ///< Whether the elastons start without a spin of their own.
    bool turnedAsOne = false;    ///< Whether the body starts turned as a whole from where it lies without strain.
    bool heldTogether = false;   ///< Whether stiff distance constraints also keep the body's edges.
    bool overlapping = false;    ///< Whether a second constraint of the type holds particles 0, 1, 2 and 4.
};

/// A small body spun at 3 rad/s about its centre of mass, with nothing on it but its own constraint, or two of a kind
/// that share three particles, for 10 s: as weak and as stiff as a constraint comes, in one pass a step and in many,
/// at the origin and far from it, in steps of 0.01 s, of a quarter and of an eighth of that. A spin only loses energy
/// in these steps, which take a chord for the arc and draw the body back in, so 0.1 % is room for rounding. The angular
/// momentum of a free body about its centre is kept by every constraint, and the steps lose some of it, but it never
/// turns back. A body turned as a whole from where it has no strain has none.
///
/// The velocities come from positions kept in double. In float, as the constraints compute, each correction would be
/// rounded to a float's step at the particle's coordinates, and that rounding would enter them: a bent triple held only
/// at its angle flies apart to some 56 units across, where a float keeps a position to some 4e-6 and most of its fading
/// corrections would be lost whole on the particles far out, and it would gain 0.84 % at 0.01 s; at 0.0025 s most
/// bodies would gain up to 30 % far from the origin and stretch-shear rods 10 % at it. Orientations likewise keep what
/// their floats cannot hold: rounded at each turn, at 0.00125 s a weak constraint in many passes would gain up to 15 %
/// on the experimental pair, 0.8 % on stretch-shear rods and 0.6 % on Cosserat elastons. That step, where rounding
/// shows most, flies only such constraints, on bodies that turn.
///
/// Each step, axis and place is a test of its own, so that the sanitizers' run of each stays short.
class FreeFlights : public Constraints, public testing::WithParamInterface<std::tuple<Real, int, bool>> {
protected:
    FreeFlight Fly(const FlightCase& c, Real h, const Vector3r& spinAxis, Real stiffness, unsigned passes,
                   const Vector3r& offset, bool unequal) {
        const int count = static_cast<int>(c.body.size());
        const Quaternionr whole = c.turnedAsOne ? Turn(2, {1, 2, 3}) : Unturned;
        const Vector3r axis = whole.Rotate(spinAxis);
        std::vector<Vector3r> body;
        for (const Vector3r& point : c.body) body.push_back(whole.Rotate(point) + offset);
        Place(body, c.inertia);
        const Real masses[] = {1, 3, 0.5f, 2, 1.5f};
        Vector3r centre;
        Real mass = 0;
        for (int i = 0; i < count; ++i) {
            if (unequal) w(i) = 1 / masses[i];
            centre += x(i) / w(i), mass += 1 / w(i);
        }
        centre /= mass;
        Vector3r* const v = model.getParticles().velocities.data();
        OrientationData& orientations = model.getOrientations();
        for (int i = 0; i < count; ++i) {
            v[i] = c.spin * Cross(axis, x(i) - centre);
            if (c.inertia > 0 && !c.elastonsStill) orientations.angularVelocities[i] = c.spin * axis;
        }
        if (c.turnedApart) {
            const Quaternionr turns[] = {Turn(0.5f, {0, 1, 1}), Turn(-0.4f, {1, 2, 0}), Turn(1.2f, {2, 0, 1}),
                                         Turn(1.9f, {1, 3, 2}), Turn(-0.8f, {3, 1, 1})};
            for (int i = 0; i < count; ++i) orientations.oldRotations[i] = q(i) = turns[i];
        }
        for (int i = 0; i < count && c.inertia > 0; ++i) orientations.oldRotations[i] = q(i) = whole * q(i);
        // After the velocities, which a rod's segments take up. The extended distance keeps its length.
        const bool extended = c.type == ConstraintType_XPBD_DistanceX;
        Add(c.type, {stiffness, stiffness, extended ? 1 : stiffness}, {0, 1, 2, 3}, passes);
        if (c.overlapping) Add(c.type, {stiffness, stiffness, stiffness}, {0, 1, 2, 4}, passes);
        for (unsigned edge = 0; c.heldTogether && edge + 1 < c.body.size(); ++edge)
            Add(ConstraintType_PBD_Distance, Vector3r::Filled(1), {edge, edge + 1}, passes);
        // Every orientation counts, a rod's segments too, by its mean inertia.
        const auto measure = [&] {
            Real energy = 0;
            Vector3r momentum;
            for (int i = 0; i < count; ++i) {
                energy += v[i].lengthSquared() / (2 * w(i));
                momentum += Cross(x(i) - centre, v[i]) / w(i);
            }
            for (LocalId o = 0; o < orientations.size(); ++o) {
                if (!model.GetValidOrientations().IsValid(o) || wq(o) == 0) continue;
                energy += orientations.angularVelocities[o].lengthSquared() / (2 * wq(o));
                momentum += orientations.angularVelocities[o] / wq(o);
            }
            return std::pair(energy, Dot(momentum, axis));
        };
        const auto [startEnergy, startMomentum] = measure();
        FreeFlight flight;
        const TimeStepParticleController controller{.positionIterCount = passes};
        for (int step = 0; step < static_cast<int>(std::lround(10 / h)); ++step) {
            controller.Step(model, h);
            const auto [energy, momentum] = measure();
            flight.highestEnergy = std::max(flight.highestEnergy, energy / startEnergy);
            flight.lowestMomentum = std::min(flight.lowestMomentum, momentum / startMomentum);
        }
        return flight;
    }
};

TEST_P(FreeFlights, NoConstraintGainsEnergyOrTurnsBackTheSpin) {
    const auto [h, axisIndex, far] = GetParam();
    const std::vector<Vector3r> pair = {{0, 0, -0.5f}, {0, 0, 0.5f}}, rod = {{0, 0, -1}, {0, 0, 0}, {0, 0, 1}},
                                rod4 = {{0, 0, -1.5f}, {0, 0, -0.5f}, {0, 0, 0.5f}, {0, 0, 1.5f}},
                                bent = {{-1, 0, 0}, {0, 0.4f, 0}, {1, 0, 0}},
                                tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                bipyramid = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.5f, -0.8f}};
    const Vector3r across = Vector3r(1, 0.3f, 0.1f).normalized(), along(0, 0, 1);
    const FlightCase cases[] = {
        {ConstraintType_PBD_Distance, pair, 0, across},
        {ConstraintType_PBD_Bending, bent, 0, across},
        {ConstraintType_PBD_Bending, bent, 0, across, false, 3, false, false, true},
        {ConstraintType_XPBD_Bending, bent, 0, across, false, 3, false, false, true},
        {ConstraintType_PBD_StretchShear, rod, 0, across},
        {ConstraintType_PBD_BendTwist, rod4, 0, across},
        {ConstraintType_XPBD_Distance, pair, 0, across},
        {ConstraintType_XPBD_Bending, bent, 0, across},
        {ConstraintType_XPBD_StretchShear, rod, 0, across},
        {ConstraintType_XPBD_BendTwist, rod4, 0, across},
        {ConstraintType_XPBD_DistanceX, pair, 0, across},
        {ConstraintType_PBD_ElastonStretchShear, rod, 0.1f, across},
        {ConstraintType_PBD_ElastonStretchShear, rod, 1, across, false, 3, true},
        {ConstraintType_PBD_ElastonBendTwist, pair, 0.1f, across},
        {ConstraintType_PBD_ElastonBendTwist, pair, 0.1f, across, true},
        {ConstraintType_PBD_ElastonBendTwist, pair, 1, across, false, 3, true},
        {ConstraintType_XPBD_ElastonStretchShear, rod, 0.1f, across},
        {ConstraintType_XPBD_ElastonStretchShear, rod, 1, across, false, 3, true},
        {ConstraintType_XPBD_ElastonBendTwist, pair, 0.1f, across},
        {ConstraintType_XPBD_ElastonBendTwist, pair, 0.1f, across, true},
        {ConstraintType_XPBD_ElastonBendTwist, pair, 1, across, false, 3, true},
        {ConstraintType_PBD_ElastonCosserat, pair, 0.1f, across},
        {ConstraintType_PBD_ElastonCosserat, pair, 0.1f, along},
        {ConstraintType_PBD_ElastonCosserat, pair, 0.01f, across, true},
        {ConstraintType_PBD_ShapeMatching, tetrahedron, 0, across},
        {ConstraintType_PBD_ShapeMatching, bipyramid, 0, across, false, 3, false, false, false, true},
        {ConstraintType_PBD_ElastonShapeMatching, tetrahedron, 0.1f, across},
        {ConstraintType_PBD_ElastonShapeMatching, bipyramid, 0.5f, across, true, 3, false, false, false, true},
        {ConstraintType_PBD_ElastonShapeMatching, tetrahedron, 1, across, true, 12},
        {ConstraintType_PBD_ElastonShapeMatching, tetrahedron, 1, across, false, 3, true},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 0.1f, across, false, 3, false, false},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 1, across, false, 3, false, false},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 0.1f, along, false, 3, false, false},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 1, across, false, 3, true, false},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 0.1f, across, false, 3, false, true},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 1, across, false, 3, false, true},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 1, along, false, 3, false, true},
        {ConstraintType_PBD_ElastonStretchShear2, pair, 1, across, false, 3, true, true}};

    const Vector3r place = far ? Vector3r(100, 50, -30) : Vector3r();
    const Vector3r tilted = Vector3r(-0.3f, 0.8f, 0.5f).normalized(), askew = Vector3r(0.6f, -0.2f, 0.77f).normalized();
    const bool shortest = h < 0.002f;
    const std::vector<Real> stiffnesses = shortest ? std::vector{0.1f} : std::vector{0.1f, 1.f};
    const std::vector<unsigned> passCounts = shortest ? std::vector{20u} : std::vector{1u, 20u};
    for (const auto& c : cases) {
        const bool onRod = c.type == ConstraintType_PBD_StretchShear || c.type == ConstraintType_PBD_BendTwist ||
                           c.type == ConstraintType_XPBD_StretchShear || c.type == ConstraintType_XPBD_BendTwist;
        if (shortest && c.inertia == 0 && !onRod) continue;
        const Vector3r spinAxis = axisIndex == 0 ? c.axis : axisIndex == 1 ? tilted : askew;
        for (const Real stiffness : stiffnesses) {
            for (const unsigned passes : passCounts) {
                for (const bool unequal : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "case " << &c - cases << ", type " << c.type << ", inertia " << c.inertia
                                 << ", stiffness " << (stiffness < 1 ? "0.1" : "1") << ", " << passes << " passes, at "
                                 << place << (unequal ? ", unequal masses" : "")
                                 << (c.heldTogether ? ", held together" : ""));
                    const FreeFlight flight = Fly(c, h, spinAxis, stiffness, passes, place, unequal);
                    EXPECT_LT(flight.highestEnergy, 1.001f) << "axis " << spinAxis;
                    EXPECT_GT(flight.lowestMomentum, 0) << "axis " << spinAxis;
                }
            }
        }
    }
}

std::string NameStepAxisAndPlace(const testing::TestParamInfo<std::tuple<Real, int, bool>>& info) {
    const auto [h, axisIndex, far] = info.param;
    return std::string(h < 0.002f  ? "Step00125"
                       : h < 0.01f ? "Step0025"
                                   : "Step01") +
           "AboutAxis" + std::to_string(axisIndex) + (far ? "Far" : "AtOrigin");
}

// The shorter steps too fly about every axis: rounding shows about some and not about others. The shortest flies at
// the origin, where orientations round as they do anywhere.
INSTANTIATE_TEST_SUITE_P(StepsAndAxes, FreeFlights,
                         testing::Combine(testing::Values(0.01f, 0.0025f), testing::Values(0, 1, 2), testing::Bool()),
                         NameStepAxisAndPlace);
INSTANTIATE_TEST_SUITE_P(ShortestStep, FreeFlights,
                         testing::Combine(testing::Values(0.00125f), testing::Values(0, 1, 2), testing::Values(false)),
                         NameStepAxisAndPlace);

}  // namespace
}  // namespace Quorvel::Ruvo::PBD
