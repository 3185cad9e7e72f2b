/*
 * Tests how the solver finds contacts between particles, ellipsoids, colliders and capsules, and
 * how it resolves them into velocities and positions. A test fills a Scene with bodies and then
 * goes as deep as it needs: Detect() returns the contact list, Resolve() or
 * SolveContactsIteration() turns contacts into velocities, and solver.Step() also moves the
 * bodies. Where SolveContactsIteration() is called directly, Detect() comes first, since the
 * iteration works on the contacts that detection left in the solver. Expected values are either
 * worked out by hand from round numbers or taken from a second run that must agree, such as
 * another scale, thread count or coefficient. The later tests feed in infinite, huge and NaN
 * values and look at the log as well as at the state.
 */
#include "Ruvo/solver/Collision/NarrowPhase.h"
#include "Ruvo/solver/Scene.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using namespace testing;

constexpr ParticleType Ball = ParticleType_PBD_Particle, Egg = ParticleType_PBD_ElastonEllipsoid;
constexpr float RightAngle = Geometry::Pi / 2;

// Matches a whole contact at once. Points and the normal are compared within the default tolerance
// of IsNear and the distance within 1e-5, so a value expected here has to be exact up to float
// rounding.
auto IsContact(ContactType type, const Vector3r& point1, const Vector3r& point2, const Vector3r& normal,
               float distance) {
    return AllOf(Field(&ContactData::contactType, type), Field("point 1", &ContactData::contactPoint1, IsNear(point1)),
                 Field("point 2", &ContactData::contactPoint2, IsNear(point2)),
                 Field("normal", &ContactData::normal, IsNear(normal)),
                 Field("distance", &ContactData::distance, FloatNear(distance, 1e-5f)));
}

// The normal points from the contact's second body towards its first. With the lower body first it
// is therefore -up, and with the upper one first it is up and the two points change places.
TEST(NarrowPhase, EachTestGivesItsPointsNormalAndDistance) {
    // The top of the lower body is at y = 1, and the bottom of the upper one 0.05 above.
    const Vector3r top(0, 1, 0), bottom(0, 1.05f, 0), up(0, 1, 0);
    using enum ContactType;
    // isLowerFirst tells which body the contact names first, which follows from the types and not
    // from the order of adding: the lower body is added first in all the rows, yet a ball on a
    // collider comes out as the first body.
    const struct {
        ParticleType lower, upper;
        ContactType type;
        bool isLowerFirst;
    } cases[] = {{Ball, ParticleType_PBD_Elaston, ParticleParticle, true},
                 {ParticleType_CollisionSphere, Ball, ParticleCollisionMesh, false},
                 {ParticleType_CollisionPlane, Ball, ParticleCollisionMesh, false},
                 {ParticleType_CollisionMesh, Ball, ParticleCollisionMesh, false},
                 {Egg, Egg, ElastonElaston, true},
                 {ParticleType_CollisionSphere, Egg, CollisionMeshElaston, true},
                 {ParticleType_CollisionPlane, Egg, CollisionMeshElaston, true},
                 {ParticleType_CollisionMesh, Egg, CollisionMeshElaston, true}};
    for (const auto& [lower, upper, type, isLowerFirst] : cases) {
        SCOPED_TRACE(Message() << lower << " below " << upper);
        Scene scene;
        // The mesh is shifted along z and turned by a right angle, so the expected points come out
        // right only if the contact is carried from the mesh's space back to the world. A plane
        // has no radius, so it is put at the top itself, while the others are centred at the
        // origin with radius 1.
        if (lower == ParticleType_CollisionMesh)
            scene.AddMesh(MakeSolverMesh(CubeVertices, CubeIndices), {0, 0, 0.25f}, Turn(RightAngle, {1, 0, 0}));
        else
            scene.Add(Body(lower, lower == ParticleType_CollisionPlane ? top : Vector3r()));
        // Radius 2 at height 3.05 puts the bottom at 1.05, which leaves a gap of 0.05 over the top
        // at 1.
        const GlobalId id = scene.Add(Body(upper, {0, 3.05f, 0}, {2, 2, 2}));
        EXPECT_THAT(scene.Detect(), ElementsAre(isLowerFirst ? IsContact(type, top, bottom, -up, -0.05f)
                                                             : IsContact(type, bottom, top, up, -0.05f)));
        // Raising the body by 0.1 widens the gap to 0.15, which is too far for a contact.
        scene.solver.SetPosition(id, {0, 3.15f, 0});
        EXPECT_THAT(scene.Detect(), IsEmpty());
    }

    Scene scene;
    // The axes cross at x = 0, a quarter along the lower capsule and halfway along the upper one,
    // so a test that took midpoints would miss the point. The gap is again 3.05 - 2 - 1 = 0.05,
    // but a capsule contact gives it as a positive distance where the contacts above give -0.05.
    scene.AddCapsule({-1, 0, 0}, {3, 0, 0}, 1);
    scene.AddCapsule({0, 3.05f, -1}, {0, 3.05f, 1}, 2);
    EXPECT_THAT(scene.Detect(), ElementsAre(IsContact(CapsuleCapsule, top, bottom, -up, 0.05f)));
}

TEST(NarrowPhase, AnEllipsoidsHeightFollowsItsOrientation) {
    // The half axes are 1, 2 and 3 along the body's x, y and z. A right angle about z stands the x
    // axis upright, so the height is 1; no turn leaves y upright, which gives 2; a right angle
    // about x raises z, which gives 3.
    const std::pair<Quaternionr, float> cases[] = {
        {Turn(RightAngle, {0, 0, 1}), 1}, {Quaternionr::Identity(), 2}, {Turn(RightAngle, {1, 0, 0}), 3}};
    for (const ParticleType ground : {ParticleType_CollisionPlane, ParticleType_CollisionSphere}) {
        for (const auto& [rotation, height] : cases) {
            Scene scene;
            // A sphere of radius 1 centred at y = -1 has its top at y = 0, where the plane lies,
            // so both grounds share one expectation.
            scene.Add(Body(ground, {0, ground == ParticleType_CollisionPlane ? 0 : -1, 0}));
            scene.solver.SetRotation(scene.Add(Body(Egg, {0, height + 0.05f, 0}, {1, 2, 3})), rotation);
            EXPECT_THAT(scene.Detect(), ElementsAre(IsContact(ContactType::CollisionMeshElaston, {}, {0, 0.05f, 0},
                                                              {0, -1, 0}, -0.05f)));
        }
    }
}

