/*
 * Exercises GetDelaunayTriangulation on clouds of 3D points, and on points taken as planar, by
 * checking what must hold of any result rather than fixed lists of simplices. A helper runs the
 * triangulation as it is constructed, keeps the points beside the output, and derives links, faces
 * and sizes from them for the tests to compare. The inputs lean towards hard cases: regular grids
 * and spheres, whose points share circumspheres, as well as repeated points, huge coordinates and
 * clouds without extent. Sizes are worked out in double, so that the tolerances judge the
 * triangulation more than the measuring.
 */
#include <gmock/gmock.h>

#include <numeric>
#include <set>

#include "Geometry/Native/Triangulation/Delaunay.h"
#include "Support/Geometry/PointClouds.h"

namespace Quorvel::Geometry {
namespace {

using Points = std::vector<Vector3f>;
using Testing::MakeGridPoints;

// The result of one run with its input. The call that fills simplices also writes duplicates and
// dimension by reference, so both must be declared before simplices: declared after it, their own
// initialisation would run later and wipe what the call wrote. dimension counts the slots that a
// simplex uses: 2 for segments, 3 for triangles, 4 for tetrahedra.
struct Triangulation {
    explicit Triangulation(Points input, bool planar = false, float precision = DefaultDelaunayPrecision,
                           double tieShare = 0)
        : points(std::move(input)),
          simplices(GetDelaunayTriangulation(points, duplicates, dimension, precision, planar, tieShare)) {}

    // The point indices of a simplex without the one in the omitted slot, as a set, so that two
    // simplices can be compared whatever order they hold their points in. A slot of -1 omits
    // nothing and gives all of them.
    std::set<int> GetFace(const Simplex& simplex, int omittedSlot) const {
        std::set<int> face;
        for (int slot = 0; slot < dimension; ++slot)
            if (slot != omittedSlot) face.insert(simplex.pointIndices[slot]);
        return face;
    }

    /// Whether every neighbour shares the right face and links back, and every slot not in use is blank.
    bool IsLinked() const {
        for (const Simplex& simplex : simplices) {
            for (int slot = 0; slot < 4; ++slot) {
                const Simplex* other = simplex.neighbors[slot];
                // A slot in use must have a neighbour, even at the border of the cloud, where
                // infinite simplices close the surface. A slot past the dimension must hold no
                // neighbour and the index 0.
                if (slot >= dimension ? other || simplex.pointIndices[slot] != 0 : !other) return false;
                if (!other) continue;
                // The neighbour in a slot lies across the face that omits that slot's point. If
                // the other simplex does not link back, the search ends at the end of the array,
                // so back is 4, which is no slot in use.
                const int back = int(std::ranges::find(other->neighbors, &simplex) - other->neighbors.begin());
                if (back >= dimension || GetFace(simplex, slot) != GetFace(*other, back)) return false;
            }
        }
        // No simplices count as not linked, so an empty result cannot pass for a sound one.
        return !simplices.empty();
    }

    int CountUsedPoints() const {
        std::set<int> used;
        for (const Simplex& simplex : simplices) used.merge(GetFace(simplex, -1));
        // The infinite simplices share one index that stands for no point, which is taken off
        // here.
        return int(used.size()) - 1;
    }

    // The edge from the first point to that of the slot. It looks up both indices in points, so it
    // is for finite simplices only.
    Vector3d GetEdge(const Simplex& simplex, int slot) const {
        return Vector3d(points[simplex.pointIndices[slot]]) - Vector3d(points[simplex.pointIndices[0]]);
    }

    /// The areas or volumes of the finite simplices.
    std::vector<double> GetSizes() const {
        std::vector<double> sizes;
        for (const Simplex& simplex : simplices) {
            if (!simplex.IsFinite()) continue;
            // Half the cross product's length is a triangle's area, and a sixth of the triple
            // product a tetrahedron's volume. This holds for dimensions 3 and 4 only, as lower
            // ones leave the slots read here blank.
            const Vector3d normal = Cross(GetEdge(simplex, 1), GetEdge(simplex, 2));
            sizes.push_back(dimension == 3 ? normal.length() / 2 : std::abs(Dot(normal, GetEdge(simplex, 3))) / 6);
        }
        return sizes;
    }

    double GetTotalSize() const {
        const std::vector<double> sizes = GetSizes();
        return std::accumulate(sizes.begin(), sizes.end(), 0.0);
    }

