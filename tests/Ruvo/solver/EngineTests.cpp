/*
 * Exercises the two solver engines, one for position-based particles and one for colliders,
 * directly through the interface they share. The tests build batches of descriptions, hand them to
 * an engine with a mask that says which fields count, then step or change the engine and read back
 * descriptions, log messages or recorded drawings. The fixture gives each of its tests a log
 * capture and a factory with both engines made. A fresh engine hands out slots from 0, so tests
 * name particles by plain numbers. Particles must exist before the constraints between them, and
 * constraints must go before their particles.
 */
#include <numeric>

#include "RecordingVisualizer.h"
#include "Ruvo/solver/Engines/SolverFactory.h"
#include "SolverTestTools.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

// A global id keeps the engine type in its top two bits and the local id in the lower thirty.
// Position-based particles have type 0, so their global and local ids are equal, while collider
// ids start here.
constexpr GlobalId FirstCollider = LocalToGlobal(0, ColliderSolverTypeId);

// The engine takes a list of positions in the batch, and counting 0, 1, 2 and so on picks the
// whole batch in order. The null last argument declines the global ids that Create can write back.
template <class Description, class Mask>
auto CreateAll(ISolverEngine& engine, const std::vector<Description>& descriptions, Mask mask) {
    std::vector<std::uint32_t> indices(descriptions.size());
    std::iota(indices.begin(), indices.end(), 0);
    return engine.Create(descriptions.data(), indices, mask, nullptr);
}

auto Create(ISolverEngine& engine, const std::vector<ParticleDescription>& descriptions,
            ParticleInformation mask = ParticleInformation_All) {
    return CreateAll(engine, descriptions, mask);
}

auto Connect(ISolverEngine& engine, const std::vector<ConstraintDescription>& descriptions,
             ConstraintInformation mask = ConstraintInformation_All) {
    return CreateAll(engine, descriptions, mask);
}

/// Every field that is a number, in order.
std::vector<float> Fields(const ParticleDescription& p) {
    // The id and the mesh pointer are left out, so particles from different slots can be compared.
    // Six single numbers and six vectors of three make 24 values.
    std::vector<float> fields = {
        p.mass,         float(p.type), float(p.collisionGroup), p.frictionCoefficient, p.restitutionCoefficient,
        p.rotation.real};
    for (const Ruvo_Vector3& v : {p.x, p.v, p.radius, p.rotation.imag, p.angularVelocity, p.inertiaMoment}) {
        fields.insert(fields.end(), v.data(), v.data() + 3);
    }
    return fields;
}

// The numbers are nonzero, so a field that an engine drops or replaces shows when the particle is
// read back.
ParticleDescription Filled(ParticleType type) {
    return {9, {1, 2, 3}, {4, 5, 6}, 2, type, 7, {8, 9, 10}, 0.25, 0.5, Turn(1, {1, 2, 3}), {11, 12, 13}, {1, 2, 3}};
}

// The engine writes over the description passed in. A field it leaves alone keeps the caller's
// value, which lets a test tell an unwritten field from one written as zero.
ParticleDescription Read(const ISolverEngine& engine, LocalId id, ParticleDescription description = {}) {
    EXPECT_TRUE(engine.GetDescription(id, description, ParticleInformation_All));
    return description;
}

ConstraintDescription ReadConstraint(const ISolverEngine& engine, LocalId id) {
    // Type 99 and the nines are markers: an id slot that the engine does not write still reads 9,
    // as in {0, 1, 9, 9} for a constraint between two particles.
    ConstraintDescription description = Constraint(ConstraintType(99), {9, 9, 9, 9}, {9, 9, 9});
    EXPECT_TRUE(engine.GetDescription(id, description, ConstraintInformation_All));
    return description;
}

// The description holds a raw pointer and owns nothing, so the caller must keep the mesh alive
// until a collider has been created from it.
ParticleDescription MeshParticle(const std::shared_ptr<PolygonMesh>& mesh) {
    ParticleDescription particle = Particle({}, 0, ParticleType_CollisionMesh);
    particle.polygonMesh = mesh.get();
    return particle;
}

