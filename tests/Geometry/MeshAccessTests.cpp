/*
 * Looks up frames, points, texture coordinates and normals at positions on small meshes whose
 * answers can be worked out by hand. Triangle positions carry three corner weights and polygon
 * positions two coordinates, and the two kinds of lookup treat a bad position differently. The
 * last test checks the ready-made closed shapes themselves.
 */
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

TEST(SurfaceFrame, FollowsTheNormalAndTheFirstEdgeOfATriangle) {
    const TestMesh mesh({{0, 0, 0}, {0, 4, 0}, {-4, 0, 0}}, {{0, 1, 2}});
    const MeshSurfacePosition position{0, {0.25f, 0.5f, 0.25f}};
    const float offset = 2;
    // The weights give 0.5 * (0, 4, 0) + 0.25 * (-4, 0, 0) = (-1, 2, 0). With true the Y column
    // runs along the first edge; with false the X column runs against it. The offset moves the
    // origin along the normal.
    EXPECT_THAT(mesh.GetSurfaceTransformation(position, nullptr, true),
                IsNear(Xform3f(1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 2, 0)));
    EXPECT_THAT(mesh.GetSurfaceTransformation(position, &offset, false),
                IsNear(Xform3f(0, -1, 0, 1, 0, 0, 0, 0, 1, -1, 2, 2)));
}

TEST(SurfaceFrame, FollowsTheTurnOfTheNormalOnAPolygon) {
    TestMesh mesh({{0, 0, 0}, {0, 4, 0}, {-4, 4, 0}, {-4, 0, 0}}, {{0, 1, 2, 3}});
    IPolygonMeshSA::GetSurfaceTransformationContext context;
    EXPECT_THAT(mesh.GetSurfaceTransformation(SurfacePosition{0, {0.5f, 0.25f}}, nullptr, true, context),
                IsNear(Xform3f(0, -1, 0, 1, 0, 0, 0, 0, 1, -1, 2, 0)));
    // Towards corner 1 the normal now leans from (0, 0, 1) to -Y, and the Y column of the next
    // frame follows that lean instead of an edge. The context is the one already used before the
    // change.
    mesh.SetVertexNormal(1, {0, -0.6f, 0.8f});
    EXPECT_THAT(mesh.GetSurfaceTransformation(SurfacePosition{0, {0, 0}}, nullptr, true, context),
                IsNear(Xform3f(-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0)));
}

TEST(SurfaceLookup, ZeroesOrDropsPositionsOffTheTriangles) {
    TestMesh mesh = TestMesh::Plane(2, 2);
    mesh.SetVertexNormal(0, {5, 0, 0});
    const MeshSurfacePosition positions[] = {{0, {0.5f, 0.5f, 0}}, {-1, {1, 0, 0}}, {2, {1, 0, 0}}, {1, {0, 0, 1}}};
    using Values = std::vector<Vector3f>;
    // Triangles -1 and 2 do not exist: false keeps their slots as zero vectors, so results stay
    // parallel to the positions, while true drops them and shortens the list.
    EXPECT_EQ(mesh.GetVertices(positions, false), (Values{{0, -1, 0}, {}, {}, {-1, 1, 0}}));
    EXPECT_EQ(mesh.GetTextureCoordinates(positions, 0, true), (Values{{0.5f, 0, 0}, {0, 1, 0}}));
    // The normal (5, 0, 0) counts with length one, and the blend of the two corners is not
    // normalized again.
    EXPECT_EQ(mesh.GetVertexNormals(positions, true), (Values{{0.5f, 0, 0.5f}, {0, 0, 1}}));
}

TEST(SurfaceLookup, LeavesTheEntriesOfPositionsOffThePolygons) {
    TestMesh mesh = TestMesh::Plane(2, 2);
    mesh.AddPolygon({1, 3, 2});
    const SurfacePosition positions[] = {{0, {0.25f, 1}}, {0, {0, -1}}, {-1, {}}, {2, {}}, {1, {0.5f, 0.25f}}};
    const Vector3f old(7, 7, 7);
    std::vector<Vector3f> values(5, old);
    mesh.GetVertices(positions, values.data());
    // On the quad, (0.25, 1) lies a quarter along the top edge. On the triangle, the coordinates
    // weigh the second and third corners: 0.25 * (1, -1) + 0.5 * (1, 1) + 0.25 * (-1, 1) = (0.5,
    // 0.5).
    EXPECT_EQ(values, (std::vector<Vector3f>{{-0.5f, 1, 0}, old, old, old, {0.5f, 0.5f, 0}}));
    mesh.GetTextureCoordinates(positions, 0, values.data());
    EXPECT_EQ(values[0], Vector3f(0.25f, 1, 0));
    mesh.GetVertexNormals(positions, values.data());
    EXPECT_EQ(values[4], Vector3f(0, 0, 1));
}

TEST(SurfaceLookup, ThrowsOnAPentagon) {
    const AssertionCounter assertions;
    const TestMesh mesh(RandomPoints(5), {{0, 1, 2, 3, 4}});
    const SurfacePosition positions[2] = {};
    IPolygonMeshSA::GetSurfaceTransformationContext context;
    Vector3f values[2];
    const auto throwsAssertFailed = testing::ThrowsMessage<std::logic_error>(testing::StrEq("Assert failed"));
    EXPECT_THAT([&] { mesh.GetSurfaceTransformation(positions[0], nullptr, false, context); }, throwsAssertFailed);
    EXPECT_THAT([&] { mesh.GetVertices(positions, values); }, throwsAssertFailed);
}

TEST(TestMesh, ClosedShapesFaceOutwardAndHaveUnmirroredTextures) {
    for (const TestMesh& mesh : {TestMesh::Box(), TestMesh::Sphere(), TestMesh::Sphere().Triangulated()}) {
        for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
            const Vector3f normal = mesh.GetTriangleNormalDirection(triangle);
            // The shapes surround the origin, so a corner serves as an outward direction.
            ASSERT_GT(Dot(normal, mesh.GetTriangleVertices(triangle)[0]), 0.4f);
            ASSERT_GT(Dot(normal, mesh.GetVertexNormal(triangle, {1, 0, 0}, false)), 0.5f);
            const auto [a, b, c] = mesh.GetTriangleTextureCoordinates(0, triangle);
            // A positive area in texture space means the corners keep their turning sense there; a
            // mirrored texture would make it negative.
            ASSERT_GT(Cross(b - a, c - a).z(), 0);
        }
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
