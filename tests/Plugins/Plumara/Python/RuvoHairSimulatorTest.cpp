/*
 * Checks how the simulator carries meshes and strands between the scene and the solver. Meshes go
 * through a fixed order of calls: ResetMeshes builds the wrappers, UpdateMeshes takes in a changed
 * pose or geometry, SetSubstepCount spreads the change over substeps, and SelectSubstep puts one
 * of them into the solver's mesh. Wrapper 0 belongs to the distribution mesh and the collision
 * meshes follow from 1. The strand tests cover orientation and the way from world points back to
 * stored ones.
 */
#include <gmock/gmock.h>

#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"
#include "Ruvo/Library.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Python/SolverLibrary.h"

namespace Quorvel::Plumara {
namespace {

using namespace testing;
using Geometry::Vector3f;
using Geometry::Xform3f;
using Quorvel::Testing::TestHair;
using Quorvel::Testing::TestMesh;

Xform3f Moved(const Vector3f& offset, float scale = 1) {
    Xform3f transform = Xform3f::Identity() * scale;
    // Set after the scaling, so the offset itself is not scaled.
    transform.setTranslation(offset);
    return transform;
}

std::shared_ptr<AnimatedPolygonMesh> MakeMesh(const TestMesh& shape, const Xform3f& transform,
                                              AnimatedPolygonMesh::Animation animation) {
    auto mesh = std::make_shared<AnimatedPolygonMesh>();
    static_cast<Geometry::PolygonMesh&>(*mesh) = shape.ToPolygonMesh();
    mesh->transform = transform;
    mesh->animation = animation;
    return mesh;
}

std::vector<Vector3f> Scaled(const TestMesh& shape, float scale) {
    std::vector<Vector3f> vertices = shape.GetPositions();
    for (Vector3f& vertex : vertices) vertex = vertex * scale;
    return vertices;
}

// Reads the vertices back through the solver handle, so the tests compare what the solver holds
// and not the wrapper's own copy.
std::vector<Vector3f> SolverVertices(const PolygonMeshWrapper& wrapper) {
    std::vector<Vector3f> vertices;
    for (const Ruvo_Vector3& vertex : wrapper.handle.GetVertices()) vertices.emplace_back(vertex);
    return vertices;
}

class Simulator : public Test {
protected:
    static void SetUpTestSuite() { Quorvel::Testing::LoadSolverLibrary(); }
    // A fatal check here keeps the test body from running when the library did not load.
    void SetUp() override { ASSERT_TRUE(Ruvo::RuvoLibrary.IsLoaded()); }