// Members are built in the order of their declaration, so the log is capturing before the factory
// runs, and the factory exists before the two references are taken from it. Because both engines
// are requested here, a loop over the factory visits both, the position-based one first.
class Engines : public testing::Test {
protected:
    static RecordingVisualizer Draw(const ISolverEngine& engine, Ruvo_VisualizerMode mode) {
        RecordingVisualizer visualizer;
        // These two factors set the lengths that the drawing tests expect: with a scale of 0.5, a
        // velocity of 2 becomes a line of length 1.
        engine.Visualize(visualizer, {.particleSize = 2, .velocityScale = 0.5, .mode = mode});
        return visualizer;
    }

    LogCapture log{Log::Level::Info};
    SolverFactory factory;
    ISolverEngine& pbd = factory.GetSolver(PBDSolverTypeId);
    ISolverEngine& colliders = factory.GetSolver(ColliderSolverTypeId);
    const Ruvo_VisualizerSettings defaults{};
};

TEST(SolverFactory, MakesEnginesOnDemandAndHandsThemTheSharedParameters) {
    SolverFactory factory;
    const auto types = [&] {
        std::vector<SolverEngineTypeId> ids;
        for (const ISolverEngine& engine : factory) ids.push_back(engine.GetTypeId());
        return ids;
    };
    const auto params = std::make_shared<Ruvo_SolverParams>(Ruvo_SolverParams{.pbdParticleFrictionCoefficient = 3});
    factory.SetParams(params);
    // Asking for a particle whose engine does not exist yet answers false and does not make the
    // engine, as the empty list of types then shows.
    EXPECT_FALSE(factory.IsValidParticle(0) || factory.IsValidParticle(0xFFFFFFFF));
    EXPECT_THAT(types(), IsEmpty());
    factory.GetSolver(1);
    EXPECT_THAT([&] { factory.GetSolver(2); }, Raises("Unknown SolverEngine type."));
    EXPECT_THAT(types(), ElementsAre(1));

    // Engine 0 is made after engine 1 and still comes first in the list, so the walk goes by type
    // id and not by time of creation.
    ISolverEngine& engine = factory.GetSolver(0);
    EXPECT_THAT(types(), ElementsAre(0, 1));
    Create(engine, {Particle({})});
    EXPECT_EQ(Read(engine, 0).frictionCoefficient, 3);
    // The parameters are shared and not copied: a change made through this pointer shows in the
    // next read, from 3 to 4, without another SetParams.
    params->pbdParticleFrictionCoefficient = 4;
    EXPECT_EQ(Read(factory.GetSolver(0), 0).frictionCoefficient, 4);
    factory.SetParams(std::make_shared<Ruvo_SolverParams>());
    // A null pointer is accepted, and the friction read afterwards is the 0 of default parameters.
    factory.SetParams(nullptr);
    EXPECT_EQ(Read(engine, 0).frictionCoefficient, 0);
}

TEST_F(Engines, PositionBasedParticlesKeepTheFieldsThatTheyHave) {
    ParticleDescription expected = Filled(ParticleType_PBD_ElastonEllipsoid);
    // The three particles differ only in how much of the description the mask lets through:
    // everything, nothing, or the type alone.
    Create(pbd, {expected});
    Create(pbd, {expected}, ParticleInformation_None);
    Create(pbd, {Filled(ParticleType_PBD_Elaston)}, ParticleInformation_Type);

    // Friction and restitution come back as 0 and not as the values passed in, and the inertia {1,
    // 2, 3} comes back as 2 on each axis, which equals the mass.
    expected.frictionCoefficient = expected.restitutionCoefficient = 0;
    expected.inertiaMoment = {2, 2, 2};
    EXPECT_EQ(Fields(Read(pbd, 0)), Fields(expected));
    // The old position and rotation start equal to the current ones, so a first step sees no
    // movement.
    EXPECT_EQ(pbd.GetOldPosition(0), expected.x);
    EXPECT_EQ(pbd.GetOldRotation(0), expected.rotation);

    // Particle 1 was made without a type and has no rotation. Setting one has no effect, getting
    // one gives the identity, and reading leaves the caller's rotation as it was.
    pbd.SetRotation(1, expected.rotation);
    EXPECT_EQ(pbd.GetRotation(1), Quaternionr::Identity());
    EXPECT_EQ(Fields(Read(pbd, 1)), Fields({}));
    EXPECT_EQ(Read(pbd, 1, expected).rotation, expected.rotation);

    ParticleDescription bare = Particle({}, 0, ParticleType_PBD_Elaston);
    bare.inertiaMoment = {};
    EXPECT_EQ(Fields(Read(pbd, 2)), Fields(bare));
}

