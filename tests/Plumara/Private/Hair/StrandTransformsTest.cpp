/*
 * Checks where strands stand: on mesh triangles, on polygons or on other strands, with
 * displacement and rotation on top. A hair is built on a mesh, something is changed, the frames
 * are brought up to date by a direct update or by validation, and the results are compared with
 * worked positions. A moved mesh goes unnoticed until the surface transforms are invalidated.
 * Reading frames also validates them, without a mesh, so the order of reads and updates matters.
 */
#include <gtest/gtest.h>

#include <limits>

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

constexpr const char* TooDeep = "Strand transform dependency is too deep, cannot calculate all transforms";
const MeshSurfacePosition OnFirstTriangle{0, {0.5f, 0.25f, 0.25f}};

Xform3f FrameOf(const IHair& hair, int strand) {
    return hair.ReadStrandToObjectTransforms()[strand];
}

class StrandTransformsTest : public testing::Test {
protected:
    /// Strands of length 1, each rooted on the tip of the next, and the last on the mesh.
    TestHair MakeReversedChain(int linkCount) {
        std::vector<MeshSurfacePosition> roots;
        // Strand `link` stands on the one after it, so bases come after their children in index
        // order and the frames need repeated passes. The hair has linkCount + 1 strands.
        for (int link = 0; link < linkCount; ++link) roots.push_back(MakeRootOnStrand(link + 1, 1));
        roots.push_back(OnFirstTriangle);
        return TestHair::OnRoots(mesh, roots, 3);
    }

    TestMesh mesh = TestMesh::Plane(2, 2);
    LogCapture log;
};

TEST_F(StrandTransformsTest, StrandsStandOnTheSurfaceAndFollowIt) {
    mesh = TestMesh::Sphere(10, 64, 32);
    TestHair hair = TestHair::OnMesh(mesh, 1000, 3, 2);
    for (const auto& points : GetAllStrands(hair)) {
        // Roots lie on flat triangles whose insides fall slightly short of the radius of 10, hence
        // the tolerance; the strands add their length of 2.
        ASSERT_NEAR(points.front().length(), 10, 0.05);
        ASSERT_NEAR(points.back().length(), 12, 0.05);
    }

    const Vector3f tip = GetAllVertices(hair).back();
    Xform3f shift = Xform3f::Identity();
    shift.setTranslation({5, 0, 0});
    mesh.Transform(shift);
    hair.SetCoordinateSpace(IHair::Object);
    // Dropping the geometry cache alone keeps the frames, so the tip stays put although the mesh
    // has moved by 5.
    hair.InvalidateGeometryCache();
    hair.ValidateStrandToObjectTransforms(&mesh);
    EXPECT_THAT(GetAllVertices(hair).back(), IsNear(tip, 1e-4));

    hair.InvalidateSurfaceTransforms();
    hair.ValidateStrandToObjectTransforms(&mesh, true);
    EXPECT_THAT(GetAllVertices(hair).back(), IsNear(shift * tip, 1e-3));
}