TEST(NarrowPhase, DegenerateBodiesAndUntestedTypesGiveNoContact) {
    // In order: two centres in one place, which give no direction; a flat ellipsoid against an
    // ellipsoid and against a sphere; a position that is not a number; a ball and an ellipsoid,
    // which overlap but are not tested against each other; and two colliders.
    const std::pair<ParticleDescription, ParticleDescription> cases[] = {
        {Body(Ball, {}), Body(Ball, {})},
        {Body(Egg, {}, {1, 0, 0}), Body(Egg, {0.5, 0, 0})},
        {Body(Egg, {}, {1, 0, 0}), Body(ParticleType_CollisionSphere, {0.5, 0.1, 0})},
        {Body(Ball, {NAN, 0, 0}), Body(ParticleType_CollisionPlane, {})},
        {Body(Ball, {}), Body(Egg, {1, 0, 0})},
        {Body(ParticleType_CollisionSphere, {}), Body(ParticleType_CollisionPlane, {})}};
    for (const auto& [a, b] : cases) {
        Scene scene;
        scene.Add(a);
        scene.Add(b);
        EXPECT_THAT(scene.Detect(), IsEmpty());
    }
}

// Centres within rounding of each other have no direction, an ellipsoid is flat only where the extent is far beyond
// the bodies' size, and a slide is a slide however slow: a scene at any size meets the contacts that it meets at its
// own and rubs alike.
TEST(NarrowPhase, PairsMeetAndRubAtAnySizeAsAtTheirOwn) {
    std::vector<ContactData> reference;
    std::vector<Vector3r> referenceVelocities;
    // Scale 1 has to stay first, because its pass fills the reference that the other scales are
    // compared with.
    for (const float scale : {1.0f, 0.001f, 0.01f, 0.37f, 7.3f, 100.0f}) {
        SCOPED_TRACE(scale);
        Scene scene;
        // The tolerance is a length and grows with the scene, while friction is a ratio and does
        // not.
        const Ruvo_SolverParams params{.collisionTolerance = 0.1f * scale, .pbdParticleFrictionCoefficient = 0.5f};
        scene.solver.SetParams(&params);
        const Vector3r ball = Vector3r::Filled(0.5f * scale), egg = Vector3r::Filled(6 * scale);
        // Three pairs far from each other: two balls whose centres are 0.00005 apart, two balls
        // that overlap by 0.1 with one sliding at 0.01, and two ellipsoids that overlap by 12 -
        // 11.9 = 0.1. The first two centres differ in x alone, so rounding cannot tilt their
        // normal. At scale 0.001 the slide is just 1e-5, which a fixed threshold for slow slides
        // would drop.
        const GlobalId ids[] = {scene.Add(Body(Ball, scale * Vector3r(0.3f, 0.2f, 0.1f), ball)),
                                scene.Add(Body(Ball, scale * Vector3r(0.30005f, 0.2f, 0.1f), ball)),
                                scene.Add(Body(Ball, scale * Vector3r(10, 0, 0), ball, scale * Vector3r(0, 0.01f, 0))),
                                scene.Add(Body(Ball, scale * Vector3r(10.9f, 0, 0), ball)),
                                scene.Add(Body(Egg, scale * Vector3r(30, 0, 0), egg)),
                                scene.Add(Body(Egg, scale * Vector3r(41.9f, 0, 0), egg))};
        std::vector<ContactData> contacts = scene.Detect();
        scene.solver.GetCollisionDetection().SolveContactsIteration();
        std::vector<Vector3r> velocities;
        // Speeds grow with the scene's lengths, so dividing by the scale makes them comparable
        // with the reference.
        for (const GlobalId id : ids) velocities.push_back(scene.solver.GetVelocity(id) / scale);
        if (scale == 1) {
            EXPECT_EQ(contacts.size(), 3u);
            reference = contacts;
            referenceVelocities = velocities;
            continue;
        }
        EXPECT_EQ(contacts.size(), reference.size());
        // The size check above does not stop the test, so the loop ends at the shorter list and
        // never reads past either one.
        for (std::size_t k = 0; k < std::min(contacts.size(), reference.size()); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(contacts[k].contactType, reference[k].contactType);
            EXPECT_THAT(contacts[k].normal, IsNear(reference[k].normal, 1e-3));
            EXPECT_NEAR(contacts[k].distance / scale, reference[k].distance, 1e-4);
        }
        for (std::size_t k = 0; k < velocities.size(); ++k)
            EXPECT_THAT(velocities[k], IsNear(referenceVelocities[k], 1e-4)) << k;
    }
}

TEST(BroadPhase, FindsTheContactsOfAllPairsInTheirOrderOnAnyThreads) {
    Scene scene;
    // The mix is a function of k: planes at 7, 207 and 407, spheres at the other multiples of 9,
    // and the remaining odd numbers are balls and the even ones ellipsoids. 207 is a multiple of 9
    // too, and is a plane because that case is asked first.
    for (int k = 0; k < 600; ++k) {
        const ParticleType type = k % 200 == 7 ? ParticleType_CollisionPlane
                                  : k % 9 == 0 ? ParticleType_CollisionSphere
                                  : k % 2      ? Ball
                                               : Egg;
        // One body in fifty is large, with 3 added to its random size instead of 0.5, so that
        // pairs of very different extents occur.
        ParticleDescription body =
            Body(type, scene.Random(6), scene.Random(0.3f) + Vector3r::Filled(k % 50 ? 0.5f : 3));
        // k % 3 / 2 is 0, 0, 1 in turn, so about a third of the bodies are in group 1 and the rest
        // in group 0, except for six bodies (1, 101 and so on up to 501) in group 2.
        body.collisionGroup = k % 100 == 1 ? 2 : k % 3 / 2;
        scene.Add(body);
    }
    scene.AddRandomStrands(100, 2);
    // Groups 0 and 1 collide, as do 0 and 2, but 1 and 2 are not paired. The first pair is given
    // larger number first, so the order within a pair is exercised as well.
    scene.solver.AddCollidingGroupPair(1, 0);
    scene.solver.AddCollidingGroupPair(0, 2);
    // The lists are compared element by element, so threads may change neither a value nor the
    // order. The order matters because the solver takes contacts one after another, and a
    // different one would give different velocities.
    const std::vector<ContactData> found = WithThreads(8, [&] { return scene.Detect(); });
    EXPECT_EQ(found, WithThreads(1, [&] { return scene.Detect(); }));

    CollisionDetection& detection = scene.solver.GetCollisionDetection();
    const CollisionObjects& objects = detection.GetObjects();
    // Builds the same list in one plain loop, to compare detection with more than itself: pairs
    // without capsules first, then the capsules, each kind sorted, tested and turned into
    // constraints.
    std::vector<ContactData> expected;
    for (const PairKind kind : {PairKind::Others, PairKind::Capsules}) {
        std::vector<ObjectPair> pairs = ComputeCollisionPairs(objects, detection.GetCollidingGroups(), kind);
        const auto group = [&](std::uint32_t index) { return objects.GetObjectCollisionGroup(index); };
        // An ObjectPair is unpacked as (b, a), so a is its second member. The swap makes a the one
        // with the lower group; within one group the pair stays as it was computed.
        for (auto& [b, a] : pairs)
            if (group(a) > group(b)) std::swap(a, b);
        // Sorts by the groups of a and b and then by their indices. The key is unique to a pair,
        // so the result does not depend on the order in which the pairs were found.
        std::ranges::sort(pairs, {}, [&](const ObjectPair& p) {
            return std::tuple(group(p.second), group(p.first), p.second, p.first);
        });
        for (const auto& [b, a] : pairs) {
            // The 0.1 has to be the tolerance that the scene detects with, or the two lists would
            // differ in their farthest contacts. b goes first, which settles the order of the
            // bodies in the contact.
            const auto contact = NarrowPhase{scene.solver, 0.1f}.CollisionDetectionPair(objects[b], objects[a]);
            // A pair can pass the narrow phase and still get no constraint, and then it is not
            // expected in the list either.
            const auto constraint = contact ? ContactConstraint::Create(scene.solver, *contact) : nullptr;
            if (constraint) expected.push_back(constraint->GetContact());
        }
    }
    // Guards against two lists that agree because hardly anything collides.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(found, expected);
}

