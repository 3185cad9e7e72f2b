/*
 * Tests a grid that flattens a closed mesh along one axis and answers whether a point is inside,
 * and which face is nearest along that axis. Spheres and boxes are used because the right answer
 * follows from a length or a coordinate. The harder cases place lines exactly on edges and
 * vertices, change the scale by six orders of magnitude, or move the mesh far from the origin. The
 * grid must be initialised with a mesh and an axis before it is asked anything.
 */
#include "Geometry/Native/PolygonMeshProjectedGrid.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

TEST(ProjectedGrid, TellsTheInsideOfAHollowSphereAlongEveryAxis) {
    TestMesh shell = TestMesh::Sphere(10, 32, 16);
    const TestMesh cavity = TestMesh::Box({8, 8, 8});
    const int firstVertex = shell.GetVertexCount();
    // Room is made first, then the cavity's eight corners are written after the sphere's, and its
    // face indices move up by the same offset.
    shell.SetVertexCount(firstVertex + 8);
    shell.SetVertices(firstVertex, 8, cavity.GetPositions().data());
    for (int face = 0; face < cavity.GetPolygonCount(); ++face) {
        Vector4i corners;
        cavity.GetPolygonVertexIndices(face, 0, 4, corners.data());
        corners += firstVertex;
        // Reversing the corners turns the box faces towards the hollow, away from the solid part,
        // as a closed surface with a cavity requires.
        shell.AddPolygon({corners[3], corners[2], corners[1], corners[0]});
    }
    const PolygonMesh mesh = shell.ToPolygonMesh();

    // Lines through the fixed points pass through edges and vertices of the sphere.
    std::vector<Vector3f> points = RandomPoints(500, 12);
    points.insert(points.end(), {{0, 0, 0}, {0, 7, 0}, {0, 5, 5}, {6, 0, 1}, {0, 11, 0}});
    for (int axis = 0; axis < 3; ++axis) {
        PolygonMeshProjectedGrid grid;
        grid.Initialize(mesh, axis, 7 * axis);
        for (const Vector3f& point : points) {
            // The flat faces lie up to about 0.1 below the true radius, so a point this close to
            // the surface could rightly be on either side.
            if (std::abs(point.length() - 10) < 0.2f) continue;
            // The solid part is the ball without the box: (0, 7, 0) is in it, while the origin
            // lies in the cavity and counts as outside.
            const bool isInside = point.length() < 10 && !cavity.GetBoundingBox().contains(point);
            ASSERT_EQ(grid.IsInside(point), isInside) << point << " along " << axis;
        }
    }
}

// A sphere of many small faces and the points about it, all at another size, are told inside and outside as at their
// own size: neither the faces that a line meets nor the ones it is tested against are chosen by a fixed length or area.
TEST(ProjectedGrid, TellsTheInsideOfASphereOfSmallFacesAtAnySize) {
    const TestMesh sphere = TestMesh::Sphere(1, 96, 48);
    const std::vector<Vector3f> around = RandomPoints(400, 1.3f);
    for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
        // The copy is scaled afresh from the unit sphere each time, so rounding does not build up
        // from one scale to the next.
        TestMesh scaled = sphere;
        std::vector<Vector3f> vertices = sphere.GetPositions();
        for (Vector3f& vertex : vertices) vertex *= scale;
        scaled.SetVertices(0, static_cast<int>(vertices.size()), vertices.data());
        const PolygonMesh mesh = scaled.ToPolygonMesh();
        for (int axis = 0; axis < 3; ++axis) {
            // And points whose lines along the axis pass through the sphere's vertices.
            std::vector<Vector3f> points = around;
            for (int vertex = 0; vertex < sphere.GetVertexCount(); vertex += 37) {
                points.push_back(sphere.GetPositions()[vertex]);
                // Halving one coordinate of a vertex slides the point into the sphere along the
                // very line that will be traced. Where that coordinate was already near zero, the
                // point stays at the surface and is skipped below.
                points.back()[axis] *= 0.5f;
            }
            PolygonMeshProjectedGrid grid;
            grid.Initialize(mesh, axis, 0);
            int wrong = 0;
            for (const Vector3f& point : points) {
                // The margin and the expected side are judged at unit size; only the question to
                // the grid is scaled.
                if (std::abs(point.length() - 1) < 0.02f) continue;
                // Errors are counted and reported once per scale and axis, which keeps a
                // systematic failure readable.
                wrong += grid.IsInside(point * scale) != (point.length() < 1);
            }
            EXPECT_EQ(wrong, 0) << "at scale " << scale << " along " << axis;
        }
    }
}