TEST_F(StrandTransformsTest, BendingABaseStrandMovesItsChildren) {
    TestHair hair = TestHair::OnRoots(mesh, {MakeRootOnStrand(1, 0.75f), OnFirstTriangle}, 3, 2);
    const Xform3f base = FrameOf(hair, 1);
    EXPECT_THAT(FrameOf(hair, 0).translation(), IsNear(base * Vector3f(0, 0, 1.5f)));

    const TestHair before = hair;
    // The bent base keeps its length of 2, so 0.75 falls halfway along the second segment, at
    // (0.5, 0, 1), instead of 1.5 up the z axis. The child now points along x and its tip is 2
    // further, at 2.5.
    const Vector3f bent[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    hair.SetStrandPoints(1, 0, 3, bent, IHair::Strand);
    hair.InvalidateGeometryCache();
    EXPECT_THAT(hair.GetStrandPoints(0, IHair::Object).back(), IsNear(base * Vector3f(2.5f, 0, 1)));
    EXPECT_EQ(FrameOf(hair, 1), base);
    EXPECT_THAT(FrameOf(before, 0).translation(), IsNear(base * Vector3f(0, 0, 1.5f)));
}

TEST_F(StrandTransformsTest, ReversedChainsResolveUntilTheyNeedTheTenthPass) {
    TestHair eight = MakeReversedChain(8);
    EXPECT_NEAR(FrameOf(eight, 0).translation().z(), 8, 1e-5);
    EXPECT_TRUE(eight.UpdateStrandTransformationsFromDistributionMesh(&mesh));
    EXPECT_TRUE(log.Errors().empty());

    TestHair nine = MakeReversedChain(9);
    // The error is logged as the hair is built, before a frame is read. Strand 0 still comes out
    // at height 9, so a false result does not mean that the frames were left unset.
    EXPECT_THAT(log.Errors(), testing::ElementsAre(TooDeep));
    EXPECT_NEAR(FrameOf(nine, 0).translation().z(), 9, 1e-5);
    EXPECT_FALSE(nine.UpdateStrandTransformationsFromDistributionMesh(&mesh));
}

TEST_F(StrandTransformsTest, ChainsInIndexOrderMayBeOfAnyDepth) {
    std::vector<MeshSurfacePosition> roots = {OnFirstTriangle};
    // With a base before its child the depth costs no further passes, so 50 links raise no error.
    for (int link = 0; link < 50; ++link) roots.push_back(MakeRootOnStrand(link, 1));
    EXPECT_NEAR(FrameOf(TestHair::OnRoots(mesh, roots, 3), 50).translation().z(), 50, 1e-4);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(StrandTransformsTest, BasesThatCannotBeReachedFail) {
    const AssertionCounter assertions;
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, MakeRootOnStrand(0, 1), MakeRootOnStrand(1, 1)});
    EXPECT_FALSE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh, 1, 2));
    EXPECT_EQ(assertions.Count(), 0);
    EXPECT_FALSE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh, 1, 1));
    EXPECT_EQ(assertions.Count(), 1);

    // Base 2 closes a loop, as strand 2 stands on strand 1; 1 is the strand itself; 3 is past the
    // end of three strands and -5 is before the start.
    for (const int base : {2, 1, 3, -5}) {
        hair.WriteSurfaceDependencies()[1] = MakeRootOnStrand(base, 1);
        EXPECT_FALSE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh)) << base;
    }
}

TEST_F(StrandTransformsTest, ABaseStrandThatHasBlownUpIsReportedOnceAndLeavesItsOwnFrame) {
    AssertionCounter assertions;
    // Two points per strand, so vertex 1 is the tip of strand 0, the base of strand 1.
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, MakeRootOnStrand(0, 0.5f)}, 2);
    // As long a strand as the modifiers let grow is no fault.
    hair.WriteVertices()[1] = {0, 0, 1e6f};
    hair.InvalidateGeometryCache();
    FrameOf(hair, 1);
    EXPECT_EQ(assertions.Count(), 0);
    for (const float far : {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        hair.WriteVertices()[1] = {0, 0, far};
        hair.InvalidateGeometryCache();
        assertions.Reset();
        Xform3f frame;
        ASSERT_NO_THROW(frame = FrameOf(hair, 1)) << far;
        EXPECT_EQ(assertions.Count(), 1) << far;
        EXPECT_EQ(assertions.LastMessage(), "First vertex: 0, Second vertex: 1, baseStrandIndex: 0");
        // The child gets its base's frame as a fallback. Reading strand 0 here must not report the
        // fault again, which the next count checks.
        EXPECT_EQ(frame, FrameOf(hair, 0)) << far;
        EXPECT_EQ(assertions.Count(), 1) << far;
    }
}

