/*
 * Checks how the polygon, polyline and spline meshes take in, keep, copy and give back their data.
 * Polygon meshes get the most attention: faces are split into triangles and quads, bad indices are
 * refused, and points are mapped between surface and texture coordinates. Several tests set a mesh
 * from pointers into itself, or clear it after cloning, to show which arrays it holds for itself.
 * Literal numbers in the hash test fix results that must stay the same between runs and builds.
 */
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolylineMesh.h"
#include "Geometry/Native/SplineMesh.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

// Sets a mesh without texture coordinates. The length of indices is not passed on, so the list
// must hold as many entries as the counts add up to.
bool SetFaces(PolygonMesh& mesh, Span<const Vector3f> vertices, Span<const int> counts, Span<const int> indices) {
    return mesh.Set(vertices.data(), vertices.size(), counts.data(), counts.size(), indices.data(), nullptr, 0,
                    nullptr);
}

TEST(PolygonMesh, SplitsFacesIntoFans) {
    PolygonMesh mesh;
    // The counts consume 2 + 5 + 0 + 6 = 13 indices. The pentagon 4 3 2 1 0 becomes the quad 4 3 2
    // 1 and the triangle 4 1 0, the hexagon two quads that share corner 0, and the faces with
    // fewer than three corners add neither.
    ASSERT_TRUE(SetFaces(mesh, RandomPoints(6), {2, 5, 0, 6}, {0, 1, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5}));
    std::vector<Vector3i> triangles;
    std::vector<Vector4i> quads;
    mesh.GetTrianglesAndQuads(triangles, quads);
    EXPECT_EQ(triangles, (std::vector<Vector3i>{{4, 1, 0}}));
    EXPECT_EQ(quads, (std::vector<Vector4i>{{4, 3, 2, 1}, {0, 1, 2, 3}, {0, 3, 4, 5}}));
    // Fans start at a face's first corner, so the hexagon's last triangle is 0 4 5.
    mesh.GetTriangles(triangles);
    ASSERT_EQ(triangles.size(), 1 + 3 + 4);
    EXPECT_EQ(triangles.back(), Vector3i(0, 4, 5));
    // Two corners span no plane, hence the zero normal.
    EXPECT_EQ(mesh.GetFaceNormal(0), Vector3f::Zero());
    // The lookup goes from a vertex index to its place on the face: vertex 1 is the fourth corner
    // of 4 3 2 1 0, so the answer is 3, and -1 means that the face does not use the vertex.
    EXPECT_EQ(mesh.GetVertexIndexOnFace(1, 1), 3);
    EXPECT_EQ(mesh.GetVertexIndexOnFace(1, 5), -1);
}

TEST(PolygonMesh, RejectsBadFaces) {
    const AssertionCounter assertions;
    const std::vector<Vector3f> vertices = RandomPoints(3);
    PolygonMesh mesh;
    // Index 3 is one past the last of three vertices. The assertion count is pinned as well, so
    // extra or missing reports fail the test.
    EXPECT_FALSE(SetFaces(mesh, vertices, {3}, {0, 1, 3}));
    EXPECT_EQ(assertions.Count(), 3);
    EXPECT_EQ(assertions.LastExpression(), "CalculateFaceNormals()");

    // A bad index in the fourth corner gets through Set. Reading that corner then returns the
    // shared placeholder, compared here by address, since its value alone could not tell it from a
    // real vertex.
    ASSERT_TRUE(SetFaces(mesh, vertices, {4}, {0, 1, 2, -1}));
    EXPECT_EQ(&mesh.GetFaceVertex(0, 3), &PolygonMesh::InvalidVertex);
    EXPECT_EQ(mesh.GetFaceVertexIndex(0, 4), 0);

    // The negative count is refused before the old face is lost: the mesh still has its four
    // corners.
    EXPECT_FALSE(SetFaces(mesh, vertices, {3, -3}, {0, 1, 2}));
    EXPECT_EQ(mesh.GetFaceVertexCount(0), 4);
}