TEST_F(Engines, CollidersKeepTheFieldsThatTheyHave) {
    ParticleDescription expected = Filled(ParticleType_CollisionPlane);
    Create(colliders, {expected});
    Create(colliders, {expected}, ParticleInformation_Type);
    // A collider keeps one radius, so {8, 9, 10} becomes {8, 0, 0}. Reading over a filled
    // description proves that the zeros are written and not left over.
    expected.radius = {8, 0, 0};
    expected.inertiaMoment = {};
    EXPECT_EQ(Fields(Read(colliders, 0, Filled(ParticleType_Default))), Fields(expected));

    ParticleDescription bare = Particle({}, 0, ParticleType_CollisionPlane);
    // With only the type let through, a collider still gets a radius of 1 and a restitution of 1.
    bare.radius = {1, 0, 0};
    bare.restitutionCoefficient = 1;
    bare.inertiaMoment = {};
    EXPECT_EQ(Fields(Read(colliders, 1)), Fields(bare));
    EXPECT_EQ(Read(colliders, 1).id, FirstCollider + 1);
}

TEST_F(Engines, SetOperationsHonourIndicesAndMasks) {
    const ParticleDescription batch[] = {Particle({0, 0, 0}, 1, ParticleType_CollisionSphere), Particle({}),
                                         Particle({2, 0, 0}, 1, ParticleType_CollisionSphere)};
    GlobalId ids[] = {7, 7, 7};
    // Only entries 2 and 0 are taken, in that order, so entry 2 gets the first slot. Each id is
    // written at its entry's place in the batch: ids[2] is the first collider, ids[0] the second,
    // and ids[1] keeps its 7. The plain particle at entry 1 would be refused if it were used.
    const auto set = colliders.Create(batch, {2, 0}, ParticleInformation_All, ids);
    EXPECT_THAT(ids, ElementsAre(FirstCollider + 1, 7, FirstCollider));

    const auto update = [](ParticleDescription& particle) {
        particle.v = particle.x;
        particle.x = {9, 9, 9};
    };
    // The mask limits what is written back and not what the callback sees: the velocity is taken
    // from the position, (2, 0, 0) for the first collider, while the nines put into the position
    // are dropped.
    colliders.Update(set, update, ParticleInformation_Velocity);
    ParticleDescription read[2];
    colliders.GetInformation(set, read, ParticleInformation_Position | ParticleInformation_Velocity);
    EXPECT_EQ(read[0].v, Vector3r(2, 0, 0));
    EXPECT_EQ(read[1].x, Vector3r());
    // The collider has a mass of 1, but the mask did not ask for it, so the caller's 0 stays.
    EXPECT_EQ(read[1].mass, 0);

    const auto rests = [](const ParticleDescription& particle) { return particle.v == Vector3r(); };
    const auto selected = colliders.Select(set, rests, ParticleInformation_Velocity);
    // Bounds are half open: {1, 2} holds local id 1 alone, the collider that started at the origin
    // and so got no velocity.
    EXPECT_THAT(selected.GetBounds(), ElementsAre(1, 2));
    EXPECT_EQ(selected.GetEngineTypeId(), ColliderSolverTypeId);
}