// The groups are numbered as in a walk over the pairs sorted with the smaller group first: (1, 1),
// (1, 5), (2, 5) gives 1 the index 0, 5 the index 1 and 2 the index 2. The order of adding would
// have given 0 to group 5. Three groups make six unordered pairs, hence six entries, and the three
// ones are the pairs added.
TEST(CollisionGroups, TheTableNumbersGroupsAsTheyAppear) {
    CollisionConstraints groups;
    for (const auto& [a, b] : {std::pair(5, 2), {1, 1}, {5, 1}}) groups.AddCollidingGroupPair(a, b);
    std::vector<char> table;
    std::map<Ruvo_CollisionGroup, std::uint32_t> indices;
    groups.CreateCollidingGroupTable(table, indices);
    EXPECT_THAT(table, ElementsAre(1, 1, 0, 0, 1, 0));
    EXPECT_THAT(indices, ElementsAre(Pair(1, 0), Pair(2, 2), Pair(5, 1)));
}

TEST(Contacts, ParticlesBounceRubAndArePushedApart) {
    // Both balls have radius 1 and equal mass. Full restitution swaps the normal speeds. With
    // friction 0.25 the normal push is 1, so friction passes on at most 0.25 of the sideways speed
    // 1 and leaves 0.75 and 0.25. Friction 100 stops the slide altogether, at 0.5 each. Balls that
    // part are left alone. An overlap of 2 - 1.75 = 0.25 becomes a parting speed of 25, shared as
    // 12.5 each.
    const struct {
        float distance, friction, restitution;
        Vector3r velocity, first, second;
    } cases[] = {{2, 0, 1, {2, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                 {2, 0.25, 0, {2, 1, 0}, {1, 0.75, 0}, {1, 0.25, 0}},
                 {2, 100, 0, {2, 1, 0}, {1, 0.5, 0}, {1, 0.5, 0}},
                 {2, 1, 1, {-2, 1, 0}, {-2, 1, 0}, {}},
                 {1.75, 0, 0, {}, {-12.5, 0, 0}, {12.5, 0, 0}}};
    for (const auto& c : cases) {
        Scene scene;
        const Ruvo_SolverParams params{.pbdParticleFrictionCoefficient = c.friction,
                                       .pbdParticleRestitutionCoefficient = c.restitution};
        scene.solver.SetParams(&params);
        scene.Add(Body(Ball, {}, {1, 0, 0}, c.velocity));
        scene.Add(Body(Ball, {c.distance, 0, 0}));
        scene.Resolve();
        EXPECT_THAT(scene.solver.GetVelocity(0), IsNear(c.first));
        EXPECT_THAT(scene.solver.GetVelocity(1), IsNear(c.second));
    }
}

TEST(Contacts, AStepPutsAParticleThatEntersAColliderAtItsRadiusWithoutARebound) {
    // The particle would end the step 0.2 inside each collider's top, and comes to slide over it.
    constexpr float Radius = 0.25f;
    // The description takes a raw pointer to the mesh, so the mesh is held out here, where it
    // outlives the scenes that use it.
    const auto cube = MakeSolverMesh(CubeVertices, CubeIndices);
    const auto up = [](const Vector3r&) { return Vector3r(0, 1, 0); };
    const struct {
        const char* name;
        ParticleType type;
        float top;
        // The distance of a point above the collider's surface. Together with outward it lets the
        // checks work at the place where the ball ends, which on the sphere is no longer straight
        // above the centre.
        std::function<float(const Vector3r&)> height;
        std::function<Vector3r(const Vector3r&)> outward;
    } cases[] = {
        {"plane", ParticleType_CollisionPlane, 0, [](const Vector3r& x) { return x.y(); }, up},
        {"sphere", ParticleType_CollisionSphere, 1, [](const Vector3r& x) { return x.length() - 1; },
         [](const Vector3r& x) { return x.normalized(); }},
        {"mesh", ParticleType_CollisionMesh, 1, [](const Vector3r& x) { return x.y() - 1; }, up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        ParticleDescription collider = Body(c.type, {});
        collider.polygonMesh = cube.get();
        scene.Add(collider);
        // The ball starts 0.2 above the top and falls 4 * 0.1 = 0.4 in the step, which would take
        // its centre to 0.2 below the top.
        const GlobalId ball = scene.Add(Body(Ball, {0, c.top + 0.2f, 0}, Vector3r::Filled(Radius), {1, -4, 0}));
        scene.solver.Step(0.1f);
        const Vector3r x = scene.solver.GetPosition(ball);
        EXPECT_NEAR(c.height(x), Radius, 1e-5f) << x;
        // On the plane the ball is lifted by 0.45 from where it would have ended. Were that lift
        // counted as motion over the step of 0.1, it would show up as an upward speed of 4.5.
        EXPECT_NEAR(Dot(scene.solver.GetVelocity(ball), c.outward(x)), 0, 1e-4f);
        // The contact takes away the speed into the surface, not the slide along it.
        EXPECT_GT(scene.solver.GetVelocity(ball).x(), 0.5f);
    }
}

// A mesh with a face without area, and particles beside it, near it and inside: the scene at any size or place
// meets the same contacts and resolves them alike, its tolerance scaled with it.
TEST(Contacts, AParticleMeetsAMeshAtAnySizeOrPlaceAsAtItsOwn) {
    // Starts and velocity are in the mesh's own units and double precision, and are rounded to
    // float once placed. A ball reaches its radius 0.15 plus the tolerance 0.05, so 0.2 in these
    // units.
    const Geometry::Vector3d starts[] = {{0.4, 1.2, 1.2}, {-0.3, 1.15, 1.15}, {0.4, 0.85, 0.95}, {0.5, 0.5, 1.18}};
    const Geometry::Vector3d velocity(0.3, -1, -1);
    std::vector<std::vector<ContactData>> reference;
    std::vector<Geometry::Vector3d> referenceVelocities;
    // The pass without an offset at scale 1 comes first and becomes the reference for the others.
    for (const Geometry::Vector3d offset : {Geometry::Vector3d(), Geometry::Vector3d(300, -150, 120)})
        for (const double scale : {1.0, 0.001, 0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset.x());
            const Placement placement{scale, offset};
            std::vector<Vector3r> vertices;
            for (const Geometry::Vector3d& vertex : NotchedCubeVertices) vertices.push_back(placement.At(vertex));
            Scene scene;
            // Starts from the scene's own parameters, so that nothing but the tolerance changes.
            Ruvo_SolverParams params = scene.solver.GetParams();
            params.collisionTolerance = float(0.05 * scale);
            scene.solver.SetParams(&params);
            const auto mesh = MakeSolverMesh(vertices, NotchedCubeIndices);
            scene.AddMesh(mesh);
            std::vector<GlobalId> balls;
            for (const Geometry::Vector3d& start : starts) {
                // The difference of two placed points carries a direction over: the offset cancels
                // and the scale stays.
                const Vector3r moving = placement.At(velocity) - placement.At({});
                balls.push_back(
                    scene.Add(Body(Ball, placement.At(start), Vector3r::Filled(float(0.15 * scale)), moving)));
            }

            std::vector<ContactData> contacts = scene.Detect();
            scene.solver.GetCollisionDetection().SolveContactsIteration();
            // Brings the contacts back to the mesh's own units before comparing. contactPoint1
            // stays in world units and is left out of the comparison below.
            for (ContactData& contact : contacts) {
                contact.contactPoint2 = Vector3r(placement.ToLocal(contact.contactPoint2));
                contact.normal = Vector3r(placement.DirectionToLocal(contact.normal));
                contact.distance = float(contact.distance / scale);
            }
            std::vector<Geometry::Vector3d> velocities;
            for (const GlobalId ball : balls)
                velocities.push_back(placement.DirectionToLocal(scene.solver.GetVelocity(ball)) / scale);
            if (reference.empty()) {
                // The first two are outside beyond its reach, the third inside, and the last near the top.
                EXPECT_THAT(contacts, ElementsAre(Field(&ContactData::distance, Lt(0)),
                                                  Field(&ContactData::normal, IsNear(Vector3r(0, 0, 1), 1e-4))));
                reference.push_back(contacts);
                referenceVelocities = velocities;
                continue;
            }
            // Stops the test on a mismatch, because the loop below indexes the reference by the
            // same k.
            ASSERT_EQ(contacts.size(), reference[0].size());
            for (std::size_t k = 0; k < contacts.size(); ++k) {
                EXPECT_EQ(contacts[k].objectId1, reference[0][k].objectId1);
                // The tolerance comes from the placement, because far from the origin a float has
                // fewer digits left for the mesh's shape: near 300, neighbouring floats are about
                // 3e-5 apart.
                EXPECT_THAT(contacts[k].contactPoint2, IsNear(reference[0][k].contactPoint2, placement.Rounding()));
                EXPECT_THAT(contacts[k].normal, IsNear(reference[0][k].normal, placement.NormalRounding()));
                EXPECT_NEAR(contacts[k].distance, reference[0][k].distance, placement.Rounding());
            }
            for (std::size_t k = 0; k < velocities.size(); ++k)
                EXPECT_THAT(Vector3r(velocities[k]), IsNear(Vector3r(referenceVelocities[k]), 1e-3)) << k;
        }
}

TEST(Contacts, AMovingMeshDragsAParticleInWorldSpace) {
    // The cube slides along its own X axis, which is the world's -Z.
    Scene scene;
    const auto cube = MakeSolverMesh(CubeVertices, CubeIndices);
    const GlobalId collider = scene.AddMesh(cube, {}, Turn(RightAngle, {0, 1, 0}), 10);
    // The ball's bottom is 0.15 above the top at y = 1 and comes down by 0.1 in the step, so it
    // ends close enough to be met.
    const GlobalId ball = scene.Add(Body(Ball, {0.25, 2.15f, 0.5}, {1, 0, 0}, {0, -1, 0}));
    std::vector<Vector3r> moved = CubeVertices;
    // The vertices move 0.1 along the mesh's own x in a step of 0.1, which is a speed of 1. The
    // turn about y takes x to -z, hence the expected (0, 0, -1). Leaving out the rotation would
    // drag the ball along the world's x instead.
    for (Vector3r& vertex : moved) vertex.x() += 0.1f;
    cube->SetVertices(moved.data(), 8);
    scene.solver.Step(0.1f);
    EXPECT_THAT(scene.solver.GetVelocity(ball), IsNear(Vector3r(0, 0, -1)));
    // The motion comes from the vertices alone; the collider itself is given no velocity.
    EXPECT_EQ(scene.solver.GetVelocity(collider), Vector3r());
}

// The hit is at x = 0.5, three quarters along the first capsule and at the middle of the second.
// With equal masses the ends of the first get -0.222 and -0.667 and both ends of the second slow
// down to -0.556. The four add up to -2, as before the hit.
TEST(Contacts, AnOffCentreHitSpinsACapsuleAndConservesMomentum) {
    Scene scene;
    scene.AddCapsule({-1, 0, 0}, {1, 0, 0}, 0.5f);
    scene.AddCapsule({0.5, 1, -1}, {0.5, 1, 1}, 0.5f, {0, -1, 0});
    scene.Resolve();
    const auto v = [&](GlobalId id) { return scene.solver.GetVelocity(id); };
    EXPECT_THAT(v(0) + v(1) + v(2) + v(3), IsNear(Vector3r(0, -2, 0)));
    EXPECT_LT(v(1).y(), v(0).y() - 0.1f);
    // Without a rebound the two surfaces move together afterwards: 0.25 * -0.222 + 0.75 * -0.667 =
    // -0.556, the speed of the second capsule. Its ends stay equal because it is hit in the
    // middle, so one of them is enough.
    EXPECT_THAT(Lerp(v(0), v(1), 0.75f), IsNear(v(2)));
}

TEST(Contacts, DegenerateCapsulesStayFinite) {
    const LogCapture log;
    Scene scene;
    scene.AddCapsule({-1, 0, 0}, {1, 0, 0}, 0.5f);
    // The two axes cross at the origin, so the closest points coincide and give no normal while
    // nothing moves.
    scene.AddCapsule({0, 0, -1}, {0, 0, 1}, 0.5f);
    EXPECT_THAT(scene.Detect(), IsEmpty());
    EXPECT_TRUE(log.Contains("Contact initialization failed"));
    // Once one end moves, the relative velocity supplies the direction. The second capsule comes
    // down at half speed where they cross, and the normal is that velocity at unit length.
    scene.solver.SetVelocity(2, {0, -1, 0});
    EXPECT_THAT(scene.Detect(), ElementsAre(Field(&ContactData::normal, Vector3r(0, -1, 0))));

    // One without length against one that a fixed end makes static.
    Scene dot;
    dot.AddCapsule({-1, 0, 0}, {1, 0, 0}, 0.5f);
    // The mask takes the mass alone, so the empty position in the description does not move the
    // end.
    dot.solver.SetDescription(0, Particle({}, 0), ParticleInformation_Mass);
    // Both ends are in one place, so the axis has no direction to divide by. The gap between the
    // axes is 1, the sum of the radii, so the capsules touch and the fall is stopped.
    dot.AddCapsule({0.3f, 1, 0}, {0.3f, 1, 0}, 0.5f, {0, -1, 0});
    dot.Resolve();
    for (GlobalId id = 0; id < 4; ++id) EXPECT_THAT(dot.solver.GetVelocity(id), IsNear(Vector3r()));
}

// Sliding at 7 with radius 1, unit mass and inertia 0.4, the egg needs a friction push J with 7 -
// J = J / 0.4 to roll without slipping. That gives J = 2, a speed of 5 and a spin of 5 about -z.
// The fall of 1 times friction 100 allows far more than 2, so the limit does not cut it.
TEST(Contacts, FrictionRollsAnElastonByItsInverseInertia) {
    Scene scene;
    ParticleDescription ground = Body(ParticleType_CollisionPlane, {}),
                        egg = Body(Egg, {0, 1, 0}, {1, 1, 1}, {7, -1, 0});
    // Friction is set on the ground alone, and the inertia on the egg has to be given for the spin
    // to come out as 5.
    ground.frictionCoefficient = 100;
    egg.inertiaMoment = Vector3r::Filled(0.4f);
    scene.Add(ground);
    scene.Add(egg);
    scene.Resolve();
    EXPECT_THAT(scene.solver.GetVelocity(0), IsNear(Vector3r(5, 0, 0)));
    EXPECT_THAT(scene.solver.GetAngularVelocity(0), IsNear(Vector3r(0, 0, -5)));
}

// The sphere is lower than the egg, so its push has an upward part, and the two contacts do not
// work at right angles to each other.
TEST(Contacts, AnElastonOnAPlaneStaysOnItWhileItTouchesASphere) {
    // Pressed down and towards a sphere that sits low on the plane. Each contact adds its correction to what the
    // others did, so in either order neither lets the egg in.
    for (const bool sphereFirst : {false, true}) {
        SCOPED_TRACE(sphereFirst ? "sphere first" : "plane first");
        Scene scene;
        const ParticleDescription plane = Body(ParticleType_CollisionPlane, {}),
                                  sphere = Body(ParticleType_CollisionSphere, {-1.6f, 0.1f, 0});
        scene.Add(sphereFirst ? sphere : plane);
        scene.Add(sphereFirst ? plane : sphere);
        ParticleDescription egg = Body(Egg, {0, 1, 0});
        egg.inertiaMoment = Vector3r::Filled(0.4f);
        const GlobalId id = scene.Add(egg);
        for (int step = 0; step < 200; ++step) {
            // Adding to the velocity before each step of 0.04 acts as a steady acceleration of
            // (-0.25, -0.5, 0).
            scene.solver.SetVelocity(id, scene.solver.GetVelocity(id) + Vector3r(-0.01f, -0.02f, 0));
            scene.solver.Step(0.04f);
        }
        const Vector3r x = scene.solver.GetPosition(id);
        EXPECT_GT(x.y(), 0.95f) << x;
        EXPECT_GT(x.x(), -0.1f) << x;
    }
}

TEST(Contacts, AnElastonPressedUnderASphereStaysOnThePlaneAndOutOfTheSphere) {
    // The sphere's centre is above the egg's, so that its push has a downward part which only the plane's contact
    // takes back. Pressed down and towards the sphere, the egg rests about as deep as on the plane alone, which is
    // 0.02, and out of the sphere, frame after frame and in either order of the contacts.
    const Vector3r centre(-1.9f, 1.6f, 0);
    for (const bool sphereFirst : {false, true}) {
        SCOPED_TRACE(sphereFirst ? "sphere first" : "plane first");
        Scene scene;
        const ParticleDescription plane = Body(ParticleType_CollisionPlane, {}),
                                  sphere = Body(ParticleType_CollisionSphere, centre);
        scene.Add(sphereFirst ? sphere : plane);
        scene.Add(sphereFirst ? plane : sphere);
        ParticleDescription egg = Body(Egg, {0, 1, 0});
        egg.inertiaMoment = Vector3r::Filled(0.4f);
        const GlobalId id = scene.Add(egg);
        // The starting values are bounds that the first measured step can only tighten. The
        // distance at which the two unit bodies touch is 2, so nearest measures how deep the egg
        // ever gets into the sphere.
        float lowest = 1, highest = 0, nearest = 2;
        for (int step = 0; step < 1000; ++step) {
            scene.solver.SetVelocity(id, scene.solver.GetVelocity(id) + Vector3r(-0.01f, -0.02f, 0));
            scene.solver.Step(0.04f);
            const Vector3r x = scene.solver.GetPosition(id);
            // Leaves out the first steps, while the egg settles from its start.
            if (step < 20) continue;
            lowest = std::min(lowest, x.y()), highest = std::max(highest, x.y());
            nearest = std::min(nearest, Distance(x, centre));
        }
        EXPECT_GT(lowest, 0.97f);
        EXPECT_LT(highest, 1);
        EXPECT_GT(nearest, 1.98f);
    }
}

TEST(Contacts, ABodyLandingOnTwoSupportsIsStoppedOnceNotTwice) {
    // Each contact takes up what the other did to the body, so that the two together stop its fall and no more: it
    // neither bounces back up nor leaves faster than it came. An egg on two planes in one place and on two spheres,
    // and a capsule across two fixed ones.
    const auto land = [](Scene& scene, GlobalId id) {
        // Solves the contacts without a step, so the bodies stay where they are and the velocity
        // shows the work of the contacts alone. It needs exactly two contacts, or the case would
        // not test how they share the body.
        EXPECT_THAT(scene.Detect(), SizeIs(2));
        for (int pass = 0; pass < Ruvo_SolverParams().contactIterCount; ++pass)
            scene.solver.GetCollisionDetection().SolveContactsIteration();
        return scene.solver.GetVelocity(id);
    };
    // The spheres are 2 from (0, 1, 0), as 1.2 and 1.6 are the sides of a right triangle with
    // hypotenuse 2, so an egg of radius 1 touches both when its centre is at y = 1, the same
    // height as on the planes.
    const std::vector<Vector3r> planes = {{}, {}}, spheres = {{-1.2f, -0.6f, 0}, {1.2f, -0.6f, 0}};
    for (const bool onSpheres : {false, true}) {
        SCOPED_TRACE(onSpheres ? "egg on two spheres" : "egg on two planes");
        Scene scene;
        for (const Vector3r& support : onSpheres ? spheres : planes)
            scene.Add(Body(onSpheres ? ParticleType_CollisionSphere : ParticleType_CollisionPlane, support));
        // At 0.99 the egg is 0.01 too deep and falls at 2. It should end with an upward speed of
        // 0.01, the depth counted once. On the spheres the depth is about 0.008 along normals that
        // rise by 0.8, which again makes 0.01 upwards. Contacts that ignored each other would add
        // up to more.
        ParticleDescription egg = Body(Egg, {0, 0.99f, 0}, {1, 1, 1}, {0, -2, 0});
        egg.inertiaMoment = Vector3r::Filled(0.4f);
        const GlobalId id = scene.Add(egg);
        EXPECT_THAT(land(scene, id), IsNear(Vector3r(0, 0.01f, 0), 1e-4));
    }

    Scene scene;
    // The supports cross the falling capsule at 0.3 and 0.7 of its length. Either hit alone would
    // spin it, and the two together cancel, which is why both of its ends must have the same
    // velocity below.
    for (const float x : {-0.8f, 0.8f}) scene.AddCapsule({x, 0, -1}, {x, 0, 1}, 0.5f);
    for (GlobalId end = 0; end < 4; ++end) scene.solver.SetDescription(end, Particle({}, 0), ParticleInformation_Mass);
    scene.AddCapsule({-2, 0.99f, 0}, {2, 0.99f, 0}, 0.5f, {0, -2, 0});
    const Vector3r v = land(scene, 4);
    EXPECT_LT(v.length(), 0.1f) << v;
    EXPECT_THAT(scene.solver.GetVelocity(5), IsNear(v, 1e-5));
}

/// The restitution and friction of a contact's side.
struct Coefficients {
    // Restitution comes first here and in the braces of the test tables, while the solver's
    // parameters name friction first.
    float restitution = 0.5f, friction = 0.5f;
};

/// Where a strand falls: on a plane, a sphere, a mesh or a capsule held still.
const std::pair<const char*, ParticleType> StrandColliders[] = {{"plane", ParticleType_CollisionPlane},
                                                                {"sphere", ParticleType_CollisionSphere},
                                                                {"mesh", ParticleType_CollisionMesh},
                                                                {"capsule", ParticleType_PBD_Particle}};

/// Strands of two balls and of two eggs, each tied by a distance, thrown at a collider of `colliderCoefficients`
/// (a capsule held still for a plain particle), and stepped 20 times. The particles touch each other with the
/// solver's parameters, `particleCoefficients`; on a capsule they are capsules of `strandCoefficients`.
void ThrowStrands(Scene& scene, ParticleType collider, Coefficients colliderCoefficients,
                  Coefficients particleCoefficients, Coefficients strandCoefficients = {0, 0}) {
    // One mesh serves all the calls. The scenes hold a raw pointer to it, and a static lives
    // longer than any scene that a caller passes in.
    static const auto cube = MakeSolverMesh(CubeVertices, CubeIndices);
    const Ruvo_SolverParams params{.pbdParticleFrictionCoefficient = particleCoefficients.friction,
                                   .pbdParticleRestitutionCoefficient = particleCoefficients.restitution};
    scene.solver.SetParams(&params);
    if (collider == ParticleType_PBD_Particle) {
        const GlobalId capsule = scene.AddCapsule({-3, 0.5f, 0}, {3, 0.5f, 0}, 0.5f);
        // Reads the capsule's full description, changes the two coefficients and writes all of it
        // back, so the other fields keep their values. The ends get mass 0 first, which holds the
        // capsule still.
        ConstraintDescription held;
        scene.solver.GetDescription(capsule, held, ConstraintInformation_All);
        for (const GlobalId end : {held.particleIds[0], held.particleIds[1]})
            scene.solver.SetDescription(end, Particle({}, 0), ParticleInformation_Mass);
        held.restitutionCoefficient = colliderCoefficients.restitution;
        held.frictionCoefficient = colliderCoefficients.friction;
        // A failed assertion leaves this helper alone, and the calling test runs on.
        ASSERT_TRUE(scene.solver.SetDescription(capsule, held, ConstraintInformation_All));
    } else {
        ParticleDescription body = Body(collider, {});
        body.polygonMesh = cube.get();
        body.restitutionCoefficient = colliderCoefficients.restitution;
        body.frictionCoefficient = colliderCoefficients.friction;
        scene.Add(body);
    }
    for (const ParticleType type : {Ball, Egg}) {
        // The strands are 0.8 apart in z with radii of 0.2, so there is a gap of 0.4 between them
        // and each meets the collider by itself.
        const float z = type == Ball ? -0.4f : 0.4f;
        GlobalId ends[2];
        for (int end = 0; end < 2; ++end) {
            // The two ends are 0.3 apart with radii of 0.2, so they overlap and the particles' own
            // coefficients come into play as well as the collider's.
            ParticleDescription point = Body(type, {0.3f * end, 1.3f, z}, Vector3r::Filled(0.2f), {2, -6, 0});
            point.inertiaMoment = Vector3r::Filled(0.4f);
            ends[end] = scene.Add(point);
        }
        scene.Add(Constraint(ConstraintType_PBD_Distance, {ends[0], ends[1]}));
        if (collider != ParticleType_PBD_Particle) continue;
        ConstraintDescription capsule = Constraint(ConstraintType_ColliderCapsule, {ends[0], ends[1]});
        capsule.radius = 0.2f;
        capsule.restitutionCoefficient = strandCoefficients.restitution;
        capsule.frictionCoefficient = strandCoefficients.friction;
        scene.Add(capsule);
    }
    // On the plane the strand has 1.3 - 0.2 = 1.1 to fall. At speed 6 it covers 0.0625 in a step
    // and arrives at about the 18th, so with noticeably fewer steps the plane would not be hit at
    // all.
    for (int step = 0; step < 20; ++step) scene.solver.Step(1.0f / 96);
}

// Sizes the list by the count first, because GetInformation writes into the caller's memory.
// Colliders count as particles here, so they are in the list too.
std::vector<ParticleDescription> GetParticles(const SolverManager& solver) {
    std::vector<ParticleDescription> particles(solver.GetCount(solver.GetAll<ParticleSet>()));
    solver.GetInformation(solver.GetAll<ParticleSet>(), particles.data(), ParticleInformation_All);
    return particles;
}

// Strands of two particles and of two eggs, each tied by a distance, fall on a plane, a sphere, a mesh and a capsule
// whose restitution and friction a script sets to anything at all, and touch each other with those of the solver's
// parameters: none of them leaves the solver's reach or ends in a state that is not finite, whatever the value. A
// bounce leaves at most at the reach.
TEST(Contacts, NoRestitutionOrFrictionFlingsABodyBeyondReach) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float restitution, friction;
    } values[] = {{"sound", 0.5f, 0.5f},
                  {"restitution 1e30", 1e30f, 0.5f},
                  {"restitution 3e38", 3e38f, 0.5f},
                  {"infinite restitution", Infinity, 0.5f},
                  {"restitution -1e30", -1e30f, 0.5f},
                  {"friction 3e38", 0.5f, 3e38f},
                  {"infinite friction", 0.5f, Infinity},
                  {"friction -1e30", 0.5f, -1e30f}};
    // A bounce at 6 with restitution 1e30 would leave at 6e30. The expected speed is exactly 1e18,
    // the limit that the positions are held against below.
    Scene bounce;
    ParticleDescription plane = Body(ParticleType_CollisionPlane, {});
    plane.restitutionCoefficient = 1e30f;
    bounce.Add(plane);
    const GlobalId ball = bounce.Add(Body(Ball, {0, 0.9f, 0}, {1, 1, 1}, {0, -6, 0}));
    bounce.Resolve();
    EXPECT_EQ(bounce.solver.GetVelocity(ball), Vector3r(0, 1e18f, 0));

    for (const auto& [colliderName, collider] : StrandColliders) {
        for (const auto& [name, restitution, friction] : values) {
            for (const bool ofParticles : {false, true}) {
                SCOPED_TRACE(testing::Message() << colliderName << ", " << name
                                                << (ofParticles ? " of the particles" : " of the collider"));
                // One side gets the value under test while the other keeps 0.5 for both, so a
                // failure points at one side.
                const Coefficients given{restitution, friction};
                Scene scene;
                ThrowStrands(scene, collider, ofParticles ? Coefficients() : given,
                             ofParticles ? given : Coefficients());
                const auto unsound =
                    std::ranges::count_if(GetParticles(scene.solver), [](const ParticleDescription& p) {
                        // The whole condition is negated, so a comparison with a value that is not
                        // a number counts as unsound instead of slipping through.
                        return !(p.x.IsFinite() && p.v.IsFinite() && p.rotation.imag.IsFinite() &&
                                 std::isfinite(p.rotation.real) && GetFarthestCoordinate(p.x) < 1e18f);
                    });
                EXPECT_EQ(unsound, 0) << "of " << GetParticles(scene.solver).size();
            }
        }
    }
}

// An infinite friction stops a slide wherever the contact pushes, as the largest finite one does, and holds nothing
// where it does not push; an infinite restitution against a capsule that does not bounce does not bounce, and
// capsules of opposite infinite frictions slide as if they had none. None of them is a correction that the contact
// must refuse.
TEST(Contacts, InfiniteCoefficientsActAsTheirFiniteLikes) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Each infinite value is paired with a finite one that must give the same motion; 3e38 is
    // close to the largest float, about 3.4e38. The last two rows aim at what float arithmetic
    // makes of infinities: infinity times 0 and the sum of opposite infinities are both not a
    // number.
    const struct {
        const char* name;
        Coefficients given, like;
        bool ofParticles;
        Coefficients strand{0, 0}, strandLike{0, 0};
    } cases[] = {
        {"a collider's infinite friction", {0.5f, Infinity}, {0.5f, 3e38f}, false},
        {"a collider's negative infinite friction", {0.5f, -Infinity}, {0.5f, -3e38f}, false},
        {"the particles' infinite friction", {0.5f, Infinity}, {0.5f, 3e38f}, true},
        {"the particles' negative infinite friction", {0.5f, -Infinity}, {0.5f, -3e38f}, true},
        {"a collider's infinite restitution against strands that do not bounce", {Infinity, 0.5f}, {0, 0.5f}, false},
        {"opposite infinite frictions", {0.5f, Infinity}, {0.5f, 0}, false, {0, -Infinity}, {0, 0}},
    };
    for (const auto& [colliderName, collider] : StrandColliders) {
        for (const auto& test : cases) {
            // Strands have coefficients of their own only as capsules, so the rows that depend on
            // those run against the capsule and skip the other colliders.
            const bool ofCapsules = test.strand.friction != 0 || test.given.restitution == Infinity;
            if (ofCapsules && collider != ParticleType_PBD_Particle) continue;
            SCOPED_TRACE(testing::Message() << colliderName << ", " << test.name);
            // Captures from before both runs, so a correction refused in either of them fails the
            // test.
            const LogCapture log;
            Scene scene, like;
            const auto colliderSide = [&](Coefficients c) { return test.ofParticles ? Coefficients() : c; };
            const auto particleSide = [&](Coefficients c) { return test.ofParticles ? c : Coefficients(); };
            ThrowStrands(scene, collider, colliderSide(test.given), particleSide(test.given), test.strand);
            ThrowStrands(like, collider, colliderSide(test.like), particleSide(test.like), test.strandLike);
            EXPECT_THAT(log.Warnings(), IsEmpty());
            const std::vector<ParticleDescription> particles = GetParticles(scene.solver);
            const std::vector<ParticleDescription> expected = GetParticles(like.solver);
            ASSERT_EQ(particles.size(), expected.size());
            for (std::size_t k = 0; k < particles.size(); ++k) {
                EXPECT_THAT(particles[k].x, IsNear(expected[k].x, 1e-5)) << "particle " << k;
                EXPECT_THAT(particles[k].v, IsNear(expected[k].v, 1e-4)) << "particle " << k;
            }
        }
    }
}

