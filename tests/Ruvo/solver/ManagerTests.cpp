/*
 * Tests the solver manager, which sends each description to the engine for its type and keeps id
 * sets, collision detection and drawing in step with the engines. The tests work on sets returned
 * by Create, Select and GetAll, and check that removals, refusals and group changes reach the
 * other parts. Expected ids depend on the order of creation, since each engine counts from 0.
 */
#include "Ruvo/solver/RecordingVisualizer.h"
#include "Ruvo/solver/Scene.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using namespace testing;

constexpr GlobalId FirstCollider = LocalToGlobal(0, ColliderSolverTypeId);

class Manager : public Test, public Scene {
protected:
    // The buffer is sized from the set's count, and the mask asks for ids alone, so the other
    // fields keep their defaults.
    std::vector<GlobalId> GetIds(const ParticleSet* set) const {
        std::vector<ParticleDescription> particles(solver.GetCount(set));
        solver.GetInformation(set, particles.data(), ParticleInformation_Id);
        std::vector<GlobalId> ids;
        for (const ParticleDescription& particle : particles) ids.push_back(particle.id);
        return ids;
    }

    // This set follows the solver's content: it is fetched once, before there are particles, and
    // later counts reflect what has been added and removed.
    const ParticleSet* all = solver.GetAll<ParticleSet>();
    const ParticleDescription plain = Particle({}), sphere = Body(ParticleType_CollisionSphere, {});
};

TEST_F(Manager, RoutesByMaskedType) {
    GlobalId ids[3];
    const ParticleSet* mixed = solver.Create(std::vector{sphere, plain, sphere}, ParticleInformation_All, ids);
    EXPECT_THAT(ids, ElementsAre(FirstCollider, 0, FirstCollider + 1));
    // The ids come back in batch order, but the set lists the position-based particle first,
    // although a sphere led the batch.
    EXPECT_THAT(GetIds(mixed), ElementsAre(0, FirstCollider, FirstCollider + 1));
    // The mask hides the type, so the sphere is made as a position-based particle and gets id 1.
    EXPECT_THAT(GetIds(solver.Create(std::vector{sphere}, ParticleInformation_Position)), ElementsAre(1));
    EXPECT_EQ(solver.GetCount(mixed), 3u);
}

TEST_F(Manager, ARefusedBatchLeavesNothing) {
    const auto createParticles = [&](ParticleType type) {
        // The type is captured by value because the returned lambda outlives this call.
        return [this, type] { solver.Create(std::vector{plain, sphere, Body(type, {})}, ParticleInformation_All); };
    };
    EXPECT_THAT(createParticles(ParticleType{6}), Raises("Requested solver engine for unknown particle type."));
    EXPECT_THAT(createParticles(ParticleType_CollisionMesh),
                Raises("Requested creation of collision mesh particle with null mesh handle"));
    // The mesh is refused by the collider engine itself, so whatever the batch has made in either
    // engine must be undone. The next ids starting again from 0 confirm it.
    EXPECT_EQ(solver.GetCount(all), 0u);
    EXPECT_EQ(Add(plain), 0u);
    EXPECT_EQ(Add(sphere), FirstCollider);

    Add(Particle({1, 0, 0}));
    const std::pair<ConstraintDescription, const char*> cases[] = {
        {Constraint(ConstraintType{18}, {0, 1}), "Requested solver engine for unknown constraint type."},
        {Constraint(ConstraintType_PBD_Bending, {0, 1, 2}),
         "Attempted creation of constraint with invalid particle id."},
        {Constraint(ConstraintType_PBD_Distance, {0, 3u << 30}), "Unknown SolverEngine type."},
        {Constraint(ConstraintType_PBD_Distance, {0, FirstCollider}),
         "Requested creation of constraint with particle ids in different solvers."}};
    for (const auto& entry : cases) {
        // A valid constraint goes first, so slot 0 would be taken if a refusal kept the earlier
        // part of the batch.
        const std::vector batch = {Constraint(ConstraintType_PBD_Distance, {0, 1}), entry.first};
        EXPECT_THAT([&] { solver.Create(batch, ConstraintInformation_All); }, Raises(entry.second));
    }
    EXPECT_FALSE(solver.IsValidConstraint(0));
}

TEST_F(Manager, RemovalReachesEverySet) {
    const ParticleSet* first = solver.Create(std::vector{plain, plain, sphere}, ParticleInformation_All);
    const ParticleSet* odd = solver.Select(
        first, [](const ParticleDescription& p) { return p.id != 0; }, ParticleInformation_Id);
    AddCapsule(0u, FirstCollider, 1);
    EXPECT_THAT([&] { solver.Remove(odd); },
                Raises("Attempt to delete a constrained particle: delete constraints first."));
    // The capsule holds the sphere but not particle 1. Both stay, so the manager checks the whole
    // set before it removes anything.
    EXPECT_EQ(solver.GetCount(all), 3u);

    solver.Remove(solver.GetAll<ConstraintSet>());
    solver.Remove(odd);
    EXPECT_THAT(GetIds(first), ElementsAre(0));
    EXPECT_EQ(Add(plain), 1u);
    // The earlier removal emptied this set, so the new particle that reuses id 1 does not belong
    // to it and survives.
    solver.Remove(odd);
    // Discarding the set of everything has no effect; it still lists both particles.
    solver.Discard(all);
    EXPECT_THAT(GetIds(all), ElementsAre(0, 1));
    solver.Remove(all);
    EXPECT_EQ(solver.GetCount(first) + solver.GetCount(all), 0u);
    EXPECT_EQ(solver.GetCollisionDetection().GetObjects().size(), 0u);
}