TEST_F(Engines, ARefusedDescriptionTakesTheEarlierOnesOfItsBatchWithIt) {
    Create(pbd, {Particle({}), Particle({1, 0, 0})});
    // The 99 names no particle. The case that gets as far as "Constraint initialization failed."
    // shows that this slot is not checked for a rod.
    const auto rod = Constraint(ConstraintType_PBD_StretchShear, {0, 0, 1, 99});
    const auto capsule = Constraint(ConstraintType_ColliderCapsule, {0, 1});
    const auto sphere = Particle({}, 0, ParticleType_CollisionSphere);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] {
             Create(pbd, {Particle({}), sphere});
         },
         "Requested creation of unknown particle type."},
        {[&] { Connect(pbd, {rod}, ConstraintInformation_Type); },
         "Requested creation of constraint without particle ids."},
        {[&] {
             // Id 5 is not live either, so this message also fixes the order of the checks:
             // different engines are noticed before dead ids.
             Connect(pbd, {rod, Constraint(ConstraintType_PBD_Distance, {5, FirstCollider})});
         },
         "Requested creation of constraint with particle ids in different solvers."},
        {[&] {
             Connect(pbd, {rod, Constraint(ConstraintType_PBD_Bending, {0, 1, 2})});
         },
         "Requested creation of constraint with invalid particle ids."},
        {[&] {
             Connect(pbd, {rod, Constraint(ConstraintType_PBD_ElastonBendTwist, {0, 1})});
         },
         "Constraint initialization failed."},
        {[&] {
             Create(colliders, {sphere, Particle({})});
         },
         "Requested creation of unknown particle type"},
        {[&] {
             Create(colliders, {sphere, MeshParticle(nullptr)});
         },
         "Requested creation of collision mesh particle with null mesh handle"},
        {[&] { Connect(colliders, {capsule}, ConstraintInformation_Type); },
         "Requested creation of constraint without particle ids"},
        {[&] { Connect(colliders, {capsule}, ConstraintInformation_ParticleIds); },
         "Requested creation of unknown constraint."},
        {[&] {
             Connect(colliders, {capsule, rod});
         },
         "Requested creation of unknown constraint."}};
    for (const auto& [create, text] : cases) {
        log.Clear();
        EXPECT_THAT(create, Raises(text));
        EXPECT_EQ(log.Messages().size(), 1u) << text;
        // The engines are shared by the cases, so a leftover from one would upset the next. The
        // two particles made at the start must survive, and slot 2, which the first case fills for
        // a moment, must be free again.
        EXPECT_TRUE(pbd.IsValidParticle(1) && !pbd.IsValidParticle(2) && !pbd.IsValidConstraint(0)) << text;
        EXPECT_FALSE(colliders.IsValidParticle(0) || colliders.IsValidConstraint(0)) << text;
    }
}

TEST_F(Engines, RemovalStopsAtAConstrainedParticle) {
    const auto particles = Create(pbd, {Particle({}), Particle({}), Particle({})});
    const auto constraints = Connect(pbd, {Constraint(ConstraintType_PBD_Distance, {1, 2})});
    // Removal goes by rising id and is not undone: particle 0 is gone by the time particle 1 is
    // found to be constrained. The later Remove of the same set therefore has to accept an id that
    // is already dead.
    EXPECT_THAT([&] { pbd.Remove(particles); }, Raises("Requested removal of a constrained particle."));
    EXPECT_TRUE(!pbd.IsValidParticle(0) && pbd.IsValidParticle(1));
    pbd.Remove(constraints);
    pbd.Remove(particles);
    EXPECT_FALSE(pbd.IsValidParticle(2));
}