// A restitution or a friction that is not a number has no meaning for a contact, and would make each of its
// corrections not a number, so that the collider stops nothing: the solver refuses it where it is given, from a
// description, an update or its parameters, and keeps what it had. Any other value is taken.
TEST(Contacts, ACoefficientThatIsNotANumberIsRefusedWhereItIsGiven) {
    // Builds the message that the solver is expected to give, for example "Requested creation of
    // collider with a friction coefficient that is not a number". For the parameters the joining
    // words are left empty, because that text already ends in "have a particle".
    const auto Misfit = [](const std::string& what, const std::string& coefficient, const char* with = " with a") {
        return what + with + " " + coefficient + " coefficient that is not a number";
    };
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN(), Infinity = std::numeric_limits<float>::infinity();
    const auto cube = MakeSolverMesh(CubeVertices, CubeIndices);
    const std::pair<const char*, Coefficients> values[] = {
        {"a restitution that is not a number", {NaN, 0.5f}},
        {"a friction that is not a number", {0.5f, NaN}},
        {"coefficients that are taken", {-Infinity, Infinity}},
        {"coefficients at the largest floats", {3e38f, -3e38f}},
    };
    for (const auto& [name, coefficients] : values) {
        const bool isTaken = !std::isnan(coefficients.restitution) && !std::isnan(coefficients.friction);
        // Has a meaning only for the values that are refused; for the others it reads friction and
        // goes unused.
        const char* misfit = std::isnan(coefficients.restitution) ? "restitution" : "friction";
        SCOPED_TRACE(name);
        for (const ParticleType type :
             {ParticleType_CollisionPlane, ParticleType_CollisionSphere, ParticleType_CollisionMesh}) {
            SCOPED_TRACE(testing::Message() << "collider of type " << type);
            const LogCapture log;
            Scene scene;
            ParticleDescription collider = Body(type, {});
            collider.polygonMesh = cube.get();
            // Made with sound coefficients before they are replaced, so there is a collider to try
            // the update on and a known state to compare it with.
            const GlobalId sound = scene.Add(collider);
            collider.restitutionCoefficient = coefficients.restitution;
            collider.frictionCoefficient = coefficients.friction;
            const std::string created = Misfit("Requested creation of collider", misfit);
            if (isTaken) {
                EXPECT_NO_THROW(scene.Add(collider));
            } else {
                EXPECT_THAT([&] { scene.Add(collider); }, ThrowsMessage<std::runtime_error>(created));
                // A refused creation leaves nothing behind: the sound collider is still the only
                // particle.
                EXPECT_EQ(scene.solver.GetCount(scene.solver.GetAll<ParticleSet>()), 1);
            }
            // Fields that the mask leaves out are not taken.
            EXPECT_NO_THROW(
                scene.solver.Create(std::vector{collider}, ParticleInformation_Type | ParticleInformation_PolygonMesh));
            // An update reports a refusal through its result, where a creation throws.
            EXPECT_EQ(scene.solver.SetDescription(sound, collider, ParticleInformation_All), isTaken);
            ParticleDescription kept;
            scene.solver.GetDescription(sound, kept, ParticleInformation_All);
            EXPECT_EQ(kept.restitutionCoefficient,
                      isTaken ? coefficients.restitution : Body(type, {}).restitutionCoefficient);
            if (!isTaken) {
                // Exactly two errors in this order, so the creation with the reduced mask must not
                // have logged one.
                EXPECT_THAT(log.Errors(), ElementsAre(created, Misfit("Attempted update of collider", misfit)));
            }
        }

        SCOPED_TRACE("capsule");
        const LogCapture log;
        Scene scene;
        ConstraintDescription capsule;
        scene.solver.GetDescription(scene.AddCapsule({0, 0, 0}, {1, 0, 0}, 0.5f), capsule, ConstraintInformation_All);
        capsule.restitutionCoefficient = coefficients.restitution;
        capsule.frictionCoefficient = coefficients.friction;
        const std::string created = Misfit("Requested creation of collider", misfit);
        if (isTaken) {
            EXPECT_NO_THROW(scene.Add(capsule));
        } else {
            EXPECT_THAT([&] { scene.Add(capsule); }, ThrowsMessage<std::runtime_error>(created));
            EXPECT_EQ(scene.solver.GetCount(scene.solver.GetAll<ConstraintSet>()), 1);
        }
        EXPECT_EQ(scene.solver.SetDescription(capsule.id, capsule, ConstraintInformation_All), isTaken);
        ConstraintDescription kept;
        scene.solver.GetDescription(capsule.id, kept, ConstraintInformation_All);
        // In the row with a bad restitution the friction given is a valid 0.5, and still 0 is
        // kept: an update is refused as a whole, not field by field.
        EXPECT_EQ(kept.frictionCoefficient, isTaken ? coefficients.friction : 0);

        SCOPED_TRACE("solver parameters");
        const Ruvo_SolverParams params{.pbdParticleFrictionCoefficient = coefficients.friction,
                                       .pbdParticleRestitutionCoefficient = coefficients.restitution};
        if (isTaken) {
            EXPECT_NO_THROW(scene.solver.SetParams(&params));
            EXPECT_EQ(scene.solver.GetParams().pbdParticleFrictionCoefficient, coefficients.friction);
        } else {
            EXPECT_THAT([&] { scene.solver.SetParams(&params); },
                        ThrowsMessage<std::runtime_error>(Misfit("Solver parameters have a particle", misfit, "")));
            // Both parameters stay at 0 even when just one of them was bad, so a refused set
            // changes neither.
            EXPECT_EQ(scene.solver.GetParams().pbdParticleFrictionCoefficient, 0);
            EXPECT_EQ(scene.solver.GetParams().pbdParticleRestitutionCoefficient, 0);
        }
    }
}

