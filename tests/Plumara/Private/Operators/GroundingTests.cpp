/*
 * Exercises HairGrounder by recording where strands are rooted on a mesh, then changing the mesh,
 * the hair or the record, and comparing the applied strands with expected points. In the fixture,
 * Ground fills the record for the mesh as it stands, and Apply turns that record into surface
 * dependencies and moves the given hair by them. The order matters: a mesh transformed before
 * grounding would itself become the rest state, and the strands would have no motion to follow.
 * Other checks cover the choice of the root end, strand ids, records that do not fit the hair,
 * scale, logging and the number of threads.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Operators/Grounding/HairGrounder.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using G = HairGrounder;
using testing::ElementsAre;
using testing::Pointwise;

/// A turn about an axis through the origin, then a shift.
Xform3f MakeRigid(const Vector3f& axis, float angle, const Vector3f& shift) {
    // The axis is normalized here, so callers may pass one of another length, such as (1, 1, 0),
    // but not a zero vector.
    const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(axis.normalized(), angle);
    // The first three columns are where the turn takes the X, Y and Z axes, and the fourth is the
    // shift. An angle of 0 therefore leaves a pure shift, which several tests use.
    return Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2), shift);
}

// Takes the points by value, so the caller's rest strand stays unchanged and can be used again as
// the input of a later case.
std::vector<Vector3f> Transformed(const Xform3f& transform, std::vector<Vector3f> points) {
    for (Vector3f& point : points) point = transform * point;
    return points;
}

// Made for Pointwise, which hands over each pair of actual and expected points as a tuple. A
// distance equal to the tolerance still passes.
MATCHER_P(PointsNear, tolerance, "") {
    return Distance(std::get<0>(arg), std::get<1>(arg)) <= tolerance;
}

/// Grounds the hair on the mesh, lets the mesh move, and applies.
class GroundingTest : public testing::Test {
protected:
    // Both matrices are the identity, so object space and world space are the same here. Tests
    // that need them to differ call GroundHair directly.
    void Ground(const IHair& hair, bool byCloserEnd = false) {
        grounder.GroundHair(hair, Xform3f::Identity(), mesh, Xform3f::Identity(), byCloserEnd);
    }

    // Builds the surface dependencies anew from the current record on each call, so edits that a
    // test makes to the grounder's parameters after Ground take effect. The hair is changed in
    // place, and its points are also returned for comparison.
    StrandPoints Apply(TestHair& hair) {
        TestHair groundingHair;
        grounder.GenerateSurfaceDependencies(groundingHair);
        EXPECT_TRUE(grounder.Apply(groundingHair, hair, Xform3f::Identity(), mesh));
        return GetAllStrands(hair);
    }

    // Spans -2 to 2 in x and y at z = 0, as four quads of side 2, which make 8 triangles. Tests
    // that transform the mesh in a loop must first assign it again, or the motions would add up.
    TestMesh mesh = TestMesh::Plane(4, 4, 2, 2);
    HairGrounder grounder;
};

TEST(HairGrounderDefinition, ListsItsParametersInOrder) {
    const Core::OperatorDefinition& definition = G::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "GroundStrands");
    EXPECT_EQ(definition.type, 4);
    const auto& parameters = definition.GetParameters();
    // An assertion rather than an expectation, as the lines below index the list by the parameter
    // constants and must not read past its end.
    ASSERT_EQ(parameters.size(), 9u);
    EXPECT_STREQ(parameters[G::FlipStrands].name, "flipStrands");
    EXPECT_EQ(parameters[G::FlipStrands].type, Core::ParameterType::BoolArray);
    EXPECT_STREQ(parameters[G::IsSettingTextureCoordinates].name, "setTextureCoordinates");

    const HairGrounder grounder;
    EXPECT_TRUE(grounder.Get<bool>(G::IsSettingPositions));
    EXPECT_TRUE(grounder.Get<bool>(G::IsSettingRotations));
    EXPECT_TRUE(grounder.Get<bool>(G::IsSettingTextureCoordinates));
    EXPECT_EQ(grounder.rootOffsetFunction_, nullptr);
}

// Checks the raw record before anything is applied. The second strand has two equal points, so it
// has no direction of its own and shows the fallback.
TEST_F(GroundingTest, RecordsTheRootFaceDirectionAndOffsetOfEachStrand) {
    const TestHair hair = TestHair::FromStrands({{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 1}}, {{-1, -1, 0}, {-1, -1, 0}}});
    Ground(hair);
    const std::vector<int> faces = grounder.GetArray<int>(G::StrandFaceIndices);
    ASSERT_EQ(faces.size(), 2u);
    Geometry::Vector2i polygon;
    // The recorded face is a triangle index. It is mapped back to its quad, so the test does not
    // depend on which of the quad's two triangles the search returns.
    mesh.GetTrianglePolygonIndices(faces[0], 1, &polygon);
    EXPECT_EQ(polygon[0], 3) << "The root lies over the last quad";
    EXPECT_THAT(grounder.GetArray<int>(G::StrandIds), ElementsAre(0, 1));
    EXPECT_THAT(grounder.GetFlipStrands(), ElementsAre(false, false));

    const auto& directions = grounder.GetArray<Vector3f>(G::FirstSegmentDirections);
    // Two vectors are stored per strand, so strand i owns entries 2i and 2i + 1: here 0 and 1 for
    // the upright strand, 2 and 3 for the one without length.
    ASSERT_EQ(directions.size(), 4u);
    EXPECT_THAT(directions[0], IsNear(Vector3f(0, 0, 1))) << "Straight up is along the face frame's Z axis";
    EXPECT_THAT(directions[1], IsNear(Vector3f(1, 0, 0))) << "The first edge of a quad in the plane runs along X";
    EXPECT_EQ(directions[2], Vector3f(1, 0, 0)) << "The second strand's first segment has no length";
    EXPECT_THAT(grounder.GetArray<Vector3f>(G::InitialRootOffsetsInFaceSpace)[0], IsNear(Vector3f(0, 0, 0.25f)));

    // The search is in world space, and the offset is taken in the mesh's own space.
    const Xform3f up = MakeRigid({0, 0, 1}, 0, {0, 0, 5}), turned = MakeRigid({0, 0, 1}, 0.5f, {0, 0, 5});
    // The hair's points are already at world height 5.25 while the mesh is raised to 5 by its
    // matrix alone. The offset must come out as 0.25, not 5.25.
    grounder.GroundHair(TestHair::FromStrands({{{0.5f, 0.5f, 5.25f}, {0.5f, 0.5f, 6}}}), Xform3f::Identity(), mesh, up,
                        false);
    EXPECT_THAT(grounder.GetArray<Vector3f>(G::InitialRootOffsetsInFaceSpace)[0], IsNear(Vector3f(0, 0, 0.25f)));
    // Now hair and mesh share one matrix with a turn in it, so in the mesh's space nothing differs
    // from the first grounding: the same offset and the same face are expected.
    grounder.GroundHair(TestHair::FromStrands({{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 1}}}), turned, mesh, turned, false);
    EXPECT_THAT(grounder.GetArray<Vector3f>(G::InitialRootOffsetsInFaceSpace)[0], IsNear(Vector3f(0, 0, 0.25f)));
    EXPECT_EQ(grounder.GetArray<int>(G::StrandFaceIndices)[0], faces[0]);

    // Grounding again replaces the record.
    Ground(TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}}));
    EXPECT_EQ(grounder.GetArray<int>(G::StrandFaceIndices).size(), 1u);
    EXPECT_EQ(grounder.GetArray<Vector3f>(G::FirstSegmentDirections).size(), 2u);
}

TEST_F(GroundingTest, StrandsFollowAMovingMeshByEachSwitch) {
    // A leaning strand rooted on the plane.
    const std::vector<Vector3f> strand{{0.25f, 0.5f, 0}, {0.25f, 1, 0.5f}, {0.75f, 1.5f, 1}};
    // The axis lies in the plane, so the motion tilts the surface as well as moving it. A strand
    // that was only shifted would then clearly differ from one that was also turned.
    const Xform3f motion = MakeRigid({1, 1, 0}, 1.1f, {3, -2, 5});
    // With no turn, this shift is the way the root travels under the full motion. The root lands
    // on the moved mesh, while the other points keep their old offsets from it.
    const Xform3f shift = MakeRigid({0, 0, 1}, 0, motion * strand[0] - strand[0]);
    struct Case {
        bool setPositions, setRotations;
        Xform3f meshMotion;
        std::vector<Vector3f> expected;
        const char* name;
    };
    const Case cases[] = {
        {true, true, motion, Transformed(motion, strand), "the strand turns and moves with the mesh"},
        {true, false, motion, Transformed(shift, strand), "the strand only moves to its root"},
        {false, false, motion, strand, "the strand stays in object space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the mesh transformed, so each case starts again from the flat
        // plane.
        mesh = TestMesh::Plane(4, 4, 2, 2);
        TestHair hair = TestHair::FromStrands({strand});
        Ground(hair);
        grounder.SetParameterValue(G::IsSettingPositions, c.setPositions);
        grounder.SetParameterValue(G::IsSettingRotations, c.setRotations);
        // The mesh moves only after the grounding, so the record still describes the rest pose and
        // the difference between the two is what Apply carries over to the strand.
        mesh.Transform(c.meshMotion);

        EXPECT_THAT(Apply(hair)[0], Pointwise(PointsNear(1e-4), c.expected));
        MeshSurfacePosition root;
        ASSERT_TRUE(hair.GetSurfaceDependencies(0, 1, &root));
        EXPECT_EQ(root.faceIndex, grounder.GetArray<int>(G::StrandFaceIndices)[0]);
        // The hair is left in strand space, although the points compared above are in object
        // space.
        EXPECT_EQ(hair.GetCoordinateSpace(), IHair::Strand);
    }
}

// A repeated root, or a repeated tip that is grounded as the root, is recorded and turned along the strand's first
// segment that has a length, as the strand's frames take it: the strand follows its mesh as it does without the copy.
TEST_F(GroundingTest, ARepeatedRootTurnsWithTheMeshAsIfItWereNotThere) {
    // The two strands run through the same points in opposite order: leaning has its root on the
    // plane, hanging its tip.
    const std::vector<Vector3f> leaning{{0.25f, 0.5f, 0}, {0.25f, 1, 0.5f}, {0.75f, 1.5f, 1}};
    const std::vector<Vector3f> hanging{{0.75f, 1.5f, 1}, {0.25f, 1, 0.5f}, {0.25f, 0.5f, 0}};
    const Xform3f motion = MakeRigid({1, 1, 0}, 1.1f, {3, -2, 5});
    const struct {
        const char* name;
        std::vector<Vector3f> strand;
        // Zero or more is the index of the point to copy once; a negative value asks for that many
        // copies of the root. So 2 doubles the tip of a three-point strand, and -2 gives five
        // points of which the first three are equal.
        int repeated;
        bool byCloserEnd;
    } cases[] = {
        {"a repeated root", leaning, 0, false},
        {"a root repeated twice", leaning, -2, false},
        {"a repeated tip grounded as the root", hanging, 2, true},
    };
    for (const auto& [name, strand, repeated, byCloserEnd] : cases) {
        SCOPED_TRACE(name);
        std::vector<Vector3f> points = strand;
        // The inserted value is an element of the same vector, which the standard library allows
        // for a single insert even when the vector reallocates.
        for (int copy = 0; copy < (repeated < 0 ? -repeated : 1); ++copy)
            points.insert(points.begin() + std::max(repeated, 0), points[std::max(repeated, 0)]);
        mesh = TestMesh::Plane(4, 4, 2, 2);
        TestHair hair = TestHair::FromStrands({points});
        Ground(hair, byCloserEnd);
        mesh.Transform(motion);
        std::vector<Vector3f> expected = Transformed(motion, points);
        // When the tip is grounded as the root, the applied strand starts at its old tip, so the
        // expected points are reversed after they are transformed.
        if (byCloserEnd) std::ranges::reverse(expected);
        EXPECT_THAT(Apply(hair)[0], Pointwise(PointsNear(1e-4), expected));
    }
}

// The hair follows its mesh: scaled by their matrix together, the strands keep their shapes and lengths in the hair's
// space, and only the rotation of the hair's matrix turns them.
TEST_F(GroundingTest, AHairObjectScaledWithItsMeshKeepsItsStrandsLengths) {
    const std::vector<Vector3f> strand{{0.25f, 0.5f, 0}, {0.25f, 1, 0.5f}, {0.75f, 1.5f, 1}};
    // Hair and mesh get the same matrix both when grounding and when applying, and the mesh is
    // built anew, so the matrix is the only thing that varies between calls.
    const auto groundAndApply = [&](const Xform3f& toWorld) {
        mesh = TestMesh::Plane(4, 4, 2, 2);
        TestHair hair = TestHair::FromStrands({strand});
        grounder.GroundHair(hair, toWorld, mesh, toWorld, false);
        TestHair groundingHair;
        grounder.GenerateSurfaceDependencies(groundingHair);
        EXPECT_TRUE(grounder.Apply(groundingHair, hair, toWorld, mesh));
        return GetAllStrands(hair)[0];
    };
    const Xform3f turn = MakeRigid({1, 2, 0}, 0.7f, {3, -2, 5});
    // The run without scale is the reference, not the input strand, since the turn in the matrix
    // changes the strand by itself.
    const std::vector<Vector3f> turned = groundAndApply(turn);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Only the three axis columns are scaled. The translation stays as it is, so hair and mesh
        // change size about their own origin.
        const Xform3f scaled = Xform3f::FromColumns(turn.column(0) * scale, turn.column(1) * scale,
                                                    turn.column(2) * scale, turn.translation());
        EXPECT_THAT(groundAndApply(scaled), Pointwise(PointsNear(1e-4), turned));
    }
}

// A strand that lies along the surface has both ends at one distance from it: a tie, which keeps the root at every
// scale, by points or by matrix, however the rounding of the two measures falls. A tip nearer by a thousandth of the
// height still wins at each. The sheet is tilted, far from the origin, and of slivers beside wide faces.
TEST_F(GroundingTest, TiesBetweenTheEndsKeepTheRootAtAnyScale) {
    // Builds the sheet as a grid of 13 by 7 vertices, giving 12 by 6 cells of two triangles each.
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    constexpr int Columns = 13, Rows = 7;
    const Vector3f across{1, 0, 0.3f}, along{0, 1, 0.2f}, corner{5, -3, 2};
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            // Squaring the share crowds the columns at one side: the first cell is 4/144, about
            // 0.03, wide in x and the last about 0.64, while the rows stay evenly spaced at about
            // 0.67.
            const float share = float(column) / (Columns - 1);
            const float x = 4 * share * share - 2, y = 4 * float(row) / (Rows - 1) - 2;
            vertices.push_back(corner + across * x + along * y);
        }
    for (int row = 0; row + 1 < Rows; ++row)
        for (int column = 0; column + 1 < Columns; ++column) {
            // For the first cell the corners are a = 0, b = 1, c = 13 and d = 14. The triangles
            // (0, 1, 14) and (0, 14, 13) share the diagonal from a to d and are wound the same
            // way.
            const int a = row * Columns + column, b = a + 1, c = a + Columns, d = c + 1;
            polygons.push_back({a, b, d});
            polygons.push_back({a, d, c});
        }
    // The sheet is flat, so this one normal serves for it all, and a point lifted along it by some
    // height is that far from the sheet's plane.
    const Vector3f up = Cross(across, along).normalized();
    // Above the sheet, and with both ends on it, where a tip that dips below lies farther than the root.
    for (const float lift : {0.3f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "ends " << lift << " above the sheet");
        StrandPoints strands;
        std::vector<bool> tipIsNearer;
        const std::vector<Vector3f> spots = RandomPoints(800, 1.5f, 3);
        // Each pair of spots gives the two ends of one strand, so 800 spots make 400 strands.
        // Since k grows by 2, the test for a multiple of 4 lowers the tip of every other strand.
        for (std::size_t k = 0; k + 1 < spots.size(); k += 2) {
            const bool lower = k % 4 == 0;
            const Vector3f root = corner + across * spots[k].x() + along * spots[k].y() + up * lift;
            // Lowering the tip by 3e-4 brings it nearer when lift is 0.3, at 0.2997 from the
            // sheet. When lift is 0 it ends up 3e-4 below while the root is at distance 0, so the
            // root must win.
            const Vector3f tip =
                corner + across * spots[k + 1].x() + along * spots[k + 1].y() + up * (lower ? lift - 3e-4f : lift);
            // The middle point is raised, so the strand arches away from the sheet and its two
            // ends are what comes near it.
            strands.push_back({root, (root + tip) * 0.5f + up * 0.2f, tip});
            tipIsNearer.push_back(lower && lift > 0);
        }
        for (const bool byMatrix : {false, true})
            for (const float scale : {1.0f, 0.01f, 0.37f, 7.3f, 100.0f}) {
                SCOPED_TRACE(testing::Message() << (byMatrix ? "by matrix at " : "by points at ") << scale);
                std::vector<Vector3f> scaledVertices = vertices;
                StrandPoints scaledStrands = strands;
                if (!byMatrix) {
                    for (Vector3f& vertex : scaledVertices) vertex *= scale;
                    for (std::vector<Vector3f>& strand : scaledStrands)
                        for (Vector3f& point : strand) point *= scale;
                }
                // Scale goes in by one way at a time: either the points are multiplied and the
                // matrix stays the identity, or the points stay and the matrix carries the scale.
                const Xform3f toWorld = byMatrix ? Xform3f::Identity() * scale : Xform3f::Identity();
                mesh = TestMesh(scaledVertices, polygons);
                grounder.GroundHair(TestHair::FromStrands(scaledStrands), toWorld, mesh, toWorld, true);
                // The flags are compared for the whole hair at once and exactly, so a single tie
                // broken the wrong way fails the case.
                EXPECT_EQ(grounder.GetFlipStrands(), tipIsNearer);
            }
    }
}

// The first strand has its tip on the plane and its root at height 1, so it flips. The second has
// its ends at heights 1 and -1, an equal distance, so it does not, although its middle point
// touches the plane.
TEST_F(GroundingTest, FlipsStrandsWhoseTipIsStrictlyNearer) {
    const std::vector<Vector3f> hanging{{0, 0, 1}, {0, 0, 0.5f}, {0, 0, 0}},
        crossing{{1, 0, 1}, {1.1f, 0, 0}, {1, 0, -1}};
    TestHair hair = TestHair::FromStrands({hanging, crossing});
    Ground(hair, true);
    EXPECT_THAT(grounder.GetFlipStrands(), ElementsAre(true, false));

    const StrandPoints applied = Apply(hair);
    EXPECT_THAT(applied[0], Pointwise(PointsNear(1e-5), std::vector<Vector3f>(hanging.rbegin(), hanging.rend())));
    EXPECT_THAT(applied[1][0], IsNear(Vector3f(1, 0, 0), 1e-5)) << "The root moves onto the surface";
}

TEST_F(GroundingTest, WeightsTheRecordedRootOffsetByTheRamp) {
    const std::vector<Vector3f> raised{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 1}};
    for (const bool hasRamp : {false, true}) {
        TestHair hair = TestHair::FromStrands({raised});
        Ground(hair);
        // The grounder holds just a pointer to the ramp, so the ramp must live until Apply has
        // run.
        const FunctionRamp none(0);
        grounder.rootOffsetFunction_ = hasRamp ? &none : nullptr;
        // Without a ramp the recorded offset is taken away: the root drops from 0.25 to 0 and the
        // tip from 1 to 0.75. With this ramp the strand keeps its height.
        const std::vector<Vector3f> expected =
            hasRamp ? raised : std::vector<Vector3f>{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.75f}};
        EXPECT_THAT(Apply(hair)[0], Pointwise(PointsNear(1e-5), expected)) << "With a ramp: " << hasRamp;
    }
}

TEST_F(GroundingTest, RefreshesTheRootTextureCoordinates) {
    TestHair hair = TestHair::FromStrands({{{1, 1, 0}, {1, 1, 1}}});
    Ground(hair);
    Apply(hair);
    ASSERT_EQ(hair.GetTextureCoordinateChannelCount(), 1);
    // The plane runs from -2 to 2, so a root at 1 lies at (1 + 2) / 4 = 0.75 of its side in both
    // directions.
    EXPECT_THAT(hair.GetStrandTextureCoordinates(0)[0], IsNear(Vector3f(0.75f, 0.75f, 0)));
}

TEST_F(GroundingTest, FollowsStrandsByIdAndKeepsTheFirstOfEqualIds) {
    TestHair hair = TestHair::FromStrands({{{1, 1, 0}, {1, 1, 1}}, {{-1, -1, 0}, {-1, -1, 1}}}).WithIds({{5, 6}});
    Ground(hair);
    const std::vector<int> sameIds{5, 5};
    grounder.SetParameterValue(G::StrandIds, Span<const int>(sameIds));
    // The ids were replaced from outside after the grounding, so tables built from the old ids
    // must be dropped before the next Apply looks strands up.
    grounder.InvalidateLookupTables();

    // In reverse order, both strands follow the first record.
    TestHair reversed = TestHair::FromStrands({{{-1, -1, 0}, {-1, -1, 1}}, {{1, 1, 0}, {1, 1, 1}}}).WithIds({{5, 7}});
    const StrandPoints applied = Apply(reversed);
    // This strand starts at (-1, -1), where the second record lies. Its arrival at (1, 1) shows
    // that the id picks the record, and that the first of two equal ids wins.
    EXPECT_THAT(applied[0][0], IsNear(Vector3f(1, 1, 0), 1e-5));
    EXPECT_THAT(applied[1][0], IsNear(Vector3f(1, 1, 0), 1e-5)) << "An unknown id keeps its strand where it is";
}

TEST_F(GroundingTest, GroundingAgainForgetsTheOldIds) {
    TestHair first = TestHair::FromStrands({{{1, 1, 0}, {1, 1, 1}}}).WithIds({10});
    Ground(first);
    // Applying once makes the grounder look up id 10 before it is grounded again. If that lookup
    // outlived the second grounding, id 20 would be unknown and its strand would stay at height
    // 0.5.
    Apply(first);

    TestHair second = TestHair::FromStrands({{{-1, -1, 0.5f}, {-1, -1, 1}}}).WithIds({20});
    Ground(second);
    EXPECT_THAT(Apply(second)[0][0], IsNear(Vector3f(-1, -1, 0), 1e-5));
}

TEST_F(GroundingTest, GroundingNewStrandsKeepsTheRecordOfKnownOnesAndDropsThoseGone) {
    TestHair first = TestHair::FromStrands({{{1, 1, 0}, {1, 1, 1}}, {{-1, -1, 0}, {-1, -1, 1}}}).WithIds({{5, 6}});
    Ground(first);
    const std::vector<Vector3f> offsets = grounder.GetArray<Vector3f>(G::InitialRootOffsetsInFaceSpace);

    // Strand 5 has moved off the surface since, 6 is gone and 7 is new.
    TestHair second = TestHair::FromStrands({{{-1, 1, 0.5f}, {-1, 1, 1}}, {{1, 1, 3}, {1, 1, 4}}}).WithIds({{7, 5}});
    // True means that the record changed. The repeated call below finds both ids known and returns
    // false.
    EXPECT_TRUE(grounder.GroundNewStrands(second, Xform3f::Identity(), mesh, Xform3f::Identity(), false));
    // The record is put in the order of the new hair, so strand 5 moves from the first entry to
    // the second, and its old offset is looked for there.
    EXPECT_THAT(grounder.GetArray<int>(G::StrandIds), ElementsAre(7, 5));
    EXPECT_EQ(grounder.GetArray<Vector3f>(G::InitialRootOffsetsInFaceSpace)[1], offsets[0]);
    EXPECT_FALSE(grounder.GroundNewStrands(second, Xform3f::Identity(), mesh, Xform3f::Identity(), false));
    const StrandPoints applied = Apply(second);
    EXPECT_THAT(applied[0][0], IsNear(Vector3f(-1, 1, 0), 1e-5));
    EXPECT_THAT(applied[1][0], IsNear(Vector3f(1, 1, 0), 1e-5)) << "Where strand 5 was grounded";

    // Without ids, every strand is grounded anew.
    TestHair plain = TestHair::FromStrands({{{1, -1, 0.5f}, {1, -1, 1}}});
    EXPECT_TRUE(grounder.GroundNewStrands(plain, Xform3f::Identity(), mesh, Xform3f::Identity(), false));
    EXPECT_EQ(grounder.GetArray<int>(G::StrandFaceIndices).size(), 1u);
}

TEST_F(GroundingTest, LeavesUnusableStrandsAsTheyAreAndAttachesTheOthers) {
    // Strand 0 can always be attached, strand 1 is the one that each block below spoils, and
    // strand 2 has a single point and so no segment to turn.
    const StrandPoints strands{{{1, 1, 0.5f}, {1, 1, 1}}, {{-1, 1, 0.5f}, {-1, 1, 1}}, {{1, -1, 0.5f}}};
    const std::vector<Vector3f> onSurface{{1, 1, 0}, {1, 1, 0.5f}};
    TestHair hair = TestHair::FromStrands(strands);
    Ground(hair);
    EXPECT_EQ(grounder.GetArray<int>(G::StrandIds).size(), 3u) << "A one-point strand is recorded too";

    {
        SCOPED_TRACE("a face beyond the mesh");
        // A copy is spoiled, so the fixture's grounder keeps its intact record for the last block.
        HairGrounder broken = grounder;
        std::vector<int> faces = grounder.GetArray<int>(G::StrandFaceIndices);
        faces[1] = 999;
        broken.SetParameterValue(G::StrandFaceIndices, Span<const int>(faces));
        TestHair target = TestHair::FromStrands(strands), groundingHair;
        broken.GenerateSurfaceDependencies(groundingHair);
        // Capturing starts after the dependencies are generated, so the one expected error comes
        // from Apply. It also means that the one-point strand is passed over without an error.
        const LogCapture log;
        broken.Apply(groundingHair, target, Xform3f::Identity(), mesh);
        EXPECT_THAT(GetAllStrands(target)[0], Pointwise(PointsNear(1e-5), onSurface));
        EXPECT_THAT(GetAllStrands(target)[1], Pointwise(PointsNear(1e-5), strands[1]));
        EXPECT_THAT(GetAllStrands(target)[2], Pointwise(PointsNear(1e-5), strands[2]));
        EXPECT_THAT(log.Errors(),
                    ElementsAre("Face 999 from surface dependency is bigger than 8 faces in the mesh, cannot ground."));
    }
    {
        SCOPED_TRACE("arrays of unequal length");
        HairGrounder shortened = grounder;
        // One flag is left for three recorded strands. Strand 0 still has an entry in each array
        // and is attached, while strand 1 has no flag and must stay in place.
        shortened.SetFlipStrands({false});
        TestHair target = TestHair::FromStrands(strands), groundingHair;
        shortened.GenerateSurfaceDependencies(groundingHair);
        shortened.Apply(groundingHair, target, Xform3f::Identity(), mesh);
        EXPECT_THAT(GetAllStrands(target)[0], Pointwise(PointsNear(1e-5), onSurface));
        EXPECT_THAT(GetAllStrands(target)[1], Pointwise(PointsNear(1e-5), strands[1]));
    }
    {
        SCOPED_TRACE("more strands than were recorded");
        StrandPoints more = strands;
        more.push_back({{0, 0, 3}, {0, 0, 4}});
        TestHair target = TestHair::FromStrands(more);
        EXPECT_THAT(Apply(target)[3], Pointwise(PointsNear(1e-5), more[3]));
    }
}

TEST_F(GroundingTest, ForgetsItsRecordWhenCleared) {
    TestHair hair = TestHair::FromStrands({{{1, 1, 0.5f}, {1, 1, 1}}});
    Ground(hair);
    grounder.ClearGroundedData();
    TestHair groundingHair;
    EXPECT_FALSE(grounder.GenerateSurfaceDependencies(groundingHair));
    // Having nothing to ground is not a failure: Apply succeeds and leaves the points exactly
    // equal to the input, with no rounding from a trip through another space.
    EXPECT_TRUE(grounder.Apply(groundingHair, hair, Xform3f::Identity(), mesh));
    EXPECT_THAT(GetAllStrands(hair)[0], ElementsAre(Vector3f(1, 1, 0.5f), Vector3f(1, 1, 1)));

    // A mesh without triangles records nothing.
    grounder.GroundHair(hair, Xform3f::Identity(), TestMesh(), Xform3f::Identity(), false);
    EXPECT_TRUE(grounder.GetArray<int>(G::StrandFaceIndices).empty());
}

TEST_F(GroundingTest, LogsTheGroundingTimeOnlyWhenVerbose) {
    const TestHair hair = TestHair::Uniform(3, 2);
    {
        // The inner block ends this capture before the next one begins, so the second sees just
        // its own messages.
        const LogCapture log(Log::Level::Verbose);
        Ground(hair);
        EXPECT_TRUE(log.Contains("Grounded 3 strands in ")) << testing::PrintToString(log.Messages());
    }
    const LogCapture log(Log::Level::Info);
    Ground(hair);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(GroundingTest, CarriesStrandsInTheirOwnFramesAlongTheSameOnAnyNumberOfThreads) {
    mesh = TestMesh::Sphere(2, 24, 12);
    const TestHair input = TestHair::OnMesh(mesh, 3000, 6, 0.5f);
    const Xform3f motion = MakeRigid({0, 1, 1}, 0.7f, {1, 2, 3});
    TestHair hair;
    // Each run has its own grounder and its own copy of the mesh, so nothing carries over between
    // thread counts. The result is also left in the outer hair for the last check.
    const auto run = [&] {
        HairGrounder own;
        own.GroundHair(input, Xform3f::Identity(), mesh, Xform3f::Identity(), true);
        TestMesh moved = mesh;
        moved.Transform(motion);
        hair = input;
        TestHair groundingHair;
        own.GenerateSurfaceDependencies(groundingHair);
        own.Apply(groundingHair, hair, Xform3f::Identity(), moved);
        return GetAllVertices(hair, IHair::Strand);
    };
    // Points in the strands' own frames are compared exactly, so the result must not depend on how
    // the work is divided. Either run may come last and fill hair, which is harmless as both must
    // agree.
    EXPECT_EQ(WithThreads(1, run), WithThreads(8, run));
    // The input is compared in its original point order, so this also requires that no strand was
    // flipped, although the closer end was allowed to win.
    EXPECT_LT(GetLargestDistance(GetAllVertices(hair), Transformed(motion, GetAllVertices(input))), 1e-4f);
}

}  // namespace
}  // namespace Quorvel::Plumara
