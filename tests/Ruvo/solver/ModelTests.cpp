/*
 * Exercises the particle model and its time step controller: how slots are reused, how constraints
 * are grouped, how rod segments gain and lose their orientations, and what a step does to
 * velocities and rotations. The fixture holds one model with references to its arrays, so a test
 * can write a position directly and the next step works from it. Projection is checked by copying
 * a perturbed model, taking the copies along different paths and comparing the results without
 * tolerance. The random numbers come from fixed seeds.
 */
#include <random>

#include "Ruvo/solver/Pbd/ParticleSimulationModel.h"
#include "Ruvo/solver/Pbd/TimeStepParticleController.h"
#include "SolverTestTools.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"

namespace Quorvel::Ruvo::PBD {
namespace {

using namespace Testing;
using testing::ElementsAre;

class Model : public testing::Test {
protected:
    LocalId AddParticle(const Vector3r& x, Real mass = 1, const Vector3r& v = {}) {
        return model.AddParticle(x, v, mass, {}, 0);
    }

    // Unit mass without linear velocity, turned by identity. The orientation made here is found
    // under the same slot number as the particle, which the tests rely on when they index both
    // arrays with one id.
    LocalId AddElaston(const Vector3r& x, const Vector3r& inertia = {1, 1, 1}, const Vector3r& spin = {}) {
        return model.AddParticle(x, {}, 1, {}, 0, Quaternionr::Identity(), spin, inertia, true);
    }

    LocalId Add(ConstraintType type, const IdArray& ids) { return model.AddConstraint(type, ids, {0.9, 0.8, 0.7}, 3); }