    Points points;
    std::vector<int> duplicates;
    int dimension = 0;
    std::vector<Simplex> simplices;
};

// Turns the points about a skew axis, so that their coordinates are rounded and exact ties, such
// as the eight corners of a grid cell on one sphere, become near ties.
Points Tilt(Points points) {
    for (Vector3f& point : points) point = GetVectorRotatedAroundAnother(point, Vector3f(1, 2, 3).normalized(), 0.7f);
    return points;
}

// The two poles come first, then rings - 1 circles of points at radius 50. Rings 0 and rings are
// skipped, as each would repeat a pole. 32 segments and 16 rings give 2 + 15 * 32 = 482 points.
Points MakeSphereVertices(int segments, int rings) {
    Points points{{0, 50, 0}, {0, -50, 0}};
    for (int ring = 1; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const float polar = Pi * ring / rings, azimuth = 2 * Pi * segment / segments;
            points.push_back(
                Vector3f(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)) *
                50);
        }
    }
    return points;
}

TEST(Delaunay, NoPointLiesInsideACircumsphere) {
    const Triangulation result(Testing::MakeTorusCloud(80).points);
    ASSERT_EQ(result.dimension, 4);
    EXPECT_TRUE(result.IsLinked());
    for (const Simplex& simplex : result.simplices) {
        if (!simplex.IsFinite()) continue;
        const Vector3d a = result.GetEdge(simplex, 1), b = result.GetEdge(simplex, 2), c = result.GetEdge(simplex, 3);
        // The circumcentre relative to the first corner. For edges (1, 0, 0), (0, 1, 0) and (0, 0,
        // 1) it is (1, 1, 1) / 2. The divisor is twelve times the signed volume, so a flat simplex
        // would have no centre.
        const Vector3d toCenter =
            (Cross(b, c) * a.lengthSquared() + Cross(c, a) * b.lengthSquared() + Cross(a, b) * c.lengthSquared()) /
            (2 * Dot(a, Cross(b, c)));
        const Vector3d center = Vector3d(result.points[simplex.pointIndices[0]]) + toCenter;
        for (const Vector3f& point : result.points)
            ASSERT_GT(Distance(Vector3d(point), center), toCenter.length() - 1e-3);
    }
}

TEST(Delaunay, ReportsTheDimensionThatThePointsSpan) {
    // The counts include the infinite simplices: four points on a line give 3 segments and 2
    // infinite ones, a tetrahedron gives 1 and 4. In the last case z is ignored, so the three
    // points are in line.
    const struct {
        Points points;
        bool planar;
        int dimension;
        std::size_t simplexCount;
    } cases[] = {{{}, false, -1, 0},
                 {{{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}}, false, -1, 0},
                 {{{1, 2, 3}}, false, 1, 2},
                 {{{0, 0, 0}, {3, 3, 3}, {1, 1, 1}, {2, 2, 2}}, false, 2, 5},
                 {{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}}, false, 3, 6},
                 {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, 4, 5},
                 {{{0, 0, 0}, {3e38, 0, 0}, {0, 3e38, 0}, {0, 0, -3e38}}, false, 4, 5},
                 {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, 3, 4},
                 {{{0, 0, 0}, {1, 0, 5}, {2, 0, 0}}, true, 2, 4}};
    for (const auto& expected : cases) {
        const Triangulation result(expected.points, expected.planar);
        EXPECT_EQ(result.dimension, expected.dimension) << &expected - cases;
        EXPECT_EQ(result.simplices.size(), expected.simplexCount) << &expected - cases;
        EXPECT_EQ(result.IsLinked(), expected.dimension > 0) << &expected - cases;
        EXPECT_THAT(result.duplicates, testing::IsEmpty());
    }
}

TEST(Delaunay, LeavesOutPointsThatSnapToAnEarlierOne) {
    const Triangulation result({{0, 0, 0}, {-0.2, 0, 0}, {3, 0, 0}, {2.5, 0, 0}, {-0.5, 4, 0}, {-1, 4, 0}}, true, 1);
    EXPECT_THAT(result.duplicates, testing::ElementsAre(1, 3, 5));
    EXPECT_EQ(result.GetFace(result.simplices.front(), -1), (std::set{0, 2, 4}));

    // Points one behind the other, which have no extent in x and y, snap by the extent of z.
    const Triangulation behind({{1, 2, 0}, {1, 2, 0.1f}, {1, 2, 0.1f}}, true);
    // Point 1 differs from point 0 in z, so it is no duplicate, yet in the plane all three fall on
    // one spot, hence the dimension of 1.
    EXPECT_THAT(behind.duplicates, testing::ElementsAre(2));
    EXPECT_EQ(behind.dimension, 1);
}

TEST(Delaunay, FillsRegularGridsWithoutFlatSimplices) {
    const Triangulation square(MakeGridPoints(20, 15, 1), true);
    EXPECT_TRUE(square.IsLinked());
    // Each of the 19 * 14 unit cells is cut into two triangles of exactly 0.5.
    EXPECT_EQ(square.GetSizes(), std::vector<double>(2 * 19 * 14, 0.5));

    const Triangulation block(MakeGridPoints(7, 6, 5));
    EXPECT_TRUE(block.IsLinked());
    EXPECT_EQ(block.CountUsedPoints(), 7 * 6 * 5);
    // With whole coordinates, six times a volume is a whole number, so a tetrahedron that is not
    // flat has at least 1/6, just above 0.16.
    EXPECT_THAT(block.GetSizes(), testing::Each(testing::Gt(0.16)));
    EXPECT_NEAR(block.GetTotalSize(), 6 * 5 * 4, 1e-9);
}