TEST_F(Engines, DeadIdsWarnAndFail) {
    Create(pbd, {Particle({})});
    Create(colliders, {Particle({}, 0, ParticleType_CollisionSphere)});
    ParticleDescription particle;
    ConstraintDescription constraint;
    for (ISolverEngine& engine : factory) {
        // Clear leaves no live id in the engine. Each call uses a number of its own, so a warning
        // can be matched to its call, and the two engines word theirs differently.
        engine.Clear();
        EXPECT_FALSE(engine.GetDescription(0, particle, ParticleInformation_All));
        EXPECT_FALSE(engine.SetDescription(1, particle, ParticleInformation_All));
        EXPECT_FALSE(engine.GetDescription(2, constraint, ConstraintInformation_All));
        EXPECT_FALSE(engine.SetDescription(3, constraint, ConstraintInformation_All));
    }
    EXPECT_THAT(log.Warnings(),
                ElementsAre("Invalid particle id: 0", "Invalid particle id: 1", "Invalid constraint id: 2",
                            "Invalid constraint id: 3", "Invalid particle id passed to GetDescription: id 0",
                            "Invalid particle id passed to SetDescription: id 1",
                            "Invalid constraint id passed to GetDescription: id 2",
                            "Invalid constraint id passed to SetDescription: id 3"));
}

TEST_F(Engines, OnlyTheStiffnessOfAPositionBasedConstraintChanges) {
    Create(pbd, {Particle({}, 0), Particle({1, 0, 0})});
    // The mask leaves out the type, so the Bending asked for is ignored and the constraint reads
    // back as a plain Distance, with a stiffness of 1.
    Connect(pbd, {Constraint(ConstraintType_PBD_Bending, {0, 1}, {})}, ConstraintInformation_ParticleIds);
    // The same two ids in the other order already count as a change of ids.
    EXPECT_FALSE(pbd.SetDescription(0, Constraint(ConstraintType_PBD_Distance, {1, 0}, {}), ConstraintInformation_All));
    EXPECT_FALSE(
        pbd.SetDescription(0, Constraint(ConstraintType_XPBD_Distance, {0, 1}, {}), ConstraintInformation_All));
    EXPECT_THAT(log.Errors(), ElementsAre("Changing particle ids for existing constraints is not supported",
                                          "Changing constraint type for existing constraints is not supported"));
    ConstraintDescription read = ReadConstraint(pbd, 0);
    EXPECT_EQ(read.type, ConstraintType_PBD_Distance);
    EXPECT_THAT(read.particleIds, ElementsAre(0, 1, 9, 9));
    EXPECT_EQ(read.stiffness, Vector3r(1, 1, 1));

    // The stiffness is spread over the passes in force when it is set.
    pbd.SetParams({.positionIterCount = 1});
    read.stiffness = {0.5, 0, 0};
    EXPECT_TRUE(pbd.SetDescription(0, read, ConstraintInformation_All));
    pbd.SetParams({.positionIterCount = 2});
    // The rest length is 1 and particle 0 has no mass, so only particle 1 gives way. From 5 the
    // error of 4 is halved in each of the two passes, to 3 and then to 2. Spreading the stiffness
    // anew over two passes would halve the error once in all and end at 3.
    pbd.SetPosition(1, {5, 0, 0});
    pbd.Step(1);
    EXPECT_THAT(pbd.GetPosition(1), IsNear(Vector3r(2, 0, 0)));
}