TEST_F(StrandTransformsTest, DisplacementLiftsTheRoots) {
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, OnFirstTriangle});
    hair.SetTextureCoordinates(0, 0, 2, std::vector<Vector3f>{{0.25f, 0, 0}, {1, 0, 0}}.data(), IHair::PerStrand);
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); }, false);
    const auto heights = [&] {
        hair.UpdateStrandTransformationsFromDistributionMesh(&mesh);
        return Vector2f(FrameOf(hair, 0).translation().z(), FrameOf(hair, 1).translation().z());
    };

    hair.SetDisplacementMap(&map);
    EXPECT_THAT(heights(), IsNear(Vector2f(0, 0)));
    hair.SetDisplacementOffset(4);
    // Height is map value times offset: 0.25 * 4 = 1 and 1 * 4 = 4. One batch call in two updates
    // shows that the map is not sampled while the offset is 0.
    EXPECT_THAT(heights(), IsNear(Vector2f(1, 4)));
    EXPECT_EQ(map.GetBatchCallCount(), 1);
    EXPECT_EQ(map.GetSingleCallCount(), 0);
    hair.SetInvertDisplacementMap(true);
    hair.SetDisplacementMapMinimumValue(0.5f);
    // Inverting gives 0.75 and 0, the minimum of 0.5 is added, and the offset scales the sums:
    // 1.25 * 4 = 5 and 0.5 * 4 = 2.
    EXPECT_THAT(heights(), IsNear(Vector2f(5, 2)));
    hair.SetDisplacementTextureChannel(1);
    EXPECT_THAT(heights(), IsNear(Vector2f(4, 4)));

    hair.SetDisplacementOffset(3);
    // A changed offset marks the frames stale, so validation alone applies it, without an explicit
    // update.
    hair.ValidateStrandToObjectTransforms(&mesh);
    EXPECT_NEAR(FrameOf(hair, 0).translation().z(), 3, 1e-5);
}

TEST_F(StrandTransformsTest, ValidationWithoutAMeshCountsAsDone) {
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle});
    hair.SetDisplacementOffset(3);
    // This read validates the frames without a mesh and so clears the stale mark that the offset
    // has set; the mesh passed next comes too late to lift the root.
    EXPECT_EQ(FrameOf(hair, 0).translation().z(), 0);
    hair.ValidateStrandToObjectTransforms(&mesh);
    EXPECT_EQ(FrameOf(hair, 0).translation().z(), 0);
}

TEST_F(StrandTransformsTest, RotationsTurnFramesClockwise) {
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, {mesh.GetTriangleCount(), {}}, {NoRootFace, {}}});
    hair.WriteStrandToObjectTransforms()[2].setTranslation({7, 7, 7});
    const Xform3f unturned = FrameOf(hair, 0);
    const Xform3f rootless = FrameOf(hair, 2);
    const float angle = Pi / 2;
    hair.SetStrandRotationsImpl(0, 1, &angle, IHair::PerHair);

    // The second update must start again from the unturned frame; adding up would make a half
    // turn.
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_TRUE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh));
        EXPECT_THAT(FrameOf(hair, 0).column(1), IsNear(unturned.column(0)));
        // A root just past the last triangle gets the identity frame, turned like the first
        // strand's, while the strand without a face keeps the frame written by hand.
        EXPECT_THAT(FrameOf(hair, 1), IsNear(Xform3f(0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0)));
        EXPECT_EQ(FrameOf(hair, 2), rootless);
    }

    // Without roots, the frames stay as the rotations have turned them.
    hair.SetUseSurfaceDependency(false);
    hair.UpdateStrandTransformationsFromDistributionMesh(nullptr);
    EXPECT_THAT(FrameOf(hair, 0).column(1), IsNear(unturned.column(0)));
}

