/*
 * Checks WeavePattern, which turns curves into a tile with known ends on its sides, and Weaver,
 * which lays such tiles over the faces of a mesh and joins their curves into strands. The usual
 * path is to give the weaver a target mesh, then a reference mesh, then patterns, and to trace;
 * cells are laid out in texture space and mapped onto the target from there. Helpers build small
 * meshes whose texture coordinates follow their positions, so expected points can be worked out by
 * hand. Further tests cover stored per-face and per-edge data, point mapping, smoothing of joins,
 * bad input and equal results on several threads.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Operators/Weave/Weaver.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::PolygonMesh;
using Points = std::vector<Vector3f>;
using testing::ElementsAre;
using testing::SizeIs;

/// Polylines, each read at evenly spread parameters.
class Polylines : public ICurves {
public:
    explicit Polylines(std::vector<Points> lines) : lines_(std::move(lines)) {}
    int GetCurveCount() const override { return static_cast<int>(lines_.size()); }
    // Finds the segment that t falls in and interpolates. With three points, t = 0.75 gives
    // position 1.5, so halfway along segment 1. At t = 1 the position is 2, and the limit on the
    // segment keeps it at 1 so that the read ends on the last point. A line needs at least two
    // points, or the segment would be -1.
    Vector3f GetPoint(int curve, float t, bool) const override {
        const Points& line = lines_[curve];
        const float position = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(line.size() - 1);
        const int segment = std::min(static_cast<int>(position), static_cast<int>(line.size()) - 2);
        return line[segment] + (line[segment + 1] - line[segment]) * (position - segment);
    }
    Vector3f GetDirection(int, float, bool) const override { return {1, 0, 0}; }

private:
    std::vector<Points> lines_;
};

/// A pattern of one tile wide and long, centred on the origin, from the given curves.
struct Pattern {
    explicit Pattern(std::vector<Points> lines, int pointsPerCurve = 5) {
        // Fills the whole vector before any address is taken below: growing it could move the
        // elements and leave earlier pointers dangling.
        for (const Points& line : lines) curves.emplace_back(std::vector<Points>{line});
        std::vector<const ICurves*> sources;
        std::vector<Xform3f> transforms;
        for (size_t i = 0; i < lines.size(); ++i) {
            sources.push_back(&curves[i]);
            transforms.push_back(Xform3f::Identity());
        }
        // Each line is a source of its own with an identity transform. The default of five points
        // per curve makes four steps per tile, which the point counts in the weaving tests rest
        // on.
        pattern.SetCurves(sources, transforms, pointsPerCurve, 1, 1);
    }

    // Declared before the pattern and so destroyed after it, which keeps the sources alive for as
    // long as the pattern.
    std::vector<Polylines> curves;
    WeavePattern pattern;
};

/// Crossing the tile from its left side to its right in pattern space, which lies along a cell's bottom side.
std::vector<Points> Across() {
    return {{{0, -0.5f, 0}, {0, 0.5f, 0}}};
}

/// A mesh whose texture coordinates are its positions' x and y scaled by `uvScale` and moved by `uvOffset`.
PolygonMesh MakeMesh(const Points& vertices, const std::vector<std::vector<int>>& faces, float uvScale = 1,
                     const Vector2f& uvOffset = {}) {
    // Flattens the faces into a list of corner counts and one run of indices, so faces may have
    // different numbers of corners.
    std::vector<int> counts, indices;
    for (const std::vector<int>& face : faces) {
        counts.push_back(static_cast<int>(face.size()));
        indices.insert(indices.end(), face.begin(), face.end());
    }
    Points uvs;
    for (const Vector3f& vertex : vertices)
        uvs.emplace_back(vertex.x() * uvScale + uvOffset.x(), vertex.y() * uvScale + uvOffset.y(), 0);
    PolygonMesh mesh;
    // Positions and texture coordinates share one index list, so faces that share a vertex also
    // share its texture coordinate. A texture seam therefore needs repeated vertices.
    mesh.Set(vertices.data(), static_cast<unsigned>(vertices.size()), counts.data(),
             static_cast<unsigned>(faces.size()), indices.data(), uvs.data(), static_cast<unsigned>(uvs.size()),
             indices.data());
    return mesh;
}

/// `columns` by `rows` unit quads in the XY plane, with texture coordinates of a third of their positions.
PolygonMesh MakeGrid(int columns, int rows) {
    // Vertices run row by row, columns + 1 to a row. In a 3 by 1 grid, face 1 has v = 1 and the
    // corners 1, 2, 6, 5.
    Points vertices;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) vertices.emplace_back(x, y, 0);
    std::vector<std::vector<int>> faces;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int v = y * (columns + 1) + x;
            faces.push_back({v, v + 1, v + columns + 2, v + columns + 1});
        }
    // Three columns just fill u from 0 to 1, so a texture length of 1/3 is 1 on the mesh.
    return MakeMesh(vertices, faces, 1.0f / 3);
}

// Holds one weaver per test. Use feeds it and Traced reads it, so a test can change a parameter
// between two traces and compare the strands.
class Weaving : public testing::Test {
protected:
    /// The meshes here are a unit across: by default, edges on opposite sides would count as running together.
    Weaving() { weaver.SetParameterValue(Weaver::BoundaryEdgesDistanceThreshold, 0.01f); }

    // The same mesh is both target and reference. The false says that the reference is not taken
    // as it stands, so its texture layout is what the cells are laid on. Patterns go in as bare
    // pointers, so each test keeps its Pattern alive while it traces.
    void Use(const PolygonMesh& mesh, std::vector<WeavePattern*> patterns) {
        weaver.SetValue(Weaver::TargetMeshValue, mesh);
        weaver.SetReferenceMesh(mesh, false);
        weaver.SetSourcePatterns(patterns);
    }

    StrandPoints Traced(bool flatOnly = false) {
        // A fresh hair for each call, so strands of an earlier trace cannot mix with the new ones.
        TestHair hair;
        weaver.GetTracedPatterns(hair, flatOnly);
        return GetAllStrands(hair);
    }

    Weaver weaver;
};

TEST(WeavePatternTest, FindsCurveEndsOnTheSidesOfEachRotation) {
    Pattern square(
        {{{0, -0.5f, 0}, {0, 0.5f, 0}}, {{-0.45f, -0.3f, 0}, {0.46f, 0.2f, 0}}, {{-0.5f, -0.5f, 0}, {0, 0, 0}}});
    WeavePattern& pattern = square.pattern;
    // The corners fix the numbering of the sides: 0 is the left, 1 the top, 2 the right and 3 the
    // bottom, which runs from (1, 0) back to (0, 0).
    EXPECT_THAT(pattern.GetBoundaryVertices(), ElementsAre(IsNear(Vector2f(0, 0)), IsNear(Vector2f(0, 1)),
                                                           IsNear(Vector2f(1, 1)), IsNear(Vector2f(1, 0))));

    const auto& ends = pattern.GetBoundaryEndPoints(0);
    ASSERT_THAT(ends, SizeIs(4));
    // The first curve runs from the bottom (boundary 3) to the top (boundary 1) at their middles.
    const auto [start, end] = pattern.GetEndPointsByCurve(0)[0];
    // These stop the test on a mismatch, because the indices are used to look up ends right after.
    ASSERT_EQ(start.boundaryIndex, 3);
    ASSERT_EQ(end.boundaryIndex, 1);
    const WeavePattern::CurveEndPoint& first = ends[3][start.endPointIndex];
    EXPECT_TRUE(first.isCurveStart);
    EXPECT_FLOAT_EQ(first.boundaryPosition, 0.5f);
    // The two ends of a curve point at each other by side and place in that side's list, which is
    // what lets a trace cross a tile.
    EXPECT_EQ(first.oppositeEndPoint, end);
    EXPECT_EQ(ends[1][end.endPointIndex].oppositeEndPoint, start);

    // 0.05 from a side is too far and 0.04 near enough; a corner lies on both of its sides.
    EXPECT_FALSE(pattern.GetEndPointsByCurve(0)[1].first.IsValid());
    EXPECT_EQ(pattern.GetEndPointsByCurve(0)[1].second.boundaryIndex, 2);
    // The left side holds only the start of the third curve, which lies in the corner; the bottom
    // holds that same start and the first curve's.
    EXPECT_THAT(ends[0], SizeIs(1));
    EXPECT_THAT(ends[3], SizeIs(2));
    // The third curve ends in the middle of the tile, so that end belongs to no side.
    EXPECT_FALSE(pattern.GetEndPointsByCurve(0)[2].second.IsValid());

    // Rotation 1 numbers the sides from the second corner.
    EXPECT_EQ(pattern.GetEndPointsByCurve(1)[0].first.boundaryIndex, 2);
    // In a square, the opposite side is two further on, counted round: 3 leads to 1.
    EXPECT_EQ(pattern.GetOppositeBoundaryIndex(0), 2);
    EXPECT_EQ(pattern.GetOppositeBoundaryIndex(3), 1);
    EXPECT_NE(pattern.GetBoundaryPointsHash(), static_cast<std::uint32_t>(-1));
}

TEST(WeavePatternTest, FindsTheClosestEndPointOfASide) {
    // Builds curves that start on the bottom side at the given x and stop 0.3 above it, too far
    // from any side to have a second end there.
    const auto bottomAt = [](std::vector<float> positions) {
        std::vector<Points> lines;
        for (const float x : positions) lines.push_back({{x - 0.5f, -0.5f, 0}, {x - 0.5f, -0.2f, 0}});
        return lines;
    };
    // Positions are measured from (1, 0), so x = 0.9, 0.1 and 0.4 lie at 0.1, 0.9 and 0.6 along
    // the side. The last is nearest to 0.5.
    Pattern spread(bottomAt({0.9f, 0.1f, 0.4f})), doubled(bottomAt({0.9f, 0.9f, 0.5f}));
    // The bottom side runs from (1, 0) to (0, 0).
    const WeavePattern::CurveEndPoint* closest = spread.pattern.GetClosestEndPoint(0, 3, 0.5f);
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->curveIndex, 2);  // At 0.6 along the side.
    // A side without ends gives null rather than an end of another side.
    EXPECT_FALSE(spread.pattern.GetClosestEndPoint(0, 1, 0.5f));
    // Equal positions do not stop the search short of the nearest.
    EXPECT_EQ(doubled.pattern.GetClosestEndPoint(0, 3, 0.5f)->curveIndex, 2);
}

TEST(WeavePatternTest, HashesWhichCurveEndsLieOnWhichSideButNotWhere) {
    const Points across{{0, -0.5f, 0}, {0, 0.5f, 0}}, shifted{{0.2f, -0.5f, 0}, {0.2f, 0.5f, 0}};
    const Points along{{-0.5f, 0.1f, 0}, {0.5f, 0.1f, 0}};
    // The patterns differ from the first in one way each: a curve moved along its sides, the order
    // of the curves, and the direction of one curve. Only the move may leave the hash as it is.
    Pattern first({across, along}), moved({shifted, along}), swapped({along, across}),
        reversed({across, {along[1], along[0]}});
    const std::uint32_t hash = first.pattern.GetBoundaryPointsHash();
    EXPECT_EQ(moved.pattern.GetBoundaryPointsHash(), hash);
    EXPECT_NE(swapped.pattern.GetBoundaryPointsHash(), hash);
    EXPECT_NE(reversed.pattern.GetBoundaryPointsHash(), hash);
    EXPECT_EQ(WeavePattern().GetBoundaryPointsHash(), 0u) << "no ends at all";

    // A pentagon: the side across from the first is the third, and every point inside lies in one of three triangles.
    Pattern pentagon({{{0, 0, 0}, {0.1f, 0.1f, 0}}});
    // The number of sides is changed after the curves are set, so the corners and the fan have to
    // be worked out anew on the next request.
    pentagon.pattern.SetParameterValue(WeavePattern::BoundaryCount, 5);
    EXPECT_EQ(pentagon.pattern.GetOppositeBoundaryIndex(0), 2);
    EXPECT_THAT(pentagon.pattern.GetBoundaryVertices(), SizeIs(5));
    // Goes through all five rotations, as each numbers the corners from another start and so
    // splits the polygon differently.
    for (int rotation = 0; rotation < 5; ++rotation)
        for (const WeavePattern::CurvePoint& point : pentagon.pattern.GetBarycentricCurvePoints(rotation)[0]) {
            EXPECT_GE(point.triangleIndex, 0);
            EXPECT_LT(point.triangleIndex, 3);
            const Vector3f& weights = point.barycentricCoordinate;
            // No negative weight means that the point lies in the triangle it was given to, or on
            // its edge.
            EXPECT_GE(std::min({weights[0], weights[1], weights[2]}), 0) << rotation;
        }
}

TEST(WeavePatternTest, MapsCurvesIntoPatternSpaceAndOntoTheFan) {
    Polylines line({{{1, -2, 1}, {1, -2, 1}}});
    WeavePattern pattern;
    // The tile is 2 wide and 4 long. The point (1, -2, 1) becomes 1 / 2 + 0.5 = 1 in x and -2 / 4
    // + 0.5 = 0 in y, while the height is divided by the width and gives 0.5.
    pattern.SetCurves({&line}, {Xform3f::Identity()}, 2, 2, 4);
    EXPECT_EQ(pattern.GetCurves().GetVertex(0), Vector3f(1, 0, 0.5f));
    {
        LogCapture log;
        // A width of 0 counts as 1, with one warning, so x becomes 1 / 1 + 0.5 = 1.5 and the
        // height stays 1.
        pattern.SetCurves({&line}, {Xform3f::Identity()}, 2, 0, 4);
        EXPECT_EQ(pattern.GetCurves().GetVertex(0), Vector3f(1.5f, 0, 1));
        EXPECT_THAT(log.Warnings(), SizeIs(1));
    }

    Pattern diagonal({{{-0.25f, -0.25f, 0.5f}, {0.25f, 0.25f, 0}}});
    const auto& points = diagonal.pattern.GetBarycentricCurvePoints(0)[0];
    EXPECT_EQ(points[0].triangleIndex, 0) << "a point on the diagonal belongs to the first triangle";
    // Heights are stored relative to the mean edge length of the triangle, so that they grow with
    // the face they are mapped to. The sides here are 1, 1 and the square root of 2, so 0.5
    // becomes about 0.44.
    EXPECT_NEAR(points[0].relativeHeight, 0.5f / ((2 + std::sqrt(2.0f)) / 3), 1e-5f);

    // Starts with three strands to show that Evaluate replaces what the hair held and does not add
    // to it.
    TestHair hair = TestHair::Uniform(3, 4);
    diagonal.pattern.Evaluate(hair);
    EXPECT_EQ(hair.GetStrandCount(), 1);
    EXPECT_EQ(hair.GetVertexCount(), 5);
}

TEST_F(Weaving, AStraightPatternOverAStripOfQuadsIsOneStrand) {
    Pattern straight(Across());
    Use(MakeGrid(3, 1), {&straight.pattern});
    const StrandPoints strands = Traced();
    ASSERT_THAT(strands, SizeIs(1));
    const Points& strand = strands[0];
    EXPECT_THAT(strand.front(), IsNear(Vector3f(0, 0.5f, 0), 1e-4f));
    EXPECT_THAT(strand.back(), IsNear(Vector3f(3, 0.5f, 0), 1e-4f));
    // Three tiles of five points make 15, less one for each of the two joins. The 12 steps over a
    // length of 3 are then 0.25 each.
    EXPECT_THAT(strand, SizeIs(13)) << "the tiles share the points where they meet";
    for (size_t i = 1; i < strand.size(); ++i) {
        EXPECT_NEAR(strand[i].y(), 0.5f, 1e-4f);
        EXPECT_NEAR(strand[i].x() - strand[i - 1].x(), 0.25f, 1e-4f);
    }

    // Faces that start at other corners turn their patterns to line up with their neighbours.
    Points strip;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) strip.emplace_back(x, y, 0);
    // The second and third faces begin at the corners 2 and 7. Taken at their word, their tiles
    // would lie turned against the first and the row would break up.
    Use(MakeMesh(strip, {{0, 1, 5, 4}, {2, 6, 5, 1}, {7, 6, 2, 3}}, 1.0f / 3), {&straight.pattern});
    const StrandPoints turnedFaces = Traced();
    ASSERT_THAT(turnedFaces, SizeIs(1));
    EXPECT_THAT(turnedFaces[0], SizeIs(13));
    EXPECT_THAT(turnedFaces[0].back(), IsNear(Vector3f(3, 0.5f, 0), 1e-4f));

    // Across the strip each tile is a strand of its own: so it is with the other pattern, or with this one turned.
    Pattern crossing({{{-0.5f, 0, 0}, {0.5f, 0, 0}}});
    Use(MakeGrid(3, 1), {&crossing.pattern});
    EXPECT_THAT(Traced(), SizeIs(3));
    Use(MakeGrid(3, 1), {&straight.pattern});
    // Three lists read in parallel, one entry per face: the face, its rotation, and where its
    // pattern indices begin. All offsets are 0 because no face names patterns of its own.
    const int faces[] = {0, 1, 2}, rotations[] = {1, 1, 1}, offsets[] = {0, 0, 0};
    weaver.SetParameterValue(Weaver::PerFaceDataFaceIndices, Span<const int>(faces));
    weaver.SetParameterValue(Weaver::PerFaceDataBoundaryRotations, Span<const int>(rotations));
    weaver.SetParameterValue(Weaver::PerFaceDataPatternIndicesOffsets, Span<const int>(offsets));
    const StrandPoints turned = Traced();
    ASSERT_THAT(turned, SizeIs(3));
    // A quarter turn makes the curve run up the unit face, so it spans 1 in y where it ran along x
    // before.
    EXPECT_NEAR(std::abs(turned[0].back().y() - turned[0].front().y()), 1, 1e-4f);
}

TEST_F(Weaving, JoinsTilesThroughAGridAndClosesLoops) {
    Pattern straight(Across());
    Use(MakeGrid(4, 3), {&straight.pattern});
    const StrandPoints rows = Traced();
    ASSERT_THAT(rows, SizeIs(3));
    for (const Points& row : rows) EXPECT_NEAR(row.back().x() - row.front().x(), 4, 1e-4f);

    // Round a tube, the texture's seam runs along the target's edge where the row closes on itself.
    Points ring;
    // The fifth pair of vertices lies where the first does but carries u = 1. The mesh is
    // therefore open along that line, and the row can only close through edges that lie close
    // together.
    for (int i = 0; i <= 4; ++i)
        for (int z = 0; z < 2; ++z)
            ring.emplace_back(std::cos(i * Geometry::Pi / 2), std::sin(i * Geometry::Pi / 2), static_cast<float>(z));
    std::vector<int> counts, corners;
    Points uvs;
    for (int i = 0; i <= 4; ++i)
        for (int z = 0; z < 2; ++z) uvs.emplace_back(i / 4.0f, z / 4.0f, 0);
    for (int i = 0; i < 4; ++i) {
        counts.push_back(4);
        corners.insert(corners.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    }
    PolygonMesh tube;
    tube.Set(ring.data(), 10, counts.data(), 4, corners.data(), uvs.data(), 10, corners.data());
    weaver.SetParameterValue(Weaver::BoundaryEdgesDistanceThreshold, 0.01f);
    Use(tube, {&straight.pattern});
    const StrandPoints loops = Traced();
    ASSERT_THAT(loops, SizeIs(1));
    // The loop ends on exactly the point it began with. Four tiles of four steps and that repeated
    // point make 17.
    EXPECT_EQ(loops[0].front(), loops[0].back());
    EXPECT_THAT(loops[0], SizeIs(17));
}

TEST_F(Weaving, JoinsSeparateTextureIslandsByNearbyBoundaryEdges) {
    // Two quads that meet on the target, with their texture islands apart.
    const Points vertices{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    std::vector<int> counts{4, 4}, corners{0, 1, 2, 3, 4, 5, 6, 7};
    const Points uvs{{0, 0, 0},    {0.4f, 0, 0}, {0.4f, 0.4f, 0}, {0, 0.4f, 0},
                     {0.6f, 0, 0}, {1, 0, 0},    {1, 0.4f, 0},    {0.6f, 0.4f, 0}};
    PolygonMesh mesh;
    // The quads touch at x = 1 with two vertices each of their own, and their islands leave u from
    // 0.4 to 0.6 empty. Nothing but the distance on the target says that they belong together.
    mesh.Set(vertices.data(), 8, counts.data(), 2, corners.data(), uvs.data(), 8, corners.data());

    Pattern straight(Across());
    weaver.SetParameterValue(Weaver::BoundaryEdgesDistanceThreshold, 0.01f);
    Use(mesh, {&straight.pattern});
    const StrandPoints joined = Traced();
    ASSERT_THAT(joined, SizeIs(1));
    EXPECT_THAT(joined[0].front(), IsNear(Vector3f(0, 0.5f, 0), 1e-4f));
    EXPECT_THAT(joined[0].back(), IsNear(Vector3f(2, 0.5f, 0), 1e-4f));
    // One pair of edges, the two that meet at x = 1; the outer edges are farther apart than the
    // threshold.
    EXPECT_THAT(weaver.GetConnectedBoundaryEdges(), SizeIs(1));
    // An edge is sampled at its two ends at least.
    for (const int sampleCount : {1, -3}) {
        weaver.SetParameterValue(Weaver::BoundaryEdgesSampleCount, sampleCount);
        EXPECT_THAT(Traced(), SizeIs(1)) << sampleCount;
    }
    // Switched off and on again once the tiles are traced, the islands part and join again.
    weaver.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
    EXPECT_THAT(Traced(), SizeIs(2));
    EXPECT_TRUE(weaver.GetConnectedBoundaryEdges().empty());
    weaver.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, true);
    EXPECT_THAT(Traced(), SizeIs(1));

    // An island that starts its face at another corner is turned to match.
    std::vector<int> turnedCorners{0, 1, 2, 3, 5, 6, 7, 4};
    // The second face starts at vertex 5 instead of 4, with the same shape and texture.
    PolygonMesh turned;
    turned.Set(vertices.data(), 8, counts.data(), 2, turnedCorners.data(), uvs.data(), 8, turnedCorners.data());
    Use(turned, {&straight.pattern});
    ASSERT_THAT(Traced(), SizeIs(1));
    EXPECT_THAT(Traced()[0].back(), IsNear(Vector3f(2, 0.5f, 0), 1e-4f));

    // A new weaver with the switch off before its first trace, so here no joins have ever been
    // found.
    Weaver apart;
    apart.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
    apart.SetValue(Weaver::TargetMeshValue, mesh);
    apart.SetReferenceMesh(mesh, false);
    apart.SetSourcePatterns({&straight.pattern});
    TestHair hair;
    apart.GetTracedPatterns(hair, false);
    EXPECT_EQ(hair.GetStrandCount(), 2);
    EXPECT_TRUE(apart.GetConnectedBoundaryEdges().empty());
}

TEST_F(Weaving, JoinsAnIslandEdgeWithTheStretchesOfOthersAlongIt) {
    // One quad on the left, and on its right two quads of half its height in an island of their own.
    const Points vertices{{0, 0, 0}, {1, 0, 0},    {1, 1, 0},    {0, 1, 0}, {1, 0, 0},
                          {2, 0, 0}, {2, 0.5f, 0}, {1, 0.5f, 0}, {2, 1, 0}, {1, 1, 0}};
    Points uvs;
    for (int i = 0; i < 10; ++i) {
        const Vector3f& p = vertices[i];
        // The left quad keeps its shape at 0.4 of its size. The right part starts at u = 0.6 with
        // the same scale, so the long edge at x = 1 faces two short ones in the other island.
        uvs.push_back(i < 4 ? p * 0.4f : Vector3f(0.6f + 0.4f * (p.x() - 1), 0.4f * p.y(), 0));
    }
    std::vector<int> counts{4, 4, 4}, corners{0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 8, 9};
    PolygonMesh mesh;
    mesh.Set(vertices.data(), 10, counts.data(), 3, corners.data(), uvs.data(), 10, corners.data());

    Pattern straight(Across());
    *weaver.GetPerEdgeData({1, 2}, true) = {Weaver::Count, 10, 2};
    Use(mesh, {&straight.pattern});
    const StrandPoints strands = Traced();
    // The edge from vertex 1 to 2 is cut in two, and each half meets the edge of one small quad.
    // Two strands run through, and each has to stay at its own height.
    ASSERT_THAT(strands, SizeIs(2));
    for (const Points& strand : strands) {
        EXPECT_NEAR(strand.front().x(), 0, 1e-4f);
        EXPECT_NEAR(strand.back().x(), 2, 1e-4f);
        EXPECT_NEAR(strand.front().y(), strand.back().y(), 1e-4f);
    }
}

TEST_F(Weaving, CountsInstancesAlongEdges) {
    Pattern straight(Across());
    const PolygonMesh quad = MakeGrid(1, 1);
    // Lays out a single quad with the given data, in the order bottom, right, top, left, and
    // returns the count on each edge with the number of cells. Sides beyond the end of the list
    // get no data of their own. The switch for nearby edges is off so that only the data decides.
    const auto countsFor = [&](std::vector<Weaver::PerEdgeData> data) {
        Weaver weaver;
        weaver.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
        const std::pair<int, int> edges[] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
        for (size_t i = 0; i < data.size(); ++i) *weaver.GetPerEdgeData(edges[i], true) = data[i];
        weaver.SetValue(Weaver::TargetMeshValue, quad);
        weaver.SetReferenceMesh(quad, false);
        weaver.SetSourcePatterns({&straight.pattern});
        // Lays out the cells without tracing them, which is all that counting needs.
        weaver.ValidatePatternInstances();
        std::vector<int> counts;
        for (int k = 0; k < 4; ++k)
            counts.push_back(
                weaver.GetPerEdgePatternCounts()[weaver.GetDynamicReferenceMesh().GetFaceClockwiseEdges(0)[k]]);
        return std::pair(counts, weaver.GetPatternInstances().size());
    };
    using Data = Weaver::PerEdgeData;
    const Data two{Weaver::Count, 10, 2}, three{Weaver::Count, 10, 3}, one{Weaver::Count, 10, 1};
    // Two divisions one way and three the other give six cells.
    EXPECT_EQ(countsFor({two, three, two, three}), std::pair(std::vector{2, 3, 2, 3}, size_t(6)));
    // Opposite sides may differ: 1 and 3 divisions still make three columns, and with two rows
    // that gives six cells again.
    EXPECT_EQ(countsFor({one, two, three, two}), std::pair(std::vector{1, 2, 3, 2}, size_t(6)));
    EXPECT_EQ(countsFor({two, three}).first, (std::vector{2, 3, 2, 3})) << "opposite edges follow";
    EXPECT_EQ(countsFor({}).first, (std::vector{1, 1, 1, 1}));
    // Held to the largest count, 1000.
    EXPECT_EQ(countsFor({{Weaver::Count, 10, 5000}}).first[0], 1000);
    EXPECT_EQ(countsFor({{Weaver::Count, 10, -4}}).second, 0u) << "no cells along a side without instances";
    EXPECT_EQ(countsFor({{Weaver::Length, 10, 0}}).first[0], 1) << "a unit edge is shorter than 10";
    // A length of 0.3 fits into the unit edge 3.3 times, which gives 3. A length of 0 would divide
    // by zero and gives the maximum instead.
    EXPECT_EQ(countsFor({{Weaver::Length, 0.3f, 0}}).first[0], 3);
    EXPECT_EQ(countsFor({{Weaver::Length, 0, 0}}).first[0], Weaver::MaximumDivisionCount);
    {
        AssertionCounter assertions;
        // Mode 7 is neither Count nor Length, so it asserts and no cells are laid out.
        EXPECT_EQ(countsFor({{7, 10, 1}}).second, 0u);
        EXPECT_GT(assertions.Count(), 0);
    }

    // A quad with 1, 2, 3, 2 divisions keeps its bottom to its one division.
    Weaver snapped;
    snapped.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
    const std::pair<int, int> edges[] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    const Data counts[] = {one, two, three, two};
    for (int i = 0; i < 4; ++i) *snapped.GetPerEdgeData(edges[i], true) = counts[i];
    snapped.SetValue(Weaver::TargetMeshValue, quad);
    snapped.SetReferenceMesh(quad, false);
    snapped.SetSourcePatterns({&straight.pattern});
    snapped.ValidatePatternInstances();
    const auto& instances = snapped.GetPatternInstances();
    ASSERT_THAT(instances, SizeIs(6));
    // The top has three divisions and the bottom one, so some cells must shrink to a point below.
    // Cell 0 has both its bottom corners in one place, and cell 1 takes the whole bottom, which
    // ends at u = 1/3.
    EXPECT_EQ(instances[0].cornerPositions[0], instances[0].cornerPositions[1]);
    EXPECT_THAT(instances[1].cornerPositions[1], IsNear(Vector2f(1.0f / 3, 0), 1e-6f));

    // A corner of a reference taken as it is that stands above the texture makes its edges longer on the target.
    const float third = 1.0f / 3;
    const PolygonMesh raised =
        MakeMesh({{0, 0, 0}, {third, 0, 0}, {0, third, 0}, {third, third, third}}, {{0, 1, 3, 2}});
    Weaver tall;
    tall.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
    *tall.GetPerEdgeData({-1, -1}, false) = {Weaver::Length, 0.7f, 1};
    tall.SetValue(Weaver::TargetMeshValue, quad);
    // With true the reference's own positions are used, not its texture layout, so the height of
    // its last corner counts.
    tall.SetReferenceMesh(raised, true);
    tall.SetSourcePatterns({&straight.pattern});
    tall.ValidatePatternInstances();
    std::vector<int> tallCounts;
    for (const int edge : tall.GetDynamicReferenceMesh().GetFaceClockwiseEdges(0))
        tallCounts.push_back(tall.GetPerEdgePatternCounts()[edge]);
    // A flat edge is 1 long on the target, and 1 / 0.7 is about 1.43, giving 1. An edge to the
    // raised corner is about 1.41 long, and 1.41 / 0.7 is just over 2, giving 2.
    EXPECT_EQ(tallCounts, (std::vector{1, 2, 2, 1})) << "the raised edges are about 1.41 long";
}

TEST_F(Weaving, RefusesMoreInstancesThanCanBeNumbered) {
    // A thousand by a thousand cells on each of 2,162 quads.
    Pattern straight(Across());
    *weaver.GetPerEdgeData({-1, -1}, false) = {Weaver::Count, 10, Weaver::MaximumDivisionCount};
    weaver.SetParameterValue(Weaver::ConnectNearbyBoundaryEdges, false);
    // 47 times 46 is 2162 faces, and with a million cells each that passes the largest 32-bit int,
    // 2147483647. The total has to be worked out in a wider type before anything is allocated.
    Use(MakeGrid(47, 46), {&straight.pattern});
    // Capturing after the set-up is early enough, because the cells are laid out only when a trace
    // asks for them.
    LogCapture log;
    EXPECT_TRUE(Traced().empty());
    EXPECT_TRUE(weaver.GetPatternInstances().empty());
    EXPECT_TRUE(log.Contains("Cannot lay out 2162000000 weave pattern instances: too many"));
}

TEST_F(Weaving, GivesNonQuadsNoInstances) {
    Pattern straight(Across());
    const PolygonMesh mixed = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0.5f, 0}},
                                       {{0, 1, 2, 3}, {1, 4, 5, 2}, {4, 6, 5}}, 0.25f);
    Use(mixed, {&straight.pattern});
    weaver.ValidatePatternInstances();
    // The triangle gets no cell and takes nothing from its neighbours: the two quads still join
    // into one strand.
    EXPECT_THAT(weaver.GetPatternInstances(), SizeIs(2));
    EXPECT_THAT(Traced(), SizeIs(1));
}

TEST_F(Weaving, KeepsPerFaceAndPerEdgeDataInParameters) {
    // With true, a missing entry is created. Face -1 holds the data for faces without an entry and
    // is there without being asked for.
    weaver.GetPerFaceData(3, true)->boundaryRotation = 2;
    weaver.GetPerFaceData(5, true)->patternIndices = {1, 0};
    weaver.GetPerFaceData(-1, false)->boundaryRotation = 1;
    *weaver.GetPerEdgeData({4, 7}, true) = {Weaver::Length, 2.5f, 3};
    weaver.SetPerFaceDataToParameters();
    // Face 3 is cleared between writing and reading, so the rotation found below must have come
    // back through the parameters.
    weaver.ClearPerFaceData(3);
    weaver.GetPerFaceDataFromParameters();

    EXPECT_EQ(weaver.GetPerFaceData(3, false)->boundaryRotation, 2);
    EXPECT_THAT(weaver.GetPerFaceData(5, false)->patternIndices, ElementsAre(1, 0));
    EXPECT_EQ(std::as_const(weaver).GetPerFaceData(-1)->boundaryRotation, 1);
    EXPECT_EQ(std::as_const(weaver).GetPerEdgeData({4, 7})->divisionLength, 2.5f);
    // The key is the ordered pair of vertices; the reverse pair is another edge without data.
    EXPECT_FALSE(std::as_const(weaver).GetPerEdgeData({7, 4}));
    // Reading moves the data out of the parameters and leaves them empty. The ids of these lists
    // run without gaps, and only the division lengths are floats, so they need a vector of their
    // own type.
    for (int id = Weaver::PerFaceDataFaceIndices; id <= Weaver::PerEdgeDataDivisionCounts; ++id) {
        std::vector<int> ints;
        std::vector<float> floats;
        if (id == Weaver::PerEdgeDataDivisionLengths) {
            weaver.GetParameterValue(id, floats);
        } else {
            weaver.GetParameterValue(id, ints);
        }
        EXPECT_TRUE(ints.empty() && floats.empty()) << id;
    }

    // Offsets from a damaged file are checked before they are used.
    const int badOffsets[] = {0, 5};
    // The pattern index list was emptied by the last read, so an offset of 5 points past its end
    // and face 2 must not appear.
    const int faces[] = {-1, 2}, rotations[] = {0, 1};
    weaver.SetParameterValue(Weaver::PerFaceDataFaceIndices, Span<const int>(faces));
    weaver.SetParameterValue(Weaver::PerFaceDataBoundaryRotations, Span<const int>(rotations));
    weaver.SetParameterValue(Weaver::PerFaceDataPatternIndicesOffsets, Span<const int>(badOffsets));
    AssertionCounter assertions;
    weaver.GetPerFaceDataFromParameters();
    EXPECT_FALSE(weaver.GetPerFaceData(2, false));
    EXPECT_EQ(assertions.Count(), 2);

    const PolygonMesh mesh = MakeGrid(1, 1);
    weaver.SetValue(17, mesh);
    // 17 is not a value that takes a mesh, so it asserts, one more than before, and the weaver
    // still has no mesh to flatten.
    EXPECT_EQ(assertions.Count(), 3);
    EXPECT_EQ(weaver.GetFlatmesh().GetFaceCount(), 0u);
}

TEST_F(Weaving, MapsTexturePointsOntoTheTarget) {
    PolygonMesh mesh = MakeGrid(3, 1);
    Use(mesh, {});
    // Called so that the flat mesh is built before the first point is looked up in it.
    weaver.GetFlatmesh();
    int triangle = -1;
    Vector3f barycentric;
    // On the shared edge of a face's two triangles, the first one tested takes the point.
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector2f(1.0f / 6, 1.0f / 6), triangle, barycentric));
    EXPECT_EQ(triangle, 0);
    // A u of -5 is moved to the edge of the texture box before the search, so a triangle is still
    // found.
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector2f(-5, 1.0f / 6), triangle, barycentric)) << "clamped into the box";

    const Vector2f square[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<Geometry::Vector3i> fan{{0, 1, 2}, {0, 2, 3}};
    EXPECT_EQ(Weaver::GetBarycentricFaceCoordinate({0.75f, 0.25f}, fan, square, 4).triangleIndex, 1);
    EXPECT_EQ(Weaver::GetBarycentricFaceCoordinate({0.5f, 0.5f}, fan, square, 4).triangleIndex, 0);
    // A point outside all triangles still gets weights, and they sum to 1: minus one of the first
    // corner and two of (1, 0) give (2, 0).
    EXPECT_THAT(Weaver::GetBarycentricFaceCoordinate({2, 0}, fan, square, 4).barycentricCoordinate,
                IsNear(Vector3f(-1, 0, 2)));
    // The fan names corners 2 and 3, which do not exist when only two are given, so there is no
    // triangle.
    EXPECT_EQ(Weaver::GetBarycentricFaceCoordinate({0, 0}, fan, square, 2).triangleIndex, -1);

    Vector3f point;
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector3f(0.5f, 1.0f / 6, 0.1f), point, false, true));
    // A texture length is a third of a target length, so all three numbers are multiplied by 3,
    // the height too.
    EXPECT_THAT(point, IsNear(Vector3f(1.5f, 0.5f, 0.3f), 1e-4f)) << "heights in texture lengths";
    // Wrapped round from either side; at the very edge only clamped.
    for (const float x : {1.5f, -0.5f}) {
        ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector3f(x, 1.0f / 6, 0), point, true, true));
        EXPECT_NEAR(point.x(), 1.5f, 1e-3f) << x;
    }
    // Just past 1 the point is held at the edge and lands at x = 3. Wrapping would send it to the
    // other end, near 0, and tear a curve that ends on the border.
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector3f(1.0005f, 1.0f / 6, 0), point, true, true));
    EXPECT_NEAR(point.x(), 3, 1e-3f);

    weaver.SetParameterValue(Weaver::UvSpaceScale, 2.0f);
    weaver.SetValue(Weaver::TargetTransformValue, Xform3f(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10));
    // With a scale of 2, the input is halved before the lookup: (1, 1/3) becomes (0.5, 1/6), the
    // same place as before. The target's transform then adds 10 to z.
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector3f(1, 1.0f / 3, 0), point, false, true));
    EXPECT_THAT(point, IsNear(Vector3f(1.5f, 0.5f, 10), 1e-4f));
    // Leaves out the target's transform, so the height falls back to 0.
    weaver.SetParameterValue(Weaver::PutIntoTargetSpace, false);
    ASSERT_TRUE(weaver.GetWorldSpacePoint(Vector3f(1, 1.0f / 3, 0), point, false, true));
    EXPECT_THAT(point, IsNear(Vector3f(1.5f, 0.5f, 0), 1e-4f));
}

TEST_F(Weaving, LaysCellsOfAReferenceMeshTakenAsItIsWhereTheScalePutsThem) {
    // The reference is the strip's texture layout at twice its size.
    Points doubled;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) doubled.emplace_back(x * 2.0f / 3, y * 2.0f / 3, 0);
    const PolygonMesh reference = MakeMesh(doubled, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    Pattern straight(Across());
    weaver.SetValue(Weaver::TargetMeshValue, MakeGrid(3, 1));
    weaver.SetReferenceMesh(reference, true);
    weaver.SetSourcePatterns({&straight.pattern});
    // At scale 1, the cells lie at twice the coordinates of the target's texture, so this trace is
    // the one that must differ below.
    const StrandPoints unscaled = Traced();

    // A change of scale after tracing moves the cells as a scale set from the start does.
    weaver.SetParameterValue(Weaver::UvSpaceScale, 2.0f);
    // The scale of 2 halves the doubled reference, and its cells fit the strip from end to end.
    const StrandPoints scaled = Traced();
    ASSERT_THAT(scaled, SizeIs(1));
    EXPECT_THAT(scaled[0].front(), IsNear(Vector3f(0, 0.5f, 0), 1e-4f));
    EXPECT_THAT(scaled[0].back(), IsNear(Vector3f(3, 0.5f, 0), 1e-4f));
    EXPECT_NE(scaled, unscaled);
}

TEST_F(Weaving, SplitsTheSearchGridUntilCellsHoldFewTriangles) {
    // Two quads need no split. The larger grid has 100 by 34 quads, or 6800 triangles, which a
    // resolution of 32 spreads over 1024 cells, under seven each on average.
    for (const auto& [size, resolution] : {std::pair(2, 1), std::pair(100, 32)}) {
        Use(MakeGrid(size, 1 + size / 3), {});
        weaver.GetFlatmesh();
        EXPECT_EQ(weaver.GetSearchGridResolution(), resolution) << size;
    }
}

TEST_F(Weaving, RepairsResultPointsThatMapNowhere) {
    // An L of two quads leaves the top right of its texture box empty.
    const PolygonMesh ell = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}},
                                     {{0, 1, 4, 3}, {1, 2, 4}, {3, 4, 6, 5}}, 0.5f);
    Use(ell, {});
    // Sends one curve through the weaver from texture space to the target and returns its points.
    const auto mapped = [&](const Points& points) {
        Geometry::PolylineMesh curves;
        std::vector<Vector3f> vertices = points;
        std::vector<int> offsets{0};
        curves.Set(vertices, offsets);
        weaver.SetSourceCurves(curves);
        const Geometry::PolylineMesh& result = weaver.GetResultCurves();
        return Points(result.GetVertices(), result.GetVertices() + result.GetVertexCount());
    };
    {
        LogCapture log;
        // The first two points lie in the empty part and take over the place of the third, the
        // first one along the curve that maps: (0.25, 0.25) at twice its size is (0.5, 0.5).
        EXPECT_THAT(mapped({{0.9f, 0.9f, 0}, {0.8f, 0.9f, 0}, {0.25f, 0.25f, 0}}),
                    ElementsAre(IsNear(Vector3f(0.5f, 0.5f, 0), 1e-4f), IsNear(Vector3f(0.5f, 0.5f, 0), 1e-4f),
                                IsNear(Vector3f(0.5f, 0.5f, 0), 1e-4f)));
        EXPECT_TRUE(log.Warnings().empty());
    }
    LogCapture log;
    // With no mapped point to copy from, the points are set to zero and a single warning is given
    // for the curve.
    EXPECT_THAT(mapped({{0.9f, 0.9f, 0}, {0.8f, 0.8f, 0}}), ElementsAre(Vector3f(), Vector3f()));
    EXPECT_THAT(log.Warnings(), ElementsAre("Unable to map any vertices from UV to world space"));
}

TEST_F(Weaving, EvaluatesResultCurvesAndTracedPatterns) {
    Pattern straight(Across());
    Use(MakeGrid(3, 1), {&straight.pattern});
    weaver.SetParameterValue(Weaver::CurveSampleCount, 3);
    const Polylines source({{{0, 0.5f / 3, 0}, {1, 0.5f / 3, 0}}});
    TestHair hair;
    weaver.Evaluate({&source}, {Xform3f::Identity()}, hair, false);
    const StrandPoints strands = GetAllStrands(hair);
    ASSERT_THAT(strands, SizeIs(2));
    // The mapped source curve comes first, then the traced row. At three samples, the line at v =
    // 1/6 is read at u = 0, 0.5 and 1, which the target has at x = 0, 1.5 and 3.
    EXPECT_THAT(strands[0], ElementsAre(IsNear(Vector3f(0, 0.5f, 0), 1e-4f), IsNear(Vector3f(1.5f, 0.5f, 0), 1e-4f),
                                        IsNear(Vector3f(3, 0.5f, 0), 1e-4f)));

    TestHair traced;
    // With true, only the traced pattern is written, and it stays in the texture layout, where the
    // strip is 1 long.
    weaver.Evaluate({&source}, {Xform3f::Identity()}, traced, true);
    ASSERT_EQ(traced.GetStrandCount(), 1);
    EXPECT_THAT(GetAllStrands(traced)[0].back(), IsNear(Vector3f(1, 0.5f / 3, 0), 1e-4f)) << "in texture space";
}

TEST_F(Weaving, SmoothsJoinsOnlyWhenAsked) {
    // A pattern whose curve enters and leaves at different heights makes a kink at each join.
    Pattern kinked({{{0, -0.5f, 0}, {0.2f, 0, 0}, {0, 0.5f, 0}}}, 9);
    Use(MakeGrid(3, 1), {&kinked.pattern});
    const Points smooth = Traced()[0];
    weaver.SetParameterValue(Weaver::UsePatternSmoothing, false);
    // Drops the cells that were laid out, so that the next trace starts afresh under the new
    // setting.
    weaver.InvalidatePatternInstances();
    const Points sharp = Traced()[0];
    ASSERT_EQ(smooth.size(), sharp.size());
    // Smoothing bends the curve that comes after a join. The first tile has no join before it, so
    // its nine points stay exactly as they are.
    EXPECT_EQ(Points(smooth.begin(), smooth.begin() + 9), Points(sharp.begin(), sharp.begin() + 9));
    EXPECT_GT(GetLargestDistance(smooth, sharp), 0.01f);
}

TEST_F(Weaving, SmoothsStoredJoinsAsTracingDoesAndByTheWeightsGiven) {
    Pattern kinked({{{0, -0.5f, 0}, {0.2f, 0, 0}, {0, 0.5f, 0}}}, 9);
    Use(MakeGrid(3, 1), {&kinked.pattern});
    const Points smooth = Traced()[0];
    weaver.SetParameterValue(Weaver::UsePatternSmoothing, false);
    weaver.InvalidatePatternInstances();
    const Points sharp = Traced()[0];
    // There is one path, and its stored points are the strand itself: 9 from the first tile and 8
    // from each of the others, 25 in all.
    ASSERT_THAT(weaver.GetTracedPoints(), ElementsAre(sharp));

    // The path runs through three tiles; the second and third curves leave out the point where they join.
    for (const int entry : {1, 2}) weaver.SmoothTracedPoints(0, entry, 8, entry - 1, true);
    // Smoothing the sharp points by hand, join by join in order, has to end up exactly where
    // tracing with smoothing does.
    EXPECT_EQ(weaver.GetTracedPoints()[0], smooth);

    const FunctionRamp none(0.0f), full(1.0f);
    weaver.SetSmoothingWeights(&none);
    // Traces again to restore the sharp points, as smoothing changes the stored ones in place. A
    // weight of 0 must then leave them alone.
    Traced();
    weaver.SmoothTracedPoints(0, 1, 8, 0, true);
    EXPECT_EQ(weaver.GetTracedPoints()[0], sharp);
    weaver.SetSmoothingWeights(&full);
    Traced();
    weaver.SmoothTracedPoints(0, 1, 8, 0, true);
    const Points& pulled = weaver.GetTracedPoints()[0];
    // The direction of the last step into the join. At full weight, the points after the join are
    // pulled onto the line that goes on from there.
    const Vector3f direction = (sharp[8] - sharp[7]).normalized();
    for (int i = 9; i < 13; ++i)
        EXPECT_LT(Cross(pulled[i] - sharp[8], direction).length(), 1e-5f) << "on the line on from the join: " << i;
    // Only four of the second curve's eight points move, 9 to 12; the far half and the third curve
    // stay.
    EXPECT_EQ(Points(pulled.begin() + 13, pulled.end()), Points(sharp.begin() + 13, sharp.end()));

    AssertionCounter assertions;
    Traced();
    // One bad index at a time: there is only path 0, its entries are 0 to 2, and an entry before
    // the first does not exist. Each asserts once and changes nothing.
    for (const auto& [path, entry, previous] : {std::tuple(1, 1, 0), std::tuple(0, 3, 0), std::tuple(0, 1, -1)})
        weaver.SmoothTracedPoints(path, entry, 8, previous, true);
    EXPECT_EQ(assertions.Count(), 3);
    EXPECT_EQ(weaver.GetTracedPoints()[0], sharp);
}

TEST_F(Weaving, GivesTheSameStrandsOnAnyThreads) {
    Pattern pattern({{{0, -0.5f, 0}, {0.1f, 0, 0.05f}, {0, 0.5f, 0}}, {{-0.5f, 0.1f, 0}, {0.5f, 0.1f, 0}}}, 9);
    // Builds the weaver and mesh anew on each call, so nothing from the first run can help the
    // second.
    const auto weave = [&] {
        Weaver weaver;
        *weaver.GetPerEdgeData({-1, -1}, false) = {Weaver::Count, 10, 3};
        const PolygonMesh grid = MakeGrid(6, 5);
        weaver.SetValue(Weaver::TargetMeshValue, grid);
        weaver.SetReferenceMesh(grid, false);
        weaver.SetSourcePatterns({&pattern.pattern});
        TestHair hair;
        weaver.GetTracedPatterns(hair, false);
        return GetAllStrands(hair);
    };
    const StrandPoints one = WithThreads(1, weave);
    // One curve runs along the rows and the other along the columns. With three cells to an edge,
    // 5 rows give 15 strands and 6 columns 18.
    EXPECT_EQ(one.size(), 5u * 3 + 6u * 3);
    // Compared without tolerance and in order, so the order in which threads finish must not show
    // in the strands.
    EXPECT_TRUE(one == WithThreads(8, weave));
}

}  // namespace
}  // namespace Quorvel::Plumara