TEST_F(Engines, CapsuleEndsMayOnlyBecomeLiveParticlesOfEitherEngine) {
    Create(pbd, {Particle({}), Particle({})});
    Create(colliders, {Particle({}, 0, ParticleType_CollisionSphere)});
    ConstraintDescription capsule = Constraint(ConstraintType_ColliderCapsule, {0, 1, 5, 5});
    Connect(colliders, {capsule}, ConstraintInformation_Type | ConstraintInformation_ParticleIds);
    capsule.radius = 2;
    // In turn, a dead position-based particle, a dead collider, and an id whose top bits name an
    // engine type that does not exist.
    for (const IdArray& ends : {IdArray{0, 2}, IdArray{FirstCollider + 1, 0}, IdArray{0, 0xC0000000}}) {
        capsule.particleIds = ends;
        EXPECT_FALSE(colliders.SetDescription(0, capsule, ConstraintInformation_All));
    }
    EXPECT_EQ(log.Errors().size(), 3u);
    // The third slot reads 0 and not the 5 given at creation, and the fourth keeps the marker. The
    // radius of 2 sent with the refused ends has not been taken over either.
    EXPECT_THAT(ReadConstraint(colliders, 0).particleIds, ElementsAre(0, 1, 0, 9));
    EXPECT_EQ(ReadConstraint(colliders, 0).radius, 0);
    EXPECT_EQ(ReadConstraint(colliders, 0).restitutionCoefficient, 1);

    // Only the two ends have to be live: the third id, 77, names no particle and is stored all the
    // same.
    capsule.particleIds = {FirstCollider, 1, 77};
    EXPECT_TRUE(colliders.SetDescription(0, capsule, ConstraintInformation_All));
    EXPECT_THAT(ReadConstraint(colliders, 0).particleIds, ElementsAre(FirstCollider, 1, 77, 9));
    EXPECT_EQ(ReadConstraint(colliders, 0).radius, 2);
}

TEST_F(Engines, AMoveFromOutsideBecomesAVelocityUnlessItResetsAndAnEmptyStepChangesNothing) {
    Create(pbd, {Particle({}, 0, ParticleType_PBD_Elaston)});
    Create(colliders, {Particle({}, 0, ParticleType_CollisionSphere)});
    for (ISolverEngine& engine : factory) {
        engine.SetPosition(0, {1, 0, 0});
        engine.SetRotation(0, Turn(0.01f, {0, 0, 1}));
        // A step of no length must neither divide by the time nor take the new position as the old
        // one, or the move would be lost to the real step below.
        engine.Step(0);
        engine.StepPreCollisionDetection(0);
        engine.StepPostCollisionDetection(0);
        EXPECT_EQ(engine.GetVelocity(0), Vector3r());

        // The move of 1 over 0.5 gives a velocity of 2, and the turn of 0.01 gives 0.02. The old
        // position catches up only in the half after collision detection.
        engine.StepPreCollisionDetection(0.5);
        EXPECT_EQ(engine.GetOldPosition(0), Vector3r());
        EXPECT_EQ(engine.GetVelocity(0), Vector3r(2, 0, 0));
        EXPECT_THAT(engine.GetAngularVelocity(0), IsNear(Vector3r(0, 0, 0.02)));
        engine.StepPostCollisionDetection(0.5);
        EXPECT_EQ(engine.GetOldPosition(0), Vector3r(1, 0, 0));

        // The last argument asks for a reset. Without it, the jump from 1 to 7 over 0.5 would
        // become a velocity of 12.
        engine.SetDescription(0, Particle({7, 0, 0}, 0), ParticleInformation_All, true);
        engine.Step(0.5);
        EXPECT_EQ(engine.GetVelocity(0), Vector3r());
        EXPECT_EQ(engine.GetAngularVelocity(0), Vector3r());
    }
}

TEST_F(Engines, AColliderWithMassKeepsMoving) {
    Create(colliders, {Particle({}, 1, ParticleType_CollisionSphere)});
    colliders.SetVelocity(0, {1000, 0, 0});
    colliders.SetAngularVelocity(0, {0, 0.1, 0});
    colliders.Step(0.25);
    colliders.Step(0.25);
    EXPECT_EQ(colliders.GetPosition(0), Vector3r(500, 0, 0));
    // Matrices are compared because a quaternion and its negative stand for the same rotation. Two
    // steps of 0.25 at 0.1 turn by 0.05.
    EXPECT_THAT(colliders.GetRotation(0).ToMatrix(), IsNear(Turn(0.05f, {0, 1, 0}).ToMatrix()));
}