    ParticleSimulationModel model;
    // These references need model to be declared before them, since members are initialised in
    // order of declaration. They stay bound to this model; a copy of it has arrays of its own.
    ParticleData& particles = model.getParticles();
    OrientationData& orientations = model.getOrientations();
    TimeStepParticleController controller;
};

TEST_F(Model, ReusedSlotsKeepNothingOfTheirPastAndCompactingMovesNothing) {
    for (int i = 0; i < 4; ++i) AddElaston({i, 0, 0});
    // A second removal of slot 3 and a removal of slot 99, which was never handed out, must both
    // pass without effect.
    for (const LocalId id : {1, 3, 3, 99}) model.RemoveParticle(id);
    // Slots 1 and 3 are free, and the lower one is taken first. Its earlier user had an
    // orientation, so the plain particle must not inherit that or the ellipsoid flag.
    EXPECT_EQ(AddParticle({}), 1u);
    EXPECT_FALSE(model.HasOrientation(1) || particles.ellipsoidFlags[1]);
    EXPECT_EQ(model.AddOrientation({}, {}, {1, 2, 3}), 1u);
    // One number stands for the three moments: 0.5 is the inverse of 2, from inertia {1, 2, 3}.
    EXPECT_EQ(orientations.inverseInertias[1], 0.5);

    // Slots 0, 1 and 2 are in use and 3 is free, so compacting cuts the arrays from four to three.
    // Slot 2 keeps its number, because ids held elsewhere would otherwise point to another
    // particle.
    model.CompactDataArrays();
    EXPECT_EQ(particles.size(), 3u);
    EXPECT_EQ(orientations.size(), 3u);
    EXPECT_EQ(particles.positions[2], Position(2, 0, 0));
    model.cleanup();
    EXPECT_EQ(AddParticle({}), 0u);
}

TEST_F(Model, GroupsAreAFirstFitColouringThatFollowsChanges) {
    for (int i = 0; i < 5; ++i) AddParticle({i, 0, 0});
    // Constraint i joins particles i and i + 1. Constraint 1 shares a particle with 0 and opens a
    // second group; constraint 2 shares one with 1 but none with 0, so it fits back into the
    // first.
    for (const LocalId i : {0, 1, 2}) Add(ConstraintType_PBD_Distance, {i, i + 1});
    model.InitConstraintGroups();
    EXPECT_THAT(model.getConstraintGroups(), ElementsAre(ElementsAre(0, 2), ElementsAre(1)));
    EXPECT_THAT(model.GetParticleConstraints(2, false), ElementsAre(1, 2));
    // With true, constraint 1 is left, in which particle 2 comes last; constraint 2, in which it
    // comes first, drops out.
    EXPECT_THAT(model.GetParticleConstraints(2, true), ElementsAre(1));

    // The groups are rebuilt after the removal: constraint 1 now comes first and takes the first
    // group, which pushes 2 into the second. Slot numbers do not shift.
    model.RemoveConstraint(0);
    model.InitConstraintGroups();
    EXPECT_THAT(model.getConstraintGroups(), ElementsAre(ElementsAre(1), ElementsAre(2)));
    EXPECT_THAT(model.getConstraints().GetParticles(1), ElementsAre(1, 2));
    // The upper bound is exclusive: particles 1 to 3 are still constrained, while particle 4
    // exists without any constraint.
    EXPECT_THAT(model.GetConstrainedParticleIds().GetBounds(), ElementsAre(1, 4));
}

TEST_F(Model, RodSegmentsLiveUntilTheirLastUserGoes) {
    for (int i = 0; i < 3; ++i) AddParticle({i, 0, 0});
    // The ids of forward and backward both end in the pair of particles 0 and 1, in opposite
    // order, and lead to the same orientation 0. The bend uses that one too and adds orientation 1
    // for particles 1 and 2, so three constraints need two orientations.
    const LocalId forward = Add(ConstraintType_PBD_StretchShear, {0, 0, 1});
    const LocalId backward = Add(ConstraintType_XPBD_StretchShear, {2, 1, 0});
    const LocalId bend = Add(ConstraintType_PBD_BendTwist, {0, 0, 1, 2});
    const ValidIdsMap& live = model.GetValidOrientations();
    EXPECT_EQ(live.size(), 2u);
    EXPECT_THAT(model.GetOrientationDependentConstraints(0, false), ElementsAre(forward, backward, bend));

    model.RemoveConstraint(bend);
    EXPECT_FALSE(live.IsValid(1));
    // Removing the same constraint twice must give up its use of orientation 0 once. Neither that
    // nor the direct removal of the segment may free it while backward still needs it.
    model.RemoveConstraint(forward);
    model.RemoveConstraint(forward);
    model.RemoveRodSegment(0, 1);
    EXPECT_TRUE(live.IsValid(0));
    model.RemoveConstraint(backward);
    EXPECT_EQ(live.GetValidIdsSize(), 0u);
}

TEST_F(Model, RodFramesAreCarriedAlongWithoutTwist) {
    AddParticle({0, 0, 0}, 0);
    AddParticle({2, 0, 0}, 0);
    AddParticle({2, 2, 0}, 2, {1, 0, 0});
    Add(ConstraintType_PBD_BendTwist, {0, 0, 1, 2});
    // The third director follows the segment. A quarter turn about y takes z to x, the direction
    // from particle 0 to 1; a further quarter turn about z takes x to y, the direction from 1 to
    // 2. The second frame is thus the first one carried along by the shortest turn.
    const Quaternionr first = Turn(Geometry::Pi / 2, {0, 1, 0}), second = Turn(Geometry::Pi / 2, {0, 0, 1}) * first;
    EXPECT_THAT(orientations.rotations[0].ToMatrix(), IsNear(first.ToMatrix()));
    EXPECT_THAT(orientations.rotations[1].ToMatrix(), IsNear(second.ToMatrix()));
    // The first segment lies between two particles of mass 0 and cannot turn. For the second,
    // 0.125 is 1 / (2 * 2 * 2), with mass 2 and length 2.
    EXPECT_THAT(orientations.inverseInertias, ElementsAre(0, testing::FloatNear(0.125, 1e-6)));
    // Spin follows from the end velocities as r x v / |r|²: (0, 2, 0) x (1, 0, 0) is (0, 0, -2),
    // and divided by 4 gives -0.5 about z.
    EXPECT_THAT(orientations.angularVelocities[1], IsNear(Vector3r(0, 0, -0.5f)));

    // The segment now points straight against the z axis, where the shortest turn from z has no
    // unique axis. Adding the segment again refreshes slot 0 in place, including its old rotation.
    particles.positions[1] = {0, 0, -1};
    EXPECT_EQ(model.AddRodSegmentFromParticles(0, 0, 1, true), 0u);
    EXPECT_THAT(ThirdDirector(orientations.oldRotations[0]), IsNear(Vector3r(0, 0, -1), 1e-3));
    // A direction that is not a number must end in identity, not spread into the rotation.
    particles.positions[1].x() = NAN;
    model.AddRodSegmentFromParticles(0, 0, 1, true);
    EXPECT_EQ(orientations.rotations[0], Quaternionr::Identity());
}

TEST_F(Model, ConstraintsThatCannotBeSetUpLeaveNothingBehind) {
    // Particle 0 is the one with an orientation, and particle 2 has no finite position, so the
    // types below cannot be initialised from these three.
    AddElaston({});
    AddParticle({1, 0, 0});
    AddParticle({NAN, 0, 0});
    for (const unsigned type : {1, 6, 10, 11, 12, 13, 14, 17}) {
        // A new capture for each type, so that exactly one error is expected each time.
        const LogCapture log;
        EXPECT_THAT([&] { Add(ConstraintType(type), {0, 1, 2}); }, Raises("Constraint initialization failed."));
        EXPECT_THAT(log.Errors(), ElementsAre("Constraint initialization failed"));
    }
    for (const unsigned type : {2, 18}) {
        EXPECT_THAT(
            [&] {
                Add(ConstraintType(type), {0, 1});
            },
            Raises("Requested creation of unknown constraint type."));
    }
    EXPECT_EQ(model.GetValidConstraints().size(), 0u);
}

TEST_F(Model, SpeedLimitsBindFreeParticlesOnly) {
    controller.maxSpeed = 4;
    controller.minSpeed = 1;
    // With limits 1 and 4 and a step of 0.5, the upper limit acts before the move: speed 8 becomes
    // 4 and travels 2. The lower one acts after it: speed 0.5 still travels 0.25 and is then set
    // to zero. Speeds of exactly 4 and 1 pass unchanged.
    for (const Real speed : {8., 4., 1., 0.5}) AddParticle({}, 1, {speed, 0, 0});
    const LocalId fixed = AddParticle({}, 0, {1, 1, 1}), removed = AddParticle({}, 1, {2, 0, 0});
    model.RemoveParticle(removed);
    // The old position stays at the origin, so the step derives the velocity of the fixed particle
    // from its displacement: 5 / 0.5 = 10, above the limit yet not clipped. The removed particle
    // keeps velocity 2 and does not move.
    particles.positions[fixed] = {5, 0, 0};

    const LogCapture log;
    controller.Step(model, 0.5);
    const auto alongX = [](auto... values) { return ElementsAre(Vector3r(values, 0, 0)...); };
    const auto alongXWide = [](auto... values) { return ElementsAre(Position(values, 0, 0)...); };
    EXPECT_THAT(particles.velocities, alongX(4, 4, 1, 0, 10, 2));
    EXPECT_THAT(particles.positions, alongXWide(2, 2, 0.5, 0.25, 5, 0));
    EXPECT_EQ(particles.oldPositions, particles.positions);
    EXPECT_THAT(log.Messages(), ElementsAre("Velocity of particle 0 too large: v = 8, clipping",
                                            "Velocity of particle 3 too small: v = 0.5, setting to zero"));
}

TEST_F(Model, OrientationsWithInertiaSpinInWorldSpace) {
    AddElaston({}, {1, 1, 1}, {0, 0, 2});
    AddElaston({}, {0, 0, 0}, {0, 0, 2});
    // Old and current rotation are set together, so that the first step does not take the
    // difference for a spin.
    const Quaternionr start = orientations.rotations[0] = orientations.oldRotations[0] = Turn(1, {1, 0, 0});
    for (int step = 0; step < 100; ++step) controller.Step(model, 0.001f);
    // A hundred steps of 0.001 at spin 2 make a turn of 0.2. It is multiplied from the left, so
    // its axis is the z axis of the world and not that of the tilted body.
    EXPECT_THAT(orientations.rotations[0].ToMatrix(), IsNear((Turn(0.2f, {0, 0, 1}) * start).ToMatrix(), 1e-3));
    EXPECT_THAT(orientations.angularVelocities[0], IsNear(Vector3r(0, 0, 2), 1e-2));
    // Zero inertia keeps the rotation as it was, while the stored spin survives.
    EXPECT_EQ(orientations.rotations[1], Quaternionr::Identity());
    EXPECT_EQ(orientations.angularVelocities[1], Vector3r(0, 0, 2));
}

/// Projection as it is defined: pass by pass, group by group, one constraint at a time, by the formula for one where
/// a class has it beside its lanes.
void ProjectOneByOne(ParticleSimulationModel& model, unsigned passes) {
    model.InitConstraintGroups();
    ConstraintStore& store = model.getConstraints();
    for (unsigned pass = 0; pass < passes; ++pass) {
        for (const std::vector<LocalId>& group : model.getConstraintGroups()) {
            for (const LocalId slot : group) {
                store.VisitRun(store.GetRun(slot), [&]<class C>(Span<C> one) {
                    // The reset belongs to the first pass only, because what a constraint
                    // accumulates has to carry over into the later passes.
                    if (pass == 0) one[0].resetConstraint();
                    if constexpr (requires { &C::solvePositionConstraint; }) {
                        one[0].solvePositionConstraint(model.getBodies());
                    } else {
                        // A class without a formula for one is given a batch of length 1.
                        C::solvePositionConstraints({one.data(), 1, model.getBodies()});
                    }
                });
            }
        }
    }
}

TEST_F(Model, ProjectionOnAnyNumberOfThreadsGivesTheBitsOfGoingGroupByGroup) {
    std::mt19937 random(2);
    const auto jitter = [&] { return Vector3r::Generate([&](int) { return Real(random() % 1000) / 1000; }); };

    // Many short strands with every type of constraint, interleaved, and one chain too long for a single thread.
    constexpr LocalId Strands = 100, Points = 8, ChainPoints = 8400;
    for (LocalId i = 0; i < Strands * Points; ++i) AddElaston(5 * jitter());
    // Particles i, i + 100, i + 200 and i + 300 belong to one strand, so neighbouring slots belong
    // to different strands.
    for (LocalId i = 0; i + 3 * Strands < Strands * Points; ++i) {
        for (int k = 0; k < 4; ++k) {
            const auto type = ConstraintType(random() % 18);
            if (type != ConstraintType_ColliderCapsule) Add(type, {i, i + Strands, i + 2 * Strands, i + 3 * Strands});
        }
    }
    // Stepping previous by one works because no slot has been freed yet and new ids are
    // consecutive.
    for (LocalId i = 0, previous = AddParticle({}, 0); i < ChainPoints; ++i, ++previous) {
        Add(ConstraintType_XPBD_Distance, {previous, AddParticle(jitter())});
    }
    // Leaves 215 empty slots, from 0 to 1498, for grouping and scheduling to skip.
    for (LocalId slot = 0; slot < 1500; slot += 7) model.RemoveConstraint(slot);
    for (Position& position : particles.positions) position += Position(0.1f * jitter());

    ParticleSimulationModel expected = model;
    // The assignment also sets the pass count that the controller uses below.
    ProjectOneByOne(expected, controller.positionIterCount = 2);
    // Guards against an empty comparison: the schedule must really be divided, and projection must
    // really move something.
    EXPECT_GT(expected.GetSchedule().blocks.size(), 3u);
    EXPECT_NE(expected.getParticles().positions, particles.positions);
    for (const int threads : {1, 8}) {
        const ThreadLimit limit(threads);
        ParticleSimulationModel actual = model;
        controller.Step2_PositionConstraintProjection(actual);
        EXPECT_TRUE(actual.getParticles().positions == expected.getParticles().positions);
        EXPECT_TRUE(actual.getOrientations().rotations == expected.getOrientations().rotations);
        EXPECT_TRUE(actual.getOrientations().remainders == expected.getOrientations().remainders);
    }
}

TEST_F(Model, RunsOfAnyLengthGoFourAtATimeWithTheBitsOfOneAtATime) {
    // Runs that leave spare lanes, fixed particles and orientations among moving ones, and rotations near either sign
    // of their rest rotation, so that lanes of one packet choose differently.
    const ConstraintType types[] = {ConstraintType_PBD_Distance,         ConstraintType_XPBD_Distance,
                                    ConstraintType_XPBD_DistanceX,       ConstraintType_PBD_Bending,
                                    ConstraintType_XPBD_Bending,         ConstraintType_PBD_StretchShear,
                                    ConstraintType_PBD_BendTwist,        ConstraintType_XPBD_StretchShear,
                                    ConstraintType_XPBD_BendTwist,       ConstraintType_PBD_ElastonStretchShear,
                                    ConstraintType_PBD_ElastonBendTwist, ConstraintType_XPBD_ElastonStretchShear,
                                    ConstraintType_XPBD_ElastonBendTwist};
    for (const ConstraintType type : types) {
        for (LocalId count = 1; count <= 9; ++count) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << count << " constraints");
            model.cleanup();
            std::mt19937 random(count);
            const auto jitter = [&] { return Vector3r::Generate([&](int) { return Real(random() % 1000) / 1000; }); };
            const auto turn = [&](Real angle) { return Turn(angle * jitter().x(), jitter() - Vector3r::Filled(0.5)); };
            for (LocalId i = 0; i < 4 * count; ++i) {
                AddElaston(5 * jitter());
                orientations.rotations[i] = turn(6);
            }
            // No two constraints share a particle, so all of them can fall into one group. Four
            // lanes then give counts 1 to 9 between one and three packets, with zero to three
            // spare lanes.
            for (LocalId i = 0; i < 4 * count; i += 4) Add(type, {i, i + 1, i + 2, i + 3});

            for (std::size_t i = 0; i < particles.size(); ++i) {
                particles.positions[i] += Position(0.2f * jitter());
                if (random() % 4 == 0) particles.inverseMasses[i] = 0;
            }
            for (std::size_t o = 0; o < orientations.size(); ++o) {
                Quaternionr& q = orientations.rotations[o];
                // q and -q are the same rotation, so the flip changes the sign without changing
                // the pose.
                q = turn(0.3f) * (random() % 2 ? -q : q);
                if (random() % 4 == 0) orientations.inverseInertias[o] = 0;
            }

            // The copy has to be taken before the model itself is projected.
            ParticleSimulationModel expected = model;
            ProjectOneByOne(expected, controller.positionIterCount = 2);
            controller.Step2_PositionConstraintProjection(model);
            EXPECT_TRUE(particles.positions == expected.getParticles().positions);
            EXPECT_TRUE(orientations.rotations == expected.getOrientations().rotations);
            EXPECT_TRUE(orientations.remainders == expected.getOrientations().remainders);
            for (LocalId slot = 0; slot < count; ++slot) {
                EXPECT_EQ(model.getConstraints().GetForce(slot), expected.getConstraints().GetForce(slot));
            }
        }
    }
}