// With unit mass, a lever of 1e-3 and inertia 1e-12, turning makes the egg a million times easier
// to move at the contact, so stopping 1e37 takes a push of about 1e31, which a float holds. The
// spin from it is 1e31 * 1e-3 / 1e-12 = 1e40, beyond the largest float of about 3.4e38. The
// correction has to be dropped as a whole.
TEST(Contacts, ASpinThatOverflowsIsNotAppliedThoughItsPushIsFinite) {
    const LogCapture log;
    Scene scene;
    ParticleDescription egg = Body(Egg, {}, {1, 1, 1}, {0, -1e37f, 0});
    egg.inertiaMoment = Vector3r::Filled(1e-12f);
    const GlobalId ground = scene.Add(Body(ParticleType_CollisionPlane, {})), id = scene.Add(egg);
    const Vector3r point(1e-3f, 0, 0);
    // The contact is made by hand to place its point beside the egg's centre. A point straight
    // below the centre would give the push no lever and so no spin.
    const ContactData contact{ContactType::CollisionMeshElaston, ground, id, point, point, {}, {0, -1, 0}, 0};
    EXPECT_FALSE(ContactConstraint::Create(scene.solver, contact)->solveVelocityConstraint(scene.solver));
    EXPECT_EQ(scene.solver.GetAngularVelocity(id), Vector3r());
    EXPECT_THAT(log.Warnings(), ElementsAre("Contact velocity correction not finite"));
}

TEST(Contacts, ACorrectionThatIsNotFiniteIsNotApplied) {
    const LogCapture log;
    Scene scene;
    scene.Add(Body(Ball, {}));
    // The velocity that is not a number would pass through the contact into the first ball, which
    // must stay at rest instead.
    scene.Add(Body(Ball, {1, 0, 0}, {1, 0, 0}, {NAN, 0, 0}));
    scene.Resolve();
    EXPECT_EQ(scene.solver.GetVelocity(0), Vector3r());
    EXPECT_THAT(log.Warnings(), ElementsAre("Contact velocity correction not finite"));
}

}  // namespace
}  // namespace Quorvel::Ruvo