TEST_F(Engines, ASharedMeshKeepsItsVelocitiesAndLivesAsLongAsItsColliders) {
    auto mesh = MakeSolverMesh(CubeVertices, CubeIndices);
    const auto set = Create(colliders, {MeshParticle(mesh), MeshParticle(mesh)});
    std::vector<Vector3r> moved = CubeVertices;
    moved[3].y() += 1;
    mesh->SetVertices(moved.data(), 8);
    colliders.Step(0.5);
    // Vertex 3 rises by 1 in a step of 0.5, which makes 2. The value must still stand after the
    // step has dealt with both colliders of the one mesh.
    EXPECT_EQ(mesh->GetVertexVelocities()[3], Vector3r(0, 2, 0));
    EXPECT_EQ(Read(colliders, 1).polygonMesh, mesh.get());

    // This gives up the test's own reference, so from here on only the colliders keep the mesh
    // alive.
    const std::weak_ptr<PolygonMesh> watcher = std::exchange(mesh, nullptr);
    EXPECT_FALSE(watcher.expired());
    colliders.Remove(set);
    EXPECT_TRUE(watcher.expired());
}

/// Matches a polyline of a colour through the points; those of more than two are closed.
testing::Matcher<RecordingVisualizer::Polyline> Line(const Vector3r& color, const std::vector<Vector3r>& points) {
    std::vector<testing::Matcher<Vector3r>> near;
    for (const Vector3r& point : points) near.push_back(IsNear(point));
    // FieldsAre goes by the order in which the struct declares its members: colour, points, and
    // whether the line is closed.
    return testing::FieldsAre(IsNear(color), testing::ElementsAreArray(near), points.size() > 2);
}

TEST_F(Engines, DrawPositionBasedParticles) {
    ParticleDescription elaston = Particle({}, 1, ParticleType_PBD_Elaston);
    elaston.radius = {0.2, 0, 0.5};
    elaston.rotation = Turn(Geometry::Pi / 2, {0, 0, 1});
    elaston.v = {2, 0, 0};
    Create(pbd, {Particle({0, 0, 5}), elaston});
    const Vector3r color = defaults.particleColor, velocityColor = defaults.particleColorVelocity;
    // The plain particle is a triangle sized by the factor of 2. The elaston shows its three axes
    // after a quarter turn about z: 0.2 * 2 = 0.4 now along y, then the zero radius, drawn as if
    // it were 1, along -x, and 0.5 * 2 = 1 along z.
    EXPECT_THAT(Draw(pbd, VisualizerMode_ShowPBDParticles).polylines,
                ElementsAre(Line(color, {{-2, -1, 5}, {2, -1, 5}, {0, 2, 5}}), Line(color, {{}, {0, 0.4, 0}}),
                            Line(color, {{}, {-2, 0, 0}}), Line(color, {{}, {0, 0, 1}})));
    EXPECT_THAT(Draw(pbd, VisualizerMode_ShowVelocity).polylines,
                ElementsAre(Line(velocityColor, {{0, 0, 5}, {0, 0, 5}}), Line(velocityColor, {{}, {1, 0, 0}})));
    for (const ISolverEngine& engine : factory) EXPECT_THAT(Draw(engine, VisualizerMode_None).colors, IsEmpty());
}

TEST_F(Engines, DrawConstraintsByTypeAndColourThemByForce) {
    const std::vector<Vector3r> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Create(pbd, {Particle(p[0], 0), Particle(p[1]), Particle(p[2]), Particle(p[3])});
    std::vector<ConstraintDescription> constraints;
    // The constraints get the same four ids, so the points of each line show which of them were
    // used for drawing.
    for (const unsigned type : {0, 1, 3, 4, 15}) constraints.push_back(Constraint(ConstraintType(type), {0, 1, 2, 3}));
    const auto set = Connect(pbd, constraints);
    const Vector3r calm = defaults.constraintColor;
    EXPECT_THAT(Draw(pbd, VisualizerMode_ShowPBDConstraints).polylines,
                ElementsAre(Line(calm, {p[0], p[1]}), Line(calm, {p[0], p[2]}), Line(calm, {p[1], p[2]}),
                            Line(calm, {p[1], p[3]}), Line(calm, p)));

    pbd.Remove(set);
    Connect(pbd, {Constraint(ConstraintType_XPBD_Distance, {0, 1}), Constraint(ConstraintType_XPBD_Distance, {0, 2})});
    // Both rest lengths are 1. The first constraint is pressed to half of it and the second pulled
    // to 7, so the step leaves them under different loads and their colours differ.
    pbd.SetPosition(1, {0.5, 0, 0});
    pbd.SetPosition(2, {0, 7, 0});
    pbd.Step(1);
    EXPECT_THAT(Draw(pbd, VisualizerMode_ShowPBDConstraints).colors,
                ElementsAre(IsNear(Vector3r(1, 0.875, 0.125)), IsNear(Vector3r(1, 0.5, 0.5))));
}

