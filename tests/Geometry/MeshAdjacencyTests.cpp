/*
 * Builds the adjacency view over small meshes and compares its edge numbers, neighbour lists and
 * corner orders with ones worked out by hand. SetBaseMesh must succeed before a view is queried
 * for real data; broken input makes it return false. Closed shapes are then checked by counting
 * rather than by listing.
 */
#include <numeric>

#include "Geometry/Native/RenderDynamicPolygonMesh.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

using testing::ElementsAre;
using IndexPair = RenderDynamicPolygonMesh::IndexPair;

// 3 - 4 - 5
// |   |   |
// 0 - 1 - 2
TEST(MeshAdjacency, NumbersAndWalksTwoQuads) {
    const PolygonMesh mesh = TestMesh::Plane(2, 1, 2, 1).ToPolygonMesh();
    RenderDynamicPolygonMesh view;
    ASSERT_TRUE(view.SetBaseMesh(mesh));
    std::vector<IndexPair> edges;
    for (int edge = 0; edge < view.GetEdgeCount(); ++edge) {
        edges.push_back(view.GetEdgeVertices(edge));
        EXPECT_EQ(view.IsBoundaryEdge(edge), edge != 2);
    }
    // Edges are numbered as faces first reach them, starting with the one that closes the face.
    // Face 0 runs 0, 1, 4, 3 and gives 0-3, 0-1, 1-4, 3-4; face 1 finds 1-4 already numbered 2 and
    // adds three more.
    EXPECT_EQ(edges, (std::vector<IndexPair>{{0, 3}, {0, 1}, {1, 4}, {3, 4}, {1, 2}, {2, 5}, {4, 5}}));
    EXPECT_THAT(view.GetFaceVertices(1), ElementsAre(1, 2, 4, 5));
    EXPECT_THAT(view.GetFaceEdges(1), ElementsAre(2, 4, 5, 6));
    // Entry k joins clockwise corners k and k + 1, so the closing edge comes last, whereas
    // GetFaceEdges sorts by number.
    EXPECT_THAT(view.GetFaceClockwiseEdges(1), ElementsAre(4, 5, 6, 2));
    EXPECT_THAT(view.GetVertexEdges(4), ElementsAre(2, 3, 6));
    EXPECT_THAT(view.GetVertexFaces(4), ElementsAre(0, 1));
    EXPECT_EQ(view.GetVertexEdge(4, 1), 2);
    // Vertices 0 and 4 are only diagonal neighbours, so no edge joins them.
    EXPECT_EQ(view.GetVertexEdge(0, 4), -1);
    EXPECT_EQ(view.GetOtherEdgeFace(2, 1), 0);
    EXPECT_EQ(view.GetOppositeQuadEdge(2, 1), 5);
    // Face 1 walks edge 6 from 5 to 4, and true reverses that. Edge 0 is not part of face 1, hence
    // the pair of -1.
    EXPECT_EQ(view.GetOrderedEdgeVertices(6, 1, false), IndexPair(5, 4));
    EXPECT_EQ(view.GetOrderedEdgeVertices(6, 1, true), IndexPair(4, 5));
    EXPECT_EQ(view.GetOrderedEdgeVertices(0, 1, true), IndexPair(-1, -1));

    int byFace[4], byEdges[4];
    view.GetFaceClockwiseVertices(1, 4, byFace);
    view.GetFaceClockwiseVertices(view.GetFaceClockwiseEdges(1), 4, byEdges);
    EXPECT_THAT(byFace, ElementsAre(1, 2, 5, 4));
    EXPECT_THAT(byEdges, ElementsAre(1, 2, 5, 4));

    std::set<int> faces;
    // True asks for faces with all their corners in the set; face 1 has only 1 and 4 there.
    view.ConvertVertexToFaceIndices({0, 1, 3, 4}, true, faces);
    EXPECT_THAT(faces, ElementsAre(0));
    // Vertex 2 touches face 1 alone, so the 0 still in the set shows that results are added to it
    // and not cleared first.
    view.ConvertVertexToFaceIndices({2}, false, faces);
    EXPECT_THAT(faces, ElementsAre(0, 1));
}