TEST(PolygonMesh, SetTakesItsOwnArraysAndKeepsWhatItDoesNotOwn) {
    PolygonMesh mesh = TestMesh::Plane().ToPolygonMesh();
    mesh.GetVertexNormals().resize(4);
    unsigned faceCount, cornerCount;
    const int *starts, *indices, *textureIndices, counts[] = {4};
    mesh.GetFaces(faceCount, starts, indices, textureIndices, cornerCount);
    // The arguments point into the mesh that is being overwritten, so Set must finish reading them
    // before it releases or resizes its own storage.
    ASSERT_TRUE(mesh.Set(mesh.GetVertices(), 4, counts, 1, indices, mesh.GetTextureCoordinates(), 4, textureIndices));
    EXPECT_EQ(mesh.GetTextureCoordinate(0, 2), Vector3f(1, 1, 0));
    EXPECT_EQ(mesh.GetFaceVertex(0, 2), Vector3f(0.5f, 0.5f, 0));

    GeneratePlane(2, 4, mesh);
    // The pointers are fetched again because generating the plane replaces what they referred to.
    mesh.GetFaces(faceCount, starts, indices, textureIndices, cornerCount);
    EXPECT_EQ(textureIndices, nullptr);
    EXPECT_EQ(mesh.GetVertex(0), Vector3f(-1, 2, 0));
    EXPECT_EQ(mesh.GetFaceNormal(0), Vector3f(0, 0, -1));
    // Without texture coordinates there is nothing to map to, and the answer is zero rather than
    // an error.
    EXPECT_EQ(mesh.GetSurfaceCoordinate({0, 1, 0}, nullptr), Vector3f::Zero());

    // The clone is taken before Clear and read after it, which would fail if the two shared
    // vertices. Vertex normals, in contrast, outlive Clear on the original.
    const OwnerPtr<IGeometry> clone = mesh.Clone();
    mesh.Clear();
    EXPECT_EQ(mesh.GetVertices(), nullptr);
    EXPECT_EQ(mesh.GetFaceCount(), 0);
    EXPECT_EQ(mesh.GetVertexNormals().size(), 4);
    EXPECT_EQ(clone->GetBoundingBox(), Box3f({-1, -2, 0}, {1, 2, 0}));
}

TEST(PolygonMesh, MapsBetweenObjectAndTextureSpace) {
    const PolygonMesh mesh = TestMesh::Plane(40, 40, 4, 4).ToPolygonMesh();
    const auto context = mesh.CreateEvaluationContext();
    for (const Vector2f& point : RandomPoints<2>(50, 19)) {
        // The plane is 40 wide and centred on the origin, so dividing by 40 and adding a half maps
        // -20 to 0 and 20 to 1.
        const Vector3f position(point.x(), point.y(), 0), uv = position / 40 + Vector3f(0.5f, 0.5f, 0);
        EXPECT_THAT(mesh.GetObjectCoordinate(uv, context.get()), IsNear(position, 1e-4));
        EXPECT_THAT(mesh.GetSurfaceCoordinate(position, context.get()), IsNear(uv));
    }
    // The outer corner still counts as on the mesh, while points beyond the border give zero in
    // both directions.
    EXPECT_THAT(mesh.GetSurfaceCoordinate({20, 20, 0}, context.get()), IsNear(Vector3f(1, 1, 0)));
    EXPECT_EQ(mesh.GetSurfaceCoordinate({30, 0, 0}, context.get()), Vector3f::Zero());
    EXPECT_EQ(mesh.GetObjectCoordinate({2, 0.5f, 0}, context.get()), Vector3f::Zero());
    // The context remembers a face between calls. Four by four segments make 16 faces, and index
    // 15 is the last of them.
    EXPECT_EQ(static_cast<PolygonMesh::GeometryEvaluationContext&>(*context).lastFaceIndex_, 15);
}

TEST(PolygonMesh, FindsTextureCoordinatesOnTheDiagonalOfAQuadOfEitherWinding) {
    const Vector3f vertices[] = {{1, 1, 5}, {3, 1, 5}, {3, 3, 5}, {1, 3, 5}};
    const Vector3f uvs[] = {{0.1f, 0.2f, 0}, {0.9f, 0.2f, 0}, {0.9f, 0.7f, 0}, {0.1f, 0.7f, 0}};
    const int cornerCount = 4;
    for (const auto& corners : {std::array{0, 1, 2, 3}, std::array{0, 3, 2, 1}}) {
        PolygonMesh mesh;
        ASSERT_TRUE(mesh.Set(vertices, 4, &cornerCount, 1, corners.data(), uvs, 4, corners.data()));
        // Each sample lies on the edge that the quad's two fan triangles share. Rounding must not
        // let both reject it, whichever sign the winding gives their areas. At t = 0.5 the texture
        // point (0.5, 0.45) maps to (2, 2, 5).
        for (float t = 1 / 32.0f; t < 1; t += 1 / 32.0f) {
            EXPECT_THAT(mesh.GetObjectCoordinate(Lerp(uvs[0], uvs[2], t), nullptr),
                        IsNear(Lerp(vertices[0], vertices[2], t), 1e-4));
        }
    }
}