TEST(Delaunay, FillsShapesWhosePointsAreAlmostOnCommonSpheres) {
    // The sphere's polyhedron stays below the full ball's 523,599. The turned flat grid must come
    // out as thin tetrahedra of almost no volume: taken as flat, it would total its area of 361.
    const struct {
        Points points;
        double volume, tolerance;
    } cases[] = {{MakeSphereVertices(32, 16), 515'000, 1000},
                 {Tilt(MakeSphereVertices(32, 16)), 515'000, 1000},
                 {Tilt(MakeGridPoints(20, 20, 1)), 0, 0.01},
                 {Tilt(MakeGridPoints(9, 9, 9)), 512, 0.01}};
    for (const auto& [points, volume, tolerance] : cases) {
        const Triangulation result(points);
        EXPECT_TRUE(result.IsLinked());
        EXPECT_EQ(result.CountUsedPoints(), points.size());
        EXPECT_NEAR(result.GetTotalSize(), volume, tolerance);
    }
}

// The grid that the points are snapped to goes by their extent, so that a cloud scaled by a power of two, of any
// size, gives the same simplices.
TEST(Delaunay, CloudsScaledByAPowerOfTwoGiveTheSameSimplices) {
    // The faces are kept in the order of the simplices, so the comparison also covers that order.
    // A power of two changes only the exponents, which leaves the rounding alike.
    const auto getFaces = [](const Points& points, float scale, bool planar) {
        Points scaled = points;
        for (Vector3f& point : scaled) point *= scale;
        const Triangulation result(scaled, planar);
        std::vector<std::set<int>> faces;
        for (const Simplex& simplex : result.simplices) faces.push_back(result.GetFace(simplex, -1));
        return std::pair(faces, result.duplicates);
    };
    for (const auto& [points, planar] :
         {std::pair(Tilt(MakeGridPoints(12, 9, 1)), true), std::pair(Tilt(MakeGridPoints(6, 5, 4)), false)}) {
        const auto whole = getFaces(points, 1, planar);
        ASSERT_FALSE(whole.first.empty());
        for (const float scale : {1.0f / 4096, 1.0f / 8, 1024.0f})
            EXPECT_TRUE(getFaces(points, scale, planar) == whole) << scale << (planar ? " planar" : "");
    }
}

// The corners of every cell of a grid lie on a common sphere. With a tie share such ties go by the points' weights,
// which scale with them, so that a grid inside a shell of random points, scaled by any factor and so rounded otherwise,
// gives the same cells, and keeps every point.
TEST(Delaunay, TiesGoByWeightsWhateverTheScale) {
    Points points = Tilt(MakeGridPoints(5, 5, 5));
    UniformRandomGenerator random(4);
    for (int i = 0; i < 200; ++i) {
        // A height drawn evenly and a turn about the axis spread points evenly over a sphere. The
        // shell's radius of 9 around (2, 2, 2) holds the whole tilted grid, and the fixed seed
        // repeats the same cloud.
        const float height = 2 * random.GetNextFloatValue() - 1, turn = 2 * Pi * random.GetNextFloatValue();
        const float across = std::sqrt(1 - height * height);
        points.push_back(Vector3f(across * std::cos(turn), height, across * std::sin(turn)) * 9 + Vector3f(2, 2, 2));
    }
    const auto getCells = [&](float scale, double tieShare) {
        Points scaled = points;
        // The shift comes before the scaling, so that each factor rounds the coordinates in its
        // own way. The cells are gathered in a set, as their order may differ between scales.
        for (Vector3f& point : scaled) point = (point + Vector3f(3.25f, -1.5f, 0.75f)) * scale;
        const Triangulation result(scaled, false, DefaultDelaunayPrecision, tieShare);
        EXPECT_TRUE(result.IsLinked());
        EXPECT_EQ(result.CountUsedPoints(), points.size());
        std::set<std::set<int>> cells;
        for (const Simplex& simplex : result.simplices) cells.insert(result.GetFace(simplex, -1));
        return cells;
    };
    const auto whole = getCells(1, SurfaceDelaunayTieShare);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_TRUE(getCells(scale, SurfaceDelaunayTieShare) == whole) << scale;
    // Without it, rounding cuts them.
    EXPECT_FALSE(getCells(0.37f, 0) == getCells(1, 0));
}

}  // namespace
}  // namespace Quorvel::Geometry