TEST_F(Model, PassesSplitInTwoCallsGiveTheBitsOfOneAnywhere) {
    // Neighbouring floats near 1e5 are 1/128 apart, coarse beside shifts below 0.1, so precision
    // lost between two calls could show here.
    for (const Real far : {0.f, 1e3f, 1e5f}) {
        SCOPED_TRACE(far);
        model.cleanup();
        std::mt19937 random(3);
        const auto jitter = [&] { return Vector3r::Generate([&](int) { return Real(random() % 1000) / 1000; }); };
        for (int i = 0; i < 40; ++i) AddParticle(Vector3r(far, far / 2, -far) + 5 * jitter());
        for (LocalId i = 0; i + 3 < 40; ++i) {
            Add(ConstraintType_PBD_Distance, {i, i + 1});
            Add(ConstraintType_XPBD_Bending, {i, i + 1, i + 2});
            if (i % 7 == 0) Add(ConstraintType_PBD_ShapeMatching, {i, i + 1, i + 2, i + 3});
        }
        for (Position& position : particles.positions) position += Position(0.1f * jitter());

        ParticleSimulationModel split = model;
        controller.Step2_PositionConstraintProjection(model, 0, 5);
        controller.Step2_PositionConstraintProjection(split, 0, 3);
        // The bounds are first pass and end, so 0 to 3 and 3 to 5 make five passes. Starting at 3
        // must continue from the accumulated state, not reset it as pass 0 does.
        controller.Step2_PositionConstraintProjection(split, 3, 5);
        EXPECT_TRUE(split.getParticles().positions == particles.positions);
    }
}

}  // namespace
}  // namespace Quorvel::Ruvo::PBD