TEST(PolygonMesh, KnowsClosestPointsAndConvexity) {
    PolygonMesh box = TestMesh::Box({2, 2, 2}).ToPolygonMesh();
    EXPECT_THAT(box.GetClosestPoint({0.2f, 5, 3}, nullptr), IsNear(Vector3f(0.2f, 1, 1)));
    EXPECT_TRUE(box.IsConvex());
    // A corner's three neighbours span a plane where the coordinates, signed towards that corner,
    // add up to 1. The new position reaches 0.6 at most, so it dents the box. Normals are
    // recomputed because the vertex moved under them.
    box.SetVertex(7, {0.2f, 0.2f, 0.2f});
    ASSERT_TRUE(box.CalculateFaceNormals());
    EXPECT_FALSE(box.IsConvex());
}

TEST(PolygonMesh, TopologyHashesAreStable) {
    const TestMesh plane = TestMesh::Plane();
    // A change in how the hash is computed, or in the order of its input, breaks these numbers.
    EXPECT_EQ(plane.ToPolygonMesh().GetTopologyHash(), 2272333197u);
    EXPECT_EQ(plane.GetTopologyHash(), 588074109);
    EXPECT_EQ(TestMesh().GetTopologyHash(), 0);
}

TEST(PolylineMesh, HoldsStripsAndRootOrientations) {
    const AssertionCounter assertions;
    PolylineMesh mesh;
    // The flag is set while there are no strips, so there is no slot for strip 0 yet: writing
    // asserts, and reading an absent strip gives zero.
    mesh.SetHasStripRootOrientations(true);
    mesh.SetStripRootOrientation(0, {1, 0, 0});
    EXPECT_EQ(assertions.LastExpression(), "HasStripRootOrientations()");
    EXPECT_EQ(mesh.GetStripRootOrientation(5), Vector3f::Zero());

    std::vector<Vector3f> vertices = RandomPoints(9);
    // Offsets mark where strips begin; the last strip runs to the end of the nine vertices, which
    // gives 3, 2 and 4 points.
    std::vector<int> offsets = {0, 3, 5};
    mesh.Set(vertices, offsets);
    // Set takes the contents of both vectors and leaves the caller with empty ones.
    EXPECT_TRUE(vertices.empty() && offsets.empty());
    mesh.SetHasStripRootOrientations(true);
    mesh.SetStripRootOrientation(2, {0, 1, 0});

    const OwnerPtr<IGeometry> clone = mesh.Clone();
    // The type is asserted first, since the static_cast below performs no check of its own.
    ASSERT_EQ(clone->GetType(), GeometryType_PolylineMesh);
    const auto& copy = static_cast<const IPolylineMesh&>(*clone);
    EXPECT_EQ(Vector3i(copy.GetPointCount(0), copy.GetPointCount(1), copy.GetPointCount(2)), Vector3i(3, 2, 4));
    EXPECT_EQ(copy.GetStripRootOrientation(2), Vector3f(0, 1, 0));
    // Closest-point queries on polylines report failure by throwing, not by returning a default
    // point.
    EXPECT_THROW(copy.GetClosestPoint({}, nullptr), std::runtime_error);
}

TEST(SplineMesh, KeepsKnotsWhenResized) {
    SplineMesh mesh;
    mesh.SetSplineCount(3);
    mesh.SetKnotCount(0, 1);
    mesh.SetKnot(0, 0, {9, 0, 0}, {1, 2, 3}, {0, 0, 9});
    // Growing the knots of one spline and then dropping the other splines must both leave knot 0
    // untouched.
    mesh.SetKnotCount(0, 2);
    mesh.SetSplineCount(1);
    Vector3f in, position, out;
    mesh.GetKnot(0, 0, in, position, out);
    EXPECT_EQ(Matrix3f::FromColumns(in, position, out), Matrix3f(9, 0, 0, 1, 2, 3, 0, 0, 9));
    // The second knot was never set and sits at the origin, which gives the lower corner. The
    // tangents, with their 9s, do not widen the box.
    EXPECT_EQ(mesh.Clone()->GetBoundingBox(), Box3f({0, 0, 0}, {1, 2, 3}));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
}

}  // namespace
}  // namespace Quorvel::Geometry