// A mesh far down the axis, as one modelled far from the origin is, has an inside too: the line along the axis meets
// the faces wherever they lie.
TEST(ProjectedGrid, TellsTheInsideOfASphereFarDownTheAxis) {
    const TestMesh sphere = TestMesh::Sphere(50, 32, 16);
    const std::vector<Vector3f> around = RandomPoints(300, 65);
    for (int axis = 0; axis < 3; ++axis) {
        // Only one component is assigned, so the other two rely on the vector starting out at
        // zero.
        Vector3f center;
        center[axis] = -1e5f;
        TestMesh placed = sphere;
        std::vector<Vector3f> vertices = sphere.GetPositions();
        // Near 100000 neighbouring floats are about 0.008 apart, so the vertices shift slightly.
        // The margin of 1 below covers that as well as the flatness of the faces.
        for (Vector3f& vertex : vertices) vertex += center;
        placed.SetVertices(0, static_cast<int>(vertices.size()), vertices.data());
        const PolygonMesh mesh = placed.ToPolygonMesh();
        PolygonMeshProjectedGrid grid;
        grid.Initialize(mesh, axis, 0);
        int wrong = 0;
        for (const Vector3f& point : around) {
            if (std::abs(point.length() - 50) < 1) continue;
            wrong += grid.IsInside(point + center) != (point.length() < 50);
        }
        EXPECT_EQ(wrong, 0) << "along " << axis;
    }
}

TEST(ProjectedGrid, FindsTheNearestFaceAlongTheAxis) {
    const PolygonMesh mesh = TestMesh::Box({2, 0.6f, 2}).ToPolygonMesh();
    PolygonMeshProjectedGrid grid;
    grid.Initialize(mesh, 1, 0);
    float distance;
    Vector3f hit, normal;
    int triangle;
    // The box reaches from -0.3 to 0.3 in y. From 0.1 the top is 0.2 away and the bottom 0.4, so
    // the top, face 3, is chosen.
    EXPECT_EQ(grid.GetClosestPolygonIndex({0.5f, 0.1f, -0.5f}, distance, hit, triangle), 3);
    EXPECT_EQ(hit, Vector3f(0.5f, 0.3f, -0.5f));
    EXPECT_EQ(triangle, 1);
    EXPECT_EQ(grid.GetClosestPolygonIndex({0.5f, 0, 0}, distance, hit, triangle), 2) << "the lower face wins a tie";

    // A point exactly on the surface counts as inside.
    EXPECT_TRUE(grid.IsInsideDistanceAndNormal({0, 0.3f, 0.5f}, distance, normal));
    // For an outside point the function returns false but still fills in the distance and normal,
    // here 0.001 below the bottom face.
    EXPECT_FALSE(grid.IsInsideDistanceAndNormal({0, -0.301f, 0.5f}, distance, normal));
    EXPECT_NEAR(distance, 0.001, 1e-6);
    EXPECT_EQ(normal, Vector3f(0, -1, 0));

    // Both points miss the box, yet the distance is the largest float for one and NaN for the
    // other. A caller therefore has to check the index before using the distance.
    EXPECT_EQ(grid.GetClosestPolygonIndex({-1.1f, 0, 0}, distance, hit, triangle), -1);
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
    EXPECT_EQ(grid.GetClosestPolygonIndex({-1.3f, 0, 0}, distance, hit, triangle), -1);
    EXPECT_TRUE(std::isnan(distance));
}

TEST(ProjectedGrid, FindsNothingForDegenerateInput) {
    // The plane is seen edge-on along y, so it projects to a line with no area. The 1e30
    // coordinate does not fit an int, which matters if it is turned into a cell number.
    const std::pair<TestMesh, Vector3f> cases[] = {
        {TestMesh(), {}},
        {TestMesh::Plane(), {}},
        {TestMesh::Box(), {NAN, 0, 0}},
        {TestMesh::Box(), {0, INFINITY, 0}},
        {TestMesh::Box(), {0, 0, 1e30f}},
    };
    for (const auto& [shape, point] : cases) {
        const PolygonMesh mesh = shape.ToPolygonMesh();
        PolygonMeshProjectedGrid grid;
        grid.Initialize(mesh, 1, 0);
        float distance = 7;
        Vector3f normal;
        EXPECT_FALSE(grid.IsInside(point));
        EXPECT_FALSE(grid.IsInsideDistanceAndNormal(point, distance, normal));
        // Unlike a near miss, these cases must leave the caller's distance as it was.
        EXPECT_EQ(distance, 7);
    }
}

}  // namespace
}  // namespace Quorvel::Geometry