TEST_F(Manager, ACallbackMayRemoveWhatItIsShown) {
    const ParticleSet* set = solver.Create(std::vector{plain, plain, sphere}, ParticleInformation_All);
    solver.Update(
        set,
        [&](ParticleDescription&) {
            // The set and its particles vanish during the walk over them, so Update must not rely
            // on either after the callback returns.
            solver.Remove(set);
            solver.Discard(set);
        },
        ParticleInformation_All);
    EXPECT_EQ(solver.GetCount(all), 0u);
    EXPECT_THAT([&] { solver.UpdateCL(all, nullptr, {}); }, Raises("Attempted use of null OpenCL kernel with Update"));
}

TEST_F(Manager, ChangesOfGroupsAndObjectsTakeEffectAtTheNextPass) {
    const ParticleSet* doomed =
        solver.Create(std::vector{Body(ParticleType_PBD_Particle, {9, 0, 0})}, ParticleInformation_All);
    const GlobalId a = Add(Body(ParticleType_PBD_Particle, {}));
    ParticleDescription b = Body(ParticleType_PBD_Particle, {1, 0, 0});
    const ParticleSet* other = solver.Create(std::vector{b}, ParticleInformation_All, &b.id);
    EXPECT_THAT(Detect(), SizeIs(1));
    solver.Update(
        other, [](ParticleDescription& p) { p.collisionGroup = 5; }, ParticleInformation_CollisionGroup);
    EXPECT_THAT(Detect(), IsEmpty());
    // The pair is added twice, once in each order, yet a single removal further down ends the
    // collisions: order and repetition do not count.
    solver.AddCollidingGroupPair(5, 0);
    solver.AddCollidingGroupPair(0, 5);
    solver.Remove(doomed);
    // The particle created first is gone by now, and the contact must still name the other two by
    // their own ids.
    EXPECT_THAT(Detect(), ElementsAre(AllOf(Field(&ContactData::objectId1, b.id), Field(&ContactData::objectId2, a))));
    solver.RemoveCollidingGroupPair(5, 0);
    EXPECT_THAT(Detect(), IsEmpty());
    solver.SetDescription(b.id, b, ParticleInformation_CollisionGroup);
    EXPECT_THAT(Detect(), SizeIs(1));

    // Clear takes more than the particles: two bodies placed like the pair that has just collided
    // give no contact afterwards.
    solver.Clear();
    Add(b);
    Add(Body(ParticleType_PBD_Particle, {}));
    EXPECT_THAT(Detect(), IsEmpty());
}

TEST_F(Manager, AStepResolvesAndDrawsItsContacts) {
    Ruvo_SolverParams params{.contactIterCount = -1, .hasOpenCL = true};
    solver.SetParams(&params);
    EXPECT_FALSE(solver.GetParams().hasOpenCL);
    Add(Body(ParticleType_CollisionPlane, {}));
    const GlobalId ball = Add(Body(ParticleType_PBD_Particle, {0, 1.5625f, 0}, {1, 0, 0}, {0, -2, 0}));
    // With a contact pass count of -1 the ball keeps falling at 2, from 1.5625 down to 1.0625.
    solver.Step(0.25f);
    EXPECT_EQ(solver.GetVelocity(ball), Vector3r(0, -2, 0));
    solver.SetParams(nullptr);
    solver.Step(0);
    EXPECT_EQ(solver.GetVelocity(ball), Vector3r(0, -2, 0));
    // The ball sinks by 2 / 64 = 0.03125 to 1.03125, and under the default parameters the contact
    // now stops it. The fractions are powers of two, so exact comparison holds.
    solver.Step(1.f / 64);
    EXPECT_EQ(solver.GetVelocity(ball), Vector3r());

    RecordingVisualizer visualizer;
    solver.Visualize(visualizer, {.mode = VisualizerMode_None});
    EXPECT_THAT(visualizer.colors, IsEmpty());
    solver.Visualize(visualizer, {.mode = VisualizerMode_ShowContacts});
    ASSERT_THAT(visualizer.polylines, SizeIs(1));
    EXPECT_EQ(visualizer.polylines[0].color, Vector3r(0.5, 0, 0));
    // The line starts at the underside of the ball, 1.03125 - 1 = 0.03125, and runs one unit up
    // along the normal.
    EXPECT_THAT(visualizer.polylines[0].points,
                ElementsAre(IsNear(Vector3r(0, 0.03125, 0)), IsNear(Vector3r(0, 1.03125, 0))));
}

}  // namespace
}  // namespace Quorvel::Ruvo