    RuvoHairSimulator simulator;
};

TEST_F(Simulator, SubstepsRunFromThePreviousFrameToThisOne) {
    const TestMesh box = TestMesh::Box();
    auto mesh = MakeMesh(box, Moved({0, 0, 0}), AnimatedPolygonMesh::TransformAnimated);
    simulator.collisionMeshes = {mesh};
    simulator.ResetMeshes();
    mesh->transform = Moved({4, 0, 0});
    ASSERT_TRUE(simulator.UpdateMeshes());
    simulator.SetSubstepCount(4);
    PolygonMeshWrapper& wrapper = simulator.GetMeshWrappers()[1];
    // Substep i of n stands at (i + 1) / n of the way. From x = 0 to x = 4 in four substeps that
    // gives 1, 2, 3 and 4, so the last substep is exactly the current pose and the previous pose
    // itself is not repeated.
    EXPECT_EQ(wrapper.substepTransforms[3], mesh->transform);
    simulator.SelectSubstep(0);
    EXPECT_EQ(Vector3f(wrapper.position), Vector3f(1, 0, 0));
    // Indices are clamped to the valid range: 10 becomes 3, the last of four, and -3 becomes 0.
    // The count has a floor of 1 in the same way.
    simulator.SelectSubstep(10);
    EXPECT_EQ(simulator.GetSelectedSubstep(), 3);
    EXPECT_EQ(Vector3f(wrapper.position), Vector3f(4, 0, 0));
    simulator.SelectSubstep(-3);
    EXPECT_EQ(simulator.GetSelectedSubstep(), 0);
    simulator.SetSubstepCount(-2);
    EXPECT_EQ(simulator.GetSubstepCount(), 1);

    // A new mesh forgets the past.
    simulator.ResetMeshes();
    simulator.SetSubstepCount(2);
    // With a remembered pose the first of two substeps would lie halfway. After the reset,
    // previous and current are the same, so it already has the current transform.
    EXPECT_EQ(simulator.GetMeshWrappers()[1].substepTransforms[0], mesh->transform);
}

TEST_F(Simulator, EachSubstepHasTheScaleOfItsOwnPose) {
    const TestMesh box = TestMesh::Box();
    auto mesh = MakeMesh(box, Moved({}, 1), AnimatedPolygonMesh::TransformAnimated);
    simulator.collisionMeshes = {mesh};
    simulator.ResetMeshes();
    mesh->transform = Moved({}, 3);
    simulator.UpdateMeshes();
    simulator.SetSubstepCount(2);
    PolygonMeshWrapper& wrapper = simulator.GetMeshWrappers()[1];
    simulator.SelectSubstep(0);
    // Scale reaches the solver through the vertices. Going from 1 to 3 in two substeps passes 2
    // and then 3, so the vertices must be written anew for each selected substep.
    EXPECT_EQ(SolverVertices(wrapper), Scaled(box, 2));
    simulator.SelectSubstep(1);
    EXPECT_EQ(SolverVertices(wrapper), Scaled(box, 3));
    // Down to nothing and back: no NaN on the way.
    mesh->transform = Moved({}, 0);
    simulator.UpdateMeshes();
    simulator.SetSubstepCount(1);
    simulator.SelectSubstep(0);
    // NaN is not equal to itself, so this comparison would also catch a division by the zero
    // scale.
    EXPECT_EQ(SolverVertices(wrapper), Scaled(box, 0));
    mesh->transform = Moved({}, 1);
    simulator.UpdateMeshes();
    simulator.SetSubstepCount(1);
    simulator.SelectSubstep(0);
    // The previous pose now has scale 0, so growing back must not rely on undoing the earlier
    // scale.
    EXPECT_EQ(SolverVertices(wrapper), Scaled(box, 1));
}

TEST_F(Simulator, ANewTopologyBringsNewTrianglesAndNoInterpolation) {
    auto mesh = MakeMesh(TestMesh::Box(), Moved({}), AnimatedPolygonMesh::GeometryAnimated);
    simulator.collisionMeshes = {mesh};
    simulator.ResetMeshes();
    PolygonMeshWrapper& wrapper = simulator.GetMeshWrappers()[1];
    EXPECT_EQ(wrapper.handle.GetFaceCount(), 12);
    const TestMesh plane = TestMesh::Plane(1, 1, 2, 1);
    static_cast<Geometry::PolygonMesh&>(*mesh) = plane.ToPolygonMesh();
    ASSERT_TRUE(simulator.UpdateMeshes());
    // The box has 6 sides of 2 triangles, the plane 2 cells of 2. The reference taken before the
    // update is still read here, so the update has to refill the wrapper in place.
    EXPECT_EQ(wrapper.handle.GetFaceCount(), 4);
    // Old and new vertices do not correspond after a change of topology, so the past is set to the
    // present and every substep shows the new shape.
    EXPECT_EQ(wrapper.previousVertices, wrapper.vertices);
    simulator.collisionMeshes.push_back(mesh);
    // Two collision meshes no longer match the wrappers built for one. The false result tells the
    // caller that an update is not enough and the meshes need a reset.
    EXPECT_FALSE(simulator.UpdateMeshes());
}

TEST_F(Simulator, WithoutADistributionMeshItsWrapperIsEmpty) {
    simulator.collisionMeshes = {MakeMesh(TestMesh::Box(), Moved({}), AnimatedPolygonMesh::Static)};
    simulator.ResetMeshes();
    // The empty wrapper keeps its place, so collision mesh i is found at i + 1 whether or not
    // there is a distribution mesh.
    ASSERT_EQ(simulator.GetMeshWrappers().size(), 2u);
    EXPECT_EQ(simulator.GetMeshWrappers()[0].handle.GetVertexCount(), 0);
    EXPECT_TRUE(simulator.UpdateMeshes());
    simulator.SetSubstepCount(2);
    simulator.SelectSubstep(1);
    simulator.Clear();
    EXPECT_THAT(simulator.GetMeshWrappers(), IsEmpty());
    EXPECT_EQ(simulator.GetHair(), nullptr);
}

TEST_F(Simulator, OrientationOfTheFirstSegment) {
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, -1}}, {{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 0}}});
    simulator.SetHair(&hair);
    using Vector4f = Geometry::Matrix<4, 1, float>;
    // The quaternion is stored as x, y, z, w and turns +Z onto the first segment. For -Z the two
    // are opposite and their cross product vanishes, so the axis has to be chosen: a half turn
    // about Y.
    EXPECT_EQ(simulator.GetStrandOrientationQuaternion(0), Vector4f(0.f, 1.f, 0.f, 0.f));
    EXPECT_EQ(simulator.GetStrandOrientationQuaternion(1), Vector4f(0.f, 0.f, 0.f, 1.f));
    // A first segment of no length takes the strand's frame.
    EXPECT_EQ(simulator.GetStrandOrientationQuaternion(2), Vector4f(0.f, 0.f, 0.f, 1.f));
    // Along +X in the world: a quarter turn about +Y.
    Xform3f turned = Xform3f::FromColumns(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f());
    simulator.SetTransform(turned, false);
    const Vector4f q = simulator.GetStrandOrientationQuaternion(1);
    // A quarter turn has the half angle of 45 degrees, so y and w are both about 0.7071.
    EXPECT_NEAR(q[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-6f);
}

TEST_F(Simulator, StrandSpaceWritesUndoTheStrandFrame) {
    // Stored in the strands' own frames, each moved up by 2.
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}});
    const Xform3f frames[] = {Moved({0, 0, 2})};
    hair.WithTransforms(frames);
    ASSERT_EQ(hair.GetCoordinateSpace(), IHair::Strand);
    simulator.SetHair(&hair);
    simulator.SetTransform(Moved({10, 0, 0}), true);
    const Vector3f world[] = {{10, 0, 2}, {10, 0, 5}};
    // The write takes off the simulator's transform and then the strand's frame: (10, 0, 5)
    // becomes (0, 0, 5) and then (0, 0, 3). Reading applies both again and gives the world points
    // back.
    simulator.SetStrandPointsInWorldCoordinates(0, 0, 2, world);
    EXPECT_THAT(hair.GetStrandPoints(0, IHair::Strand), ElementsAre(Vector3f(0, 0, 0), Vector3f(0, 0, 3)));
    EXPECT_THAT(simulator.GetStrandPointsInWorldCoordinates(0), ElementsAre(world[0], world[1]));
}

}  // namespace
}  // namespace Quorvel::Plumara