TEST_F(StrandTransformsTest, WithoutRootsAFrameIsTurnedOnceByItsRotationWhateverValidatesIt) {
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, OnFirstTriangle, OnFirstTriangle}, 3, 2);
    hair.SetUseSurfaceDependency(false);
    hair.SetCoordinateSpace(IHair::Strand);
    const Xform3f unturned = FrameOf(hair, 1);
    const float angles[] = {0, Pi / 2, Pi / 4};
    hair.SetUseStrandRotations(true);
    hair.SetStrandRotations(0, 3, angles);
    hair.InvalidateSurfaceTransforms();

    // The strands share one root, so the frame read from strand 1 also serves for strand 0, whose
    // angle is 0.
    const auto expectTurnedBy = [&](float angle) {
        const Xform3f turned = HairBaseSA::GetTransformWithZRotation(unturned, angle);
        EXPECT_THAT(FrameOf(hair, 1), IsNear(turned));
        EXPECT_THAT(FrameOf(hair, 0), IsNear(unturned));
    };
    expectTurnedBy(Pi / 2);
    const Xform3f turned = FrameOf(hair, 1);
    const StrandPoints points = GetAllStrands(hair);
    // Nothing that validates the frames again turns them again: a new offset, new geometry, a copy or a deletion.
    hair.SetDisplacementOffset(1);
    EXPECT_EQ(FrameOf(hair, 1), turned);
    hair.InvalidateGeometryCache();
    EXPECT_EQ(FrameOf(hair, 1), turned);
    EXPECT_EQ(GetAllStrands(hair), points);
    TestHair copy = hair;
    copy.InvalidateSurfaceTransforms();
    EXPECT_EQ(FrameOf(copy, 1), turned);

    // A new rotation turns from the unturned frame, also after a deletion and with a copy that is still to turn.
    const float angle = -Pi / 3;
    hair.SetStrandRotations(1, 1, &angle);
    copy = hair;
    const StrandId first = 0;
    ASSERT_TRUE(hair.DeleteStrands(&first, 1));
    hair.InvalidateSurfaceTransforms();
    // Deleting strand 0 moves strand 1 to index 0. Its turn is -Pi / 3 from the unturned frame,
    // not Pi / 2 - Pi / 3 = Pi / 6.
    EXPECT_THAT(FrameOf(hair, 0), IsNear(HairBaseSA::GetTransformWithZRotation(unturned, angle)));
    copy.InvalidateSurfaceTransforms();
    EXPECT_THAT(FrameOf(copy, 1), IsNear(HairBaseSA::GetTransformWithZRotation(unturned, angle)));
}

TEST_F(StrandTransformsTest, PolygonRootsTakePrecedence) {
    TestHair hair = TestHair::OnRoots(mesh, {OnFirstTriangle, OnFirstTriangle}, 3, 2);
    // The triangle roots given above would put both strands on one spot, so the two positions
    // below can come from the polygon roots alone.
    hair.SetUsesProperty(IHair::SurfaceDependency2Property);
    const SurfacePosition roots[] = {{1, {3.25f, -1}}, {0, {1, 0.5f}}};
    ASSERT_TRUE(hair.SetPropertyValues(IHair::SurfaceDependency2Property, 0, 2, roots));
    EXPECT_TRUE(hair.UpdateStrandTransformationsFromDistributionMesh(&mesh));
    EXPECT_THAT(FrameOf(hair, 1).translation(), IsNear(Vector3f(1, 0, 0)));
    EXPECT_THAT(FrameOf(hair, 0).translation(), IsNear(Vector3f(1, 0, 0.5f)));
}

TEST_F(StrandTransformsTest, ARootsFrameFollowsTheOrientationSwitch) {
    mesh = TestMesh::Sphere();
    TestHair hair = TestHair::OnRoots(mesh, {{40, {0.2f, 0.3f, 0.5f}}});
    const Xform3f alongX = FrameOf(hair, 0);
    EXPECT_THAT(hair.GetStrandTransform(mesh, 40, {0.2f, 0.3f, 0.5f}), IsNear(alongX));

    hair.SetUseTopologyOrientation(true);
    hair.UpdateStrandTransformationsFromDistributionMesh(&mesh);
    EXPECT_THAT(hair.GetStrandTransform(mesh, 40, {0.2f, 0.3f, 0.5f}), IsNear(FrameOf(hair, 0)));
    // Without this, a switch that changes nothing would pass the check above.
    EXPECT_THAT(FrameOf(hair, 0), testing::Not(IsNear(alongX, 0.01)));
}

}  // namespace
}  // namespace Quorvel::Plumara
