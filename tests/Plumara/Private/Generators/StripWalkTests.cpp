/*
 * Checks the mesh walks that find the four sides of a patch or the two ends of a tube and step
 * from one row of vertices to the next, and the blending of values along a row. The walks run on
 * small built meshes, each held with a view of it and one visited flag per vertex. Calls in a test
 * share those flags, so their order matters. Vertex ids are expected literally and depend on the
 * builder's numbering.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"
#include "Support/Geometry/StripMeshes.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Generator = HairFromMeshStripsGenerator;
using Boundaries = std::vector<std::vector<int>>;
using testing::ElementsAre;

struct Adjacency {
    explicit Adjacency(const StripMeshBuilder& builder) : mesh(builder.Build()) {
        EXPECT_TRUE(view.SetBaseMesh(mesh));
        visited.assign(mesh.GetVertexCount(), false);
    }
    // Declared before the view, so it is destroyed after it.
    Geometry::PolygonMesh mesh;
    Geometry::RenderDynamicPolygonMesh view;
    std::vector<bool> visited;
};

TEST(StripWalks, QuadPatchSidesRunFromCornerToCornerWithOppositeSidesAlike) {
    StripMeshBuilder quad;
    quad.AddCard(1, 1);
    Adjacency single(quad);
    Boundaries sides;
    ASSERT_TRUE(Generator::GetQuadBoundaryVertices(single.view, sides, single.visited));
    // Up the left, along the top, then the right and the bottom turned round to run like the two before them.
    EXPECT_THAT(sides, ElementsAre(ElementsAre(0, 2), ElementsAre(2, 3), ElementsAre(1, 3), ElementsAre(0, 1)));

    // Three by two cells give three rows of four vertices, so ids grow by 4 per row and the
    // corners are 0, 3, 8 and 11.
    StripMeshBuilder grid;
    grid.AddCard(3, 2);
    Adjacency wide(grid);
    sides.clear();
    ASSERT_TRUE(Generator::GetQuadBoundaryVertices(wide.view, sides, wide.visited));
    EXPECT_THAT(sides, ElementsAre(ElementsAre(0, 4, 8), ElementsAre(8, 9, 10, 11), ElementsAre(3, 7, 11),
                                   ElementsAre(0, 1, 2, 3)));

    // With its corners visited, the patch is not found again, and the search moves past them.
    for (const auto& side : sides)
        for (const int vertex : side) wide.visited[vertex] = true;
    // Ten border vertices are now marked. The inner ones, 5 and 6, are not, yet no patch may start
    // from them, and the search start must end at 12, the vertex count.
    int searchStart = 0;
    sides.clear();
    EXPECT_FALSE(Generator::GetQuadBoundaryVertices(wide.view, sides, wide.visited, &searchStart));
    EXPECT_TRUE(sides.empty());
    EXPECT_EQ(searchStart, wide.mesh.GetVertexCount());
}

TEST(StripWalks, BorderOfMoreThanElevenSidesIsNoPatchAndLeavesTheListAsGiven) {
    // A comb: a row of eleven cells with a tooth on every other one has fourteen corners.
    StripMeshBuilder comb;
    // Teeth at x = 0, 2, 4, 6, 8 and 10 give twelve top corners, and the bottom row adds two.
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < 11; ++x) cells.emplace_back(x, 0);
    for (int x = 0; x < 11; x += 2) cells.emplace_back(x, 1);
    comb.AddCells(cells);
    Adjacency patch(comb);
    // The entry already there shows that a failed search neither clears the list nor appends to
    // it.
    Boundaries sides = {{42}};
    EXPECT_FALSE(Generator::GetQuadBoundaryVertices(patch.view, sides, patch.visited));
    EXPECT_THAT(sides, ElementsAre(ElementsAre(42)));
}

TEST(StripWalks, OpenTubeHasTwoEndsRunningAlikeAndASeam) {
    StripMeshBuilder tube;
    tube.AddTube(8, 3);
    Adjacency open(tube);
    Boundaries ends;
    EXPECT_FALSE(Generator::GetQuadBoundaryVertices(open.view, ends, open.visited));
    ASSERT_TRUE(Generator::GetCylinderBoundaryVertices(open.view, ends, open.visited));
    ASSERT_EQ(ends.size(), 4u);
    // A closed end repeats its first vertex, so eight vertices give nine entries. The seam from 0
    // to 16 serves as both long sides, hence the same list twice.
    EXPECT_THAT(ends[0], ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 0));
    EXPECT_THAT(ends[1], ElementsAre(0, 8, 16));
    EXPECT_THAT(ends[2], ElementsAre(16, 17, 18, 19, 20, 21, 22, 23, 16));
    EXPECT_EQ(ends[3], ends[1]);

    // One ring further up, a closed ring stays closed.
    std::vector<int> next;
    for (const int vertex : ends[0]) open.visited[vertex] = true;
    Generator::GetNextEdgeRing(open.view, ends[0], next, open.visited);
    EXPECT_THAT(next, ElementsAre(8, 9, 10, 11, 12, 13, 14, 15, 8));
}

TEST(StripWalks, ClosedTorusHasNeitherPatchNorTube) {
    StripMeshBuilder torus;
    torus.AddTorus(6, 8);
    Adjacency closed(torus);
    Boundaries found;
    EXPECT_FALSE(Generator::GetQuadBoundaryVertices(closed.view, found, closed.visited));
    EXPECT_TRUE(Generator::GetCylinderBoundaryVertices(closed.view, found, closed.visited));
    EXPECT_TRUE(found.empty());
}

TEST(StripWalks, NextRingStepsOneRowAcrossAGrid) {
    StripMeshBuilder grid;
    grid.AddCard(3, 2);
    Adjacency card(grid);
    std::vector<int> ring = {0, 1, 2, 3}, next;
    // Only the first row is marked here. The last call finds nothing only if the walk has marked 4
    // to 7 itself; otherwise it could turn back to them.
    for (const int vertex : ring) card.visited[vertex] = true;
    Generator::GetNextEdgeRing(card.view, ring, next, card.visited);
    EXPECT_THAT(next, ElementsAre(4, 5, 6, 7));
    ring = std::exchange(next, {});
    Generator::GetNextEdgeRing(card.view, ring, next, card.visited);
    EXPECT_THAT(next, ElementsAre(8, 9, 10, 11));
    ring = std::exchange(next, {});
    Generator::GetNextEdgeRing(card.view, ring, next, card.visited);
    EXPECT_TRUE(next.empty());
}

TEST(StripWalks, PositionsBlendAlongARingByIndex) {
    const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const std::vector<int> ring = {0, 1, 2};
    int first = -1, second = -1;
    float fraction = -1;
    EXPECT_THAT(Generator::GetPositionOnEdgeRing(vertices, ring, 1, &first, &second, &fraction),
                IsNear(Vector3f(3, 0, 0)));
    // The far end is reported as the last edge with fraction 1, so the second index stays inside
    // the ring.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(fraction, 1);
    // By index, not by length: a quarter of the way is half the first edge.
    EXPECT_THAT(Generator::GetPositionOnEdgeRing(vertices, ring, 0.25f, nullptr, nullptr, nullptr),
                IsNear(Vector3f(0.5f, 0, 0)));
    // Positions stand in for normals. The result keeps its length of 3, so nothing is normalised,
    // and an empty ring gives zero.
    EXPECT_THAT(Generator::GetNormalOnEdgeRing(vertices, {2}, 0.7f), IsNear(Vector3f(3, 0, 0)));
    EXPECT_THAT(Generator::GetNormalOnEdgeRing(vertices, {}, 0.7f), IsNear(Vector3f(0, 0, 0)));
}

}  // namespace
}  // namespace Quorvel::Plumara