TEST_F(Engines, DrawCollidersAndTheirMeshesInWorldSpace) {
    const auto mesh = MakeSolverMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    mesh->SetVertexVelocities({{2, 0, 0}});
    ParticleDescription collider = MeshParticle(mesh);
    const Vector3r p = collider.x = {5, 0, 0};
    // A quarter turn about z takes the vertex (1, 0, 0) to (0, 1, 0), and adding the collider's
    // position gives (5, 1, 0).
    collider.rotation = Turn(Geometry::Pi / 2, {0, 0, 1});
    Create(colliders, {collider});

    const Vector3r axis = defaults.particleColor, edge = defaults.particleColorMesh,
                   speed = defaults.particleColorVelocity;
    // Velocity alone draws nothing for a collider; it shows only together with the particles. The
    // axes have lengths 1, 2 and 3, so a swapped pair would be noticed.
    EXPECT_THAT(Draw(colliders, VisualizerMode_ShowVelocity).polylines, IsEmpty());
    EXPECT_THAT(Draw(colliders, VisualizerMode_ShowColliderParticles | VisualizerMode_ShowVelocity).polylines,
                ElementsAre(Line(axis, {p, {5, 1, 0}}), Line(axis, {p, {3, 0, 0}}), Line(axis, {p, {5, 0, 3}}),
                            Line(speed, {p, p})));
    EXPECT_EQ(Draw(colliders, VisualizerMode_ShowColliderMeshes).polylines.size(), 3u);
    EXPECT_THAT(Draw(colliders, VisualizerMode_ShowColliderMeshes | VisualizerMode_ShowMeshVertexVelocity).polylines,
                ElementsAre(Line(edge, {p, {5, 1, 0}}), Line(edge, {{5, 1, 0}, {5, 0, 1}}), Line(edge, {{5, 0, 1}, p}),
                            Line(speed, {p, {5, 1, 0}}), testing::_, testing::_));
}

TEST_F(Engines, DrawCapsulesBetweenParticlesOfEitherEngine) {
    Create(pbd, {Particle({}), Particle({0, 3, 0})});
    Create(colliders, {Particle({2, 0, 0}, 0, ParticleType_CollisionSphere)});
    ConstraintDescription level = Constraint(ConstraintType_ColliderCapsule, {0, FirstCollider});
    level.radius = 0.5;
    ConstraintDescription upright = level;
    upright.particleIds = {0, 1};
    Connect(colliders, {level, upright, level});
    // Changing the type to that of an empty description takes the third capsule out of the
    // drawing, which leaves two outlines.
    colliders.SetDescription(2, ConstraintDescription(), ConstraintInformation_Type);

    const Vector3r color = defaults.constraintColorCollider;
    // An outline lies half a unit to each side of the line between its ends. For the level capsule
    // that side is z; the upright one runs along y and is widened along x.
    EXPECT_THAT(Draw(colliders, VisualizerMode_ShowColliderConstraints).polylines,
                ElementsAre(Line(color, {{0, 0, 0.5}, {2, 0, 0.5}, {2, 0, -0.5}, {0, 0, -0.5}}),
                            Line(color, {{0.5, 0, 0}, {0.5, 3, 0}, {-0.5, 3, 0}, {-0.5, 0, 0}})));
}

}  // namespace
}  // namespace Quorvel::Ruvo