TEST(MeshAdjacency, GoesStraightOnThroughAQuadVertex) {
    const PolygonMesh mesh = TestMesh::Plane(2, 2, 2, 2).ToPolygonMesh();
    RenderDynamicPolygonMesh view;
    ASSERT_TRUE(view.SetBaseMesh(mesh));
    EXPECT_EQ(view.GetAdjacentEdge(view.GetVertexEdge(3, 4), 4), view.GetVertexEdge(4, 5));
}

TEST(MeshAdjacency, RejectsBrokenMeshes) {
    const AssertionCounter assertions;
    RenderDynamicPolygonMesh view;
    // All three triangles use the edge 0-1, the last one in the opposite direction, which counts
    // just the same.
    EXPECT_FALSE(view.SetBaseMesh(TestMesh(RandomPoints(5), {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}}).ToPolygonMesh()));
    EXPECT_EQ(assertions.LastMessage(), "Edge 1 has more than two faces (0, 1, 2, ...)");
    EXPECT_FALSE(view.SetBaseMesh(TestMesh(RandomPoints(3), {{0, 1, 2, 3}}).ToPolygonMesh()));
    EXPECT_TRUE(view.GetVertexEdges(3).empty());
    EXPECT_EQ(assertions.LastExpression(), "vertexIndex < int( vertexEdges_.size() )");
}

TEST(MeshAdjacency, CopesWithRepeatedCornersAndHugeFaces) {
    const int counts[] = {100, 0, 4};
    std::vector<int> corners(100);
    std::iota(corners.begin(), corners.end(), 0);
    corners.insert(corners.end(), {0, 2, 4, 4});
    PolygonMesh mesh;
    ASSERT_TRUE(mesh.Set(RandomPoints(100).data(), 100, counts, 3, corners.data(), nullptr, 0, nullptr));
    RenderDynamicPolygonMesh view;
    ASSERT_TRUE(view.SetBaseMesh(mesh));
    // The big face takes edges 0 to 99 and the empty one none. The last face then adds 4-0 as 100,
    // 0-2 as 101 and 2-4 as 102; the repeated corner 4-4 is no edge and yields -1, keeping the
    // entries in step with the corners.
    EXPECT_THAT(view.GetFaceClockwiseEdges(2), ElementsAre(101, 102, -1, 100));

    std::vector<Vector3i> triangles;
    std::vector<IndexPair> faces;
    view.GetFaceClockwiseTriangles(triangles, &faces);
    EXPECT_THAT(triangles, ElementsAre(Vector3i(0, 2, 4), Vector3i(0, 4, 4)));
    // The pairs are the polygon and the triangle's place within it. Only the quad contributes, and
    // its triangle without area is kept.
    EXPECT_THAT(faces, ElementsAre(IndexPair(2, 0), IndexPair(2, 1)));
}

// Vertices minus edges plus faces is 2 for a sphere, as in 8 - 12 + 6 for a cube. Two separate
// open sheets also add up to 2, so the boundary check is needed as well.
void ExpectClosedLikeASphere(const TestMesh& shape) {
    const PolygonMesh mesh = shape.ToPolygonMesh();
    RenderDynamicPolygonMesh view;
    ASSERT_TRUE(view.SetBaseMesh(mesh));
    EXPECT_EQ(view.GetVertexCount() - view.GetEdgeCount() + view.GetPolygonCount(), 2);
    for (int edge = 0; edge < view.GetEdgeCount(); ++edge) ASSERT_FALSE(view.IsBoundaryEdge(edge));
}

TEST(MeshAdjacency, FindsClosedShapesClosed) {
    ExpectClosedLikeASphere(TestMesh::Box());
    ExpectClosedLikeASphere(TestMesh::Sphere());
}

TEST(MeshAdjacency, FindsARealModelClosed) {
    const std::string path = SharedPath("data/spot_quadrangulated.obj");
    if (path.empty()) GTEST_SKIP() << "The sample data is not installed";
    ExpectClosedLikeASphere(TestMesh::ReadObj(path));
}

}  // namespace
}  // namespace Quorvel::Geometry
