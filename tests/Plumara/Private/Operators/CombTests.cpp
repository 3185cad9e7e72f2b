/*
 * Runs the surface comber, strand rotator, symmetry and width operators on small generated meshes
 * and hair, and compares the result with values that can be worked out by hand. The comber tests
 * share a fixture that holds one plane, one comber and the flag that the comber reports through,
 * so sinks and settings add up within a test while the hair is new at each combing. The other
 * tests build their own mesh, hair and operator. Where a test writes roots or vertices straight
 * into the hair, it invalidates what was derived from them before strands are read or mirrored.
 * Expected images in the symmetry tests come from multiplying x by -1, except where two mirrored
 * scales are compared with each other.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Plumara/Private/Strands/ICurves.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::Pi;
using testing::ElementsAre;
using testing::IsEmpty;

// Turns a point in object space into a place on the mesh by asking for the surface dependencies of
// a list of one, so the single answer is at index 0.
MeshSurfacePosition FindPlace(const TestMesh& mesh, const Vector3f& point) {
    std::vector<MeshSurfacePosition> places;
    mesh.GetSurfaceDependenciesFromPositions({point}, places, nullptr);
    return places[0];
}

// The comber gets the address of the mesh member once, in the constructor. A test that assigns a
// new plane to that member therefore changes what the comber sees without handing it over again.
// Chaos is zero so that combed directions can be compared with exact ones.
class SurfaceComb : public testing::Test {
protected:
    SurfaceComb() {
        comber.SetMeshAccesshandle(&mesh);
        comber.SetParameterValue(SurfaceComber::Chaos, 0.0f);
    }

    // Places a sink in steps that build on each other: the face and barycentric coordinate come
    // first, then the object space positions are updated from them, and the direction is converted
    // last, for the same face. The direction matters to directional sinks; the inward and outward
    // ones in these tests leave it at zero. Returns the index by which the comber knows the sink.
    int AddSink(const Vector3f& point, SinkType type, const Vector3f& direction = {}) {
        const int sink = comber.AddSink();
        const auto [face, barycentric] = FindPlace(mesh, point);
        comber.SetSinkCoordinate(sink, face, barycentric);
        comber.SetSinkType(sink, type);
        comber.UpdateSinkObjectSpacePositions(SurfaceComber::Plain);
        comber.SetSinkDirection(sink, comber.GetSinkDirectionInObjectCoordinates(direction, face, true));
        return sink;
    }

    /// From root to tip of a strand of unit length that grows at that point.
    Vector3f Combed(const Vector3f& root) {
        // New hair for each call keeps one combing from building on the last. As the strand starts
        // with unit length, the difference from root to tip shows its direction and any change of
        // length at once.
        TestHair hair = TestHair::OnRoots(mesh, {FindPlace(mesh, root)});
        comber.SetHair(&hair);
        // Overwrites the fixture's flag, so a test has to read it before it combs again.
        comber.Apply(changed);
        const std::vector<Vector3f> points = GetAllVertices(hair);
        return points.back() - points.front();
    }

    TestMesh mesh = TestMesh::Plane(20, 20, 10, 10);
    SurfaceComber comber;
    bool changed = false;
};

TEST_F(SurfaceComb, EveryEditOfASinkReachesTheHairAndNothingElseRecomputes) {
    EXPECT_THAT(Combed({4, 0, 0}), IsNear(Vector3f(1, 0, 0))) << "Without sinks, hair lies away from the origin";
    // The sink stands six units along y from the root at (4, 0, 0), so an inward sink pulls the
    // strand towards (0, 1, 0).
    const int sink = AddSink({4, 6, 0}, SinkType::Inward);
    EXPECT_THAT(Combed({4, 0, 0}), IsNear(Vector3f(0, 1, 0)));
    EXPECT_TRUE(changed);
    // Only the flag matters here. The hair is new but the sinks are as before, so the comber must
    // report no change and work from the field that it already has.
    Combed({4, 0, 0});
    EXPECT_FALSE(changed);

    // Outward turns the pull from +y to -y and the length of 2 doubles the strand, which gives (0,
    // -2, 0). Both edits come without a combing between them, and the one Apply must pick up both.
    comber.SetSinkType(sink, SinkType::Outward);
    comber.SetSinkLength(sink, 2);
    EXPECT_THAT(Combed({4, 0, 0}), IsNear(Vector3f(0, -2, 0)));
    // With its last sink gone the comber must fall back to the direction away from the origin, not
    // keep the field of the deleted sink.
    comber.DeleteSink(sink);
    EXPECT_THAT(Combed({4, 0, 0}), IsNear(Vector3f(1, 0, 0)));
}

TEST_F(SurfaceComb, MirroredSinksFollowTheirSourceAndSinksHaveTheirOwnRamps) {
    const int source = AddSink({7, 1, 0}, SinkType::Directional, {1, 1, 0});
    // Mirroring in X turns the source at (7, 1, 0) into an image at (-7, 1, 0), so a root at x =
    // -6 must be combed as the one at x = 6 is, with the sign of x changed.
    const int image = comber.AddMirroredSink(SinkMirrorType::X, source);
    const Vector3f right = Combed({6, 0, 0});
    EXPECT_THAT(Combed({-6, 0, 0}), IsNear(Vector3f(-right.x(), right.y(), 0)));
    EXPECT_GT(right.x(), 0.5f);
    // An image takes its type from its source, so setting it directly is a logic error that
    // throws.
    EXPECT_THROW(comber.SetSinkType(image, SinkType::Inward), std::logic_error);

    // A ramp that is zero everywhere makes hair stand up from the surface. It is given for the
    // image alone: the left side must rise to a z near 1 while the source's side stays flat.
    const FunctionRamp upright(0.0f);
    comber.SetPerSinkSlopeDiagrams({{image, &upright}});
    EXPECT_GT(Combed({-6, 0, 0}).z(), 0.99f);
    EXPECT_LT(Combed({6, 0, 0}).z(), 0.05f);
    // Deleting the source takes its image along, so the count drops from two to zero.
    comber.DeleteSink(source);
    EXPECT_EQ(comber.GetSinkCount(), 0);
}

TEST_F(SurfaceComb, SinksSurviveANewMeshAndCanComeFromCurves) {
    AddSink({7, 1, 0}, SinkType::Directional, {0, -1, 0});
    // Sinks are held by face and barycentric coordinate, which mean something else on another
    // mesh. They are detached while the old mesh is still there and attached again once the new
    // one has taken its place at the same address.
    comber.DetachSinks();
    mesh = TestMesh::Plane(30, 30, 3, 5);
    comber.ReattachSinks();
    EXPECT_THAT(Combed({0, 5, 0}), IsNear(Vector3f(0, -1, 0)));

    // A straight curve from (-5, 1, 0) to (5, 1, 0) whose direction is reported as -x, against the
    // way its points run. Hair combed towards -x therefore shows that the comber takes the
    // direction from GetDirection and not from the order of the points.
    struct Line : ICurves {
        int GetCurveCount() const override { return 1; }
        Vector3f GetPoint(int, float t, bool) const override { return {10 * t - 5, 1, 0}; }
        Vector3f GetDirection(int, float, bool) const override { return {-1, 0, 0}; }
    } line;
    // Removes the one sink placed by hand, so that the result can come from the curve alone.
    comber.DeleteSink(0);
    comber.SetSinkCurves({&line});
    EXPECT_THAT(Combed({0, 5, 0}), IsNear(Vector3f(-1, 0, 0)));
    // The comber samples the single curve into five sinks, and these arrays are what the copy
    // below is given.
    EXPECT_EQ(comber.GetCurvedSinkPositionsArray().size(), 5u);

    // The sampled sinks can be handed to another comber, which combs the same without the curves.
    SurfaceComber copy;
    copy.SetMeshAccesshandle(&mesh);
    copy.SetParameterValue(SurfaceComber::Chaos, 0.0f);
    copy.SetCurvedSinkPositionsArray(comber.GetCurvedSinkPositionsArray());
    copy.SetCurvedSinkDirectionsArray(comber.GetCurvedSinkDirectionsArray());
    copy.SetCurvedSinkCoordinatesArray(comber.GetCurvedSinkCoordinatesArray());
    copy.SetCurvedSinkAssociationsArray(comber.GetCurvedSinkAssociationsArray());
    // Combed works on the fixture's comber, so the copy has to be swapped into that place to be
    // tested.
    std::swap(comber, copy);
    EXPECT_THAT(Combed({0, 5, 0}), IsNear(Vector3f(-1, 0, 0)));
    // Arrays of different lengths comb with the sinks that all of them hold.
    comber.SetCurvedSinkAssociationsArray({comber.GetCurvedSinkAssociationsArray().front()});
    // There is now one association against five positions, directions and coordinates, so one sink
    // is left. It points along -x as the other four did, and the hair lies the same way.
    EXPECT_THAT(Combed({0, 5, 0}), IsNear(Vector3f(-1, 0, 0)));
}

TEST_F(SurfaceComb, AFieldThatNamesATriangleOutsideTheMeshIsComputedAgain) {
    AddSink({4, 6, 0}, SinkType::Inward);
    // This combing also fills the cached field, which the next lines read; before it there would
    // be nothing to keep.
    const Vector3f expected = Combed({4, 0, 0});
    const std::vector<int> faces = comber.GetCachedVertexFaceAssociations();
    // The field holds one face and one direction for each mesh vertex. Checking the size first
    // also guards the write to entry 7 below.
    ASSERT_EQ(faces.size(), static_cast<size_t>(mesh.GetVertexCount()));
    ASSERT_EQ(comber.GetCachedVertexSinkDirections().size(), faces.size());

    // A field kept by the host comes back as it was, and is used as it is.
    comber.SetCachedVertexSinkDirections(comber.GetCachedVertexSinkDirections());
    comber.SetCachedVertexFaceAssociations(faces);
    // Compared exactly and not within a tolerance: a field that is put back must give the same
    // bits, and the flag shows that it was not computed again.
    EXPECT_EQ(Combed({4, 0, 0}), expected);
    EXPECT_FALSE(changed);

    // The two values lie just outside the valid range, which runs from 0 to the triangle count
    // less one. A single bad entry is enough to discard the whole field; the hair then comes out
    // as before, and the flag tells that work was done.
    for (const int outside : {-1, mesh.GetTriangleCount()}) {
        std::vector<int> damaged = faces;
        damaged[7] = outside;
        comber.SetCachedVertexFaceAssociations(damaged);
        EXPECT_EQ(Combed({4, 0, 0}), expected) << outside;
        EXPECT_TRUE(changed) << outside;
        // The new field replaces the damaged one in the cache, so the host reads back good faces
        // afterwards.
        EXPECT_EQ(comber.GetCachedVertexFaceAssociations(), faces);
    }
    // An empty array does not match the vertex count and is handled like a damaged one: the field
    // is computed again.
    comber.SetCachedVertexSinkDirections({});
    EXPECT_EQ(Combed({4, 0, 0}), expected);
    EXPECT_TRUE(changed);
}

TEST_F(SurfaceComb, ObeysRestrictionsAndOrientationMaps) {
    // The check calls back with hair and one restriction at a time, which may come as a map, a
    // channel or a group pattern. All three are passed on each time.
    ExpectRestrictionsSplitStrands(TestHair::OnMesh(mesh, 4), [&](TestHair& hair, const Restriction& restriction) {
        // The coordinates of the set that the restriction's map names are copied for the four
        // strands, one value per strand.
        const auto coordinates = hair.GetStrandTextureCoordinates(restriction.map.channelIndex);
        hair.SetTextureCoordinates(0, 0, 4, coordinates.data(), IHair::PerStrand);
        // Works on a copy of the fixture's comber, which keeps its mesh and zero chaos.
        // Restrictions set for one call thus cannot reach the next one, nor the combings further
        // down.
        SurfaceComber restricted = comber;
        restricted.SetHair(&hair);
        restricted.SetSlopeMap(restriction.map);
        restricted.SetSlopeChannel(restriction.channel);
        restricted.SetParameterValue(SurfaceComber::StrandGroupPattern, restriction.groupPattern.c_str());
        restricted.Apply(changed);
    });

    // The grey value is the mean of the three channels, 2.25 / 3 = 0.75. At (0, 4, 0) hair without
    // sinks lies along +y, and a quarter turn takes it to -x.
    const FunctionTextureMap map([](const Vector3f&) { return Vector3f(0, 2.25, 0); });
    comber.SetOrientMap(TextureMapWithPerStrandValues(&map));
    EXPECT_THAT(Combed({0, 4, 0}), IsNear(Vector3f(-1, 0, 0))) << "Three quarters grey adds a quarter turn";
    // Read as a vector, the same map value points along +y. Its length of 2.25 does not stretch
    // the strand, which keeps its unit length.
    comber.SetParameterValue(SurfaceComber::UseVectorOrientationMap, true);
    EXPECT_THAT(Combed({4, 0, 0}), IsNear(Vector3f(0, 1, 0)));
}

// Strands that stand straight out of a tilted sheet, combed along their own way, are combed alike at any size: the
// little that they lean from its normal is rounding, another one at each size.
TEST(SurfaceCombAtAnyScale, CombsStrandsThatStandStraightOutAlike) {
    // Two unit vectors at right angles span the sheet. The up vector comes from a cross product
    // with the across vector, so the grid cells are square although both directions are tilted.
    const Vector3f across = Vector3f(1, 0.3f, 0.2f).normalized();
    const Vector3f up = Cross(Vector3f(0.1f, 0.2f, 1).normalized(), across).normalized();
    const auto comb = [&](float scale) {
        std::vector<Vector3f> vertices;
        std::vector<std::vector<int>> polygons;
        for (int row = 0; row <= 10; ++row)
            for (int column = 0; column <= 10; ++column)
                vertices.push_back(
                    (Vector3f(13.1f, -7.3f, 5.2f) + (2.0f * column - 10) * across + (2.0f * row - 10) * up) * scale);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column)
                polygons.push_back(
                    {row * 11 + column, row * 11 + column + 1, (row + 1) * 11 + column + 1, (row + 1) * 11 + column});
        // Ten by ten quads give 200 triangles, so the root faces used below, 0 to 195 in steps of
        // five, all exist.
        const TestMesh sheet(std::move(vertices), polygons);
        std::vector<MeshSurfacePosition> roots;
        for (int i = 0; i < 40; ++i)
            roots.push_back({5 * i, Vector3f(0.2f + 0.01f * (i % 7), 0.3f, 0.5f - 0.01f * (i % 7))});
        // Strand length grows with the sheet, so that dividing the points by the scale at the end
        // gives the same figure at each size.
        TestHair hair = TestHair::OnRoots(sheet, roots, 5, scale);
        SurfaceComber comber;
        comber.SetMeshAccesshandle(&sheet);
        comber.SetParameterValue(SurfaceComber::Chaos, 0.0f);
        // Lets the strands be combed along their own way, which for strands along the normal is
        // decided by rounding. This is the case under test.
        comber.SetParameterValue(SurfaceComber::ApplyToDirection, false);
        comber.SetHair(&hair);
        bool changed = false;
        comber.Apply(changed);
        std::vector<Vector3f> points = GetAllVertices(hair);
        for (Vector3f& point : points) point /= scale;
        return points;
    };
    const std::vector<Vector3f> whole = comb(1);
    const Vector3f normal = Cross(across, up);
    // Makes sure that combing did bend the strands. Each has five points, so 5 * i is a root and 5
    // * i + 4 its tip; if they still stood along the normal, the comparison between scales would
    // hold without proving anything.
    for (int i = 0; i < 40; ++i)
        ASSERT_LT(std::abs(Dot((whole[5 * i + 4] - whole[5 * i]).normalized(), normal)), 0.9f) << i;
    // A twenty-thousandth of the sheet's size.
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_LT(GetLargestDistance(comb(scale), whole), 1e-3f) << scale;
}

TEST(Rotate, TurnsFramesButNotPointsAndSpreadsATwist) {
    const TestMesh mesh = TestMesh::Plane();
    TestHair hair = TestHair::OnMesh(mesh, 2, 3).WithGroups({1, 2});
    // With vertices held in object space, turning a strand's frame does not move its points. The
    // comparison with the earlier vertices at the end depends on this.
    hair.SetCoordinateSpace(IHair::Object);
    // Vertex 2 is the tip of the first strand. Moving it by (3, 4, 0) makes the strand lean along
    // (0.6, 0.8, 0), since 3 and 4 have a length of 5.
    hair.WriteVertices()[2] += Vector3f(3, 4, 0);
    const std::vector<Vector3f> before = GetAllVertices(hair);

    StrandRotator rotator;
    rotator.SetParameterValue(StrandRotator::OrientBasedOnStrandShape, true);
    rotator.SetParameterValue(StrandRotator::UseLastPointForStrandVector, false);
    // An index of -1 counts from the end and picks the tip, with the separate option for the last
    // point switched off.
    rotator.SetParameterValue(StrandRotator::PointIndexForStrandVector, -1);
    // A quarter turn back brings the second axis of the frame onto the lean, which is why column 1
    // is checked.
    rotator.SetParameterValue(StrandRotator::GlobalAngle, -Pi / 2);
    rotator.SetParameterValue(StrandRotator::Twist, 1.0f);
    rotator.SetParameterValue(StrandRotator::StrandGroupPattern, L"1");
    rotator.Apply(hair, &mesh);
    EXPECT_THAT(hair.ReadStrandToObjectTransforms()[0].column(1), IsNear(Vector3f(0.6, 0.8, 0)));
    // The twist of 1 is shared among the steps between points: two steps for three points, 0.5
    // each. The root's own value is left open. The second strand is in group 2, outside the
    // pattern, and keeps its zeros.
    EXPECT_THAT(ToVector(hair.ReadStrandRotations()), ElementsAre(testing::_, 0.5f, 0.5f, 0, 0, 0));
    EXPECT_EQ(GetAllVertices(hair), before);
}

TEST(Rotate, FacesATargetFromAnyStoredAngleAndDrawsChaosFromItsThreshold) {
    const TestMesh mesh = TestMesh::Plane();
    TestHair hair = TestHair::OnMesh(mesh, 2, 3).WithGroups({1, 2});
    const float stored[] = {0.25f, 0.75f};
    hair.SetStrandRotationsImpl(0, 2, stored, IHair::PerStrand);
    // The frames are made again from the stored angles before the rotator runs, so it starts from
    // frames that are already turned and has to allow for that.
    hair.InvalidateSurfaceTransforms();
    hair.ValidateStrandToObjectTransforms(&mesh, false);
    Vector3f roots[2];
    hair.GetRootPositionsInObjectSpace(0, 2, roots);

    StrandRotator rotator;
    rotator.SetParameterValue(StrandRotator::FaceCoordinate, true);
    rotator.SetParameterValue(StrandRotator::GlobalAngle, -Pi / 2);
    rotator.SetParameterValue(StrandRotator::StrandGroupPattern, L"1");
    // The target lies at (-3, 4, 0) from the first root, so the frame must face (-0.6, 0.8, 0)
    // whatever angle was stored. The second strand is outside the group and keeps 0.75.
    rotator.targetPoint = roots[0] + Vector3f(-3, 4, 0);
    rotator.Apply(hair, &mesh);
    EXPECT_THAT(hair.ReadStrandToObjectTransforms()[0].column(1), IsNear(Vector3f(-0.6, 0.8, 0), 1e-5));
    EXPECT_EQ(hair.ReadStrandRotations()[1], 0.75f);

    // With facing off and the angle at zero, chaos is the only thing left that can change a
    // rotation.
    rotator.SetParameterValue(StrandRotator::FaceCoordinate, false);
    rotator.SetParameterValue(StrandRotator::GlobalAngle, 0.0f);
    const auto rotated = [&](float chaos) {
        // Puts the stored angles back before each run, as the rotator writes its result into the
        // same values and the runs would otherwise add up.
        hair.SetStrandRotationsImpl(0, 2, stored, IHair::PerStrand);
        rotator.SetParameterValue(StrandRotator::GlobalChaos, chaos);
        rotator.Apply(hair, &mesh);
        return hair.ReadStrandRotations()[0];
    };
    // Chaos counts from 1e-5 upwards: just below it the rotation stays exactly 0.25, and at it the
    // value moves, by no more than the chaos times pi.
    EXPECT_EQ(rotated(0.99e-5f), 0.25f);
    EXPECT_NE(rotated(1e-5f), 0.25f);
    EXPECT_NEAR(rotated(1e-5f), 0.25f, 1e-5f * Pi);
}

TEST(Symmetry, MirrorsStrandsAwayFromThePlaneWithTheirSideStrands) {
    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    TestHair input =
        TestHair::OnRoots(mesh, {FindPlace(mesh, {0.5, 0, 0}), FindPlace(mesh, {4, 1, 0}), FindPlace(mesh, {4, 1, 0})});
    // The third strand is rooted halfway along the second, so it is a side strand and its place
    // follows from its base.
    input.WriteSurfaceDependencies()[2] = MakeRootOnStrand(1, 0.5f);
    // With five points to a strand, vertex 9 is the tip of the second one. An odd tip makes the
    // mirrored points tell more than those of a straight strand would.
    input.WriteVertices()[9] = {1, 2, 3};
    input.InvalidateGeometryCache();
    Symmetry symmetry;
    // The mirror stands at the origin and faces along x, so an image has the x of its source
    // negated and the same y and z.
    symmetry.planeTransform = Xform3f::LookAt({}, {1, 0, 0}, {0, 1, 0});
    symmetry.useIgnoreDistance = symmetry.reGround = true;

    TestHair output;
    symmetry.Apply(input, output, &mesh);
    const StrandPoints strands = GetAllStrands(output);
    // Three sources and two images: the strand at x = 0.5 is within the ignore distance and gets
    // none. Images follow the sources in order, so strand 3 mirrors strand 1 and strand 4 mirrors
    // strand 2.
    ASSERT_EQ(strands.size(), 5u);
    EXPECT_THAT(strands[3].back(), IsNear(MultiplyElements(strands[1].back(), Vector3f(-1, 1, 1)), 1e-4));
    EXPECT_THAT(mesh.GetVertices(output.ReadSurfaceDependencies(), false)[3], IsNear(Vector3f(-4, 1, 0)));
    // The image of the side strand hangs on the image of its base, strand 3, at the same fraction
    // along it.
    EXPECT_EQ(output.ReadSurfaceDependencies()[4], MakeRootOnStrand(3, 0.5f));
    // An image gets an identifier hashed from its source's, so it stays the same from run to run
    // and differs from the source's own.
    EXPECT_EQ(output.ReadStrandIds()[3], HashMix32(1));
}

// A strand near the mirror has no image while a side strand of it that reaches away from the mirror has one. The
// side strand's image cannot hang on an image of its base, nor on the base, whose frames would lay it back over the
// side strand: attached to the surface it grows from the mesh where it stands, and otherwise it keeps the root of its
// base, as the images of strands on the mesh keep theirs. Either way it is the mirror image of the side strand.
TEST(Symmetry, MirrorsSideStrandsOfStrandsThatItLeavesAlone) {
    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    TestHair input = TestHair::OnRoots(
        mesh, {FindPlace(mesh, {0.5, 0, 0}), FindPlace(mesh, {0.5, 0, 0}), FindPlace(mesh, {4, 1, 0})});
    const std::vector<Vector3f> along = {{0.5, 0, 0}, {1.5, 0, 0.5}, {2.5, 0, 1}, {3.5, 0, 1.5}, {4.5, 0, 2}};
    input.SetStrandPoints(0, 0, along.size(), along.data(), IHair::Object);
    // The base has four equal segments, so 0.75 along it is its fourth point, (3.5, 0, 1.5). That
    // is far enough from the mirror for the side strand to have an image though its base at x =
    // 0.5 has none.
    input.WriteSurfaceDependencies()[1] = MakeRootOnStrand(0, 0.75f);
    input.InvalidateGeometryCache();
    const StrandPoints strands = GetAllStrands(input);
    for (const bool reGround : {true, false}) {
        SCOPED_TRACE(reGround ? "attached to the surface" : "kept on its roots");
        Symmetry symmetry;
        symmetry.planeTransform = Xform3f::LookAt({}, {1, 0, 0}, {0, 1, 0});
        symmetry.useIgnoreDistance = true;
        symmetry.reGround = reGround;
        TestHair output;
        // Has to exist before the operator runs in order to catch what it logs.
        const LogCapture log;
        symmetry.Apply(input, output, &mesh);
        const StrandPoints mirrored = GetAllStrands(output);
        EXPECT_THAT(log.Errors(), IsEmpty());
        ASSERT_EQ(mirrored.size(), 5u);
        // The skipped base shifts the numbering: image 3 belongs to source 1 and image 4 to source
        // 2.
        for (const auto& [image, source] : {std::pair(3, 1), std::pair(4, 2)}) {
            for (std::size_t point = 0; point < strands[source].size(); ++point)
                EXPECT_THAT(mirrored[image][point],
                            IsNear(MultiplyElements(strands[source][point], Vector3f(-1, 1, 1)), 1e-4))
                    << image << ", " << point;
        }
        const MeshSurfacePosition root = output.ReadSurfaceDependencies()[3];
        EXPECT_FALSE(IsRootedOnStrand(root));
        const Vector3f under = mesh.GetVertices(output.ReadSurfaceDependencies(), false)[3];
        // Attached to the surface, the root lies straight below the mirrored start (-3.5, 0, 1.5).
        // Otherwise it is still the base's root at (0.5, 0, 0), on the other side of the mirror.
        EXPECT_THAT(under, IsNear(reGround ? Vector3f(-3.5, 0, 0) : Vector3f(0.5, 0, 0), 1e-4));
    }
}

// Images attached to the surface take new frames, and the images of side strands, and of their side strands, take
// theirs from their bases' points in those frames. Made before the points were put into them, the frames laid the
// side strands' images units away as soon as the next operator made the frames again, with nothing changed.
TEST(Symmetry, ImagesOfSideStrandsStayWhereTheyAreWhenTheFramesAreMadeAgain) {
    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    TestHair input =
        TestHair::OnRoots(mesh, {FindPlace(mesh, {3, 1, 0}), FindPlace(mesh, {3, 1, 0}), FindPlace(mesh, {3, 1, 0})});
    const std::vector<Vector3f> along = {{3, 1, 0}, {3.5, 1, 1}, {4, 1.5, 2}, {4.5, 2, 3}, {5, 3, 4}};
    input.SetStrandPoints(0, 0, along.size(), along.data(), IHair::Object);
    // Builds a chain of three: strand 1 grows from strand 0 and strand 2 from strand 1. An error
    // in a base's frame would carry on to both strands after it.
    input.WriteSurfaceDependencies()[1] = MakeRootOnStrand(0, 0.6f);
    input.WriteSurfaceDependencies()[2] = MakeRootOnStrand(1, 0.5f);
    input.InvalidateGeometryCache();
    const StrandPoints strands = GetAllStrands(input);
    for (const bool reGround : {true, false}) {
        SCOPED_TRACE(reGround ? "attached to the surface" : "kept on its roots");
        Symmetry symmetry;
        symmetry.planeTransform = Xform3f::LookAt({}, {1, 0, 0}, {0, 1, 0});
        symmetry.reGround = reGround;
        TestHair output;
        symmetry.Apply(input, output, &mesh);
        for (const char* when : {"mirrored", "frames made again"}) {
            SCOPED_TRACE(when);
            const StrandPoints mirrored = GetAllStrands(output);
            // No ignore distance is used, so each source has an image and the image of a strand is
            // found three places after it.
            ASSERT_EQ(mirrored.size(), 6u);
            for (int source = 0; source < 3; ++source) {
                for (std::size_t point = 0; point < strands[source].size(); ++point)
                    EXPECT_THAT(mirrored[3 + source][point],
                                IsNear(MultiplyElements(strands[source][point], Vector3f(-1, 1, 1)), 1e-4))
                        << source << ", " << point;
            }
            // Drops the derived geometry after the first pass, so the second pass has to rebuild
            // frames and side strands from what the operator stored.
            output.InvalidateGeometryCache();
        }
    }
}

// The same with roots on polygons: the image of the side strand takes the polygon root of its base.
TEST(Symmetry, MirrorsSideStrandsOfStrandsThatItLeavesAloneOnPolygonRoots) {
    const TestMesh mesh = TestMesh::Plane(20, 20, 4, 4);
    TestHair input = TestHair::OnRoots(
        mesh, {FindPlace(mesh, {0.5, 1, 0}), FindPlace(mesh, {0.5, 1, 0}), FindPlace(mesh, {4, 1, 0})});
    input.SetUseSurfaceDependency2Impl(true);
    const Span<SurfacePosition> polygonRoots = input.WriteSurfaceDependencies2();
    // Polygons are 5 units wide, and polygon 10 starts at the origin: (0.1, 0.2) in it is (0.5, 1,
    // 0).
    polygonRoots[0] = {10, {0.1f, 0.2f}};
    // A second coordinate of -1 marks a root on a strand. The index then names the base strand,
    // here 0, and the first coordinate is the fraction along it.
    polygonRoots[1] = {0, {0.75f, -1}};
    polygonRoots[2] = {10, {0.8f, 0.2f}};
    input.InvalidateSurfaceTransforms();
    const std::vector<Vector3f> along = {{0.5, 1, 0}, {1.5, 1, 0.5}, {2.5, 1, 1}, {3.5, 1, 1.5}, {4.5, 1, 2}};
    input.SetStrandPoints(0, 0, along.size(), along.data(), IHair::Object);
    input.InvalidateGeometryCache();
    const StrandPoints strands = GetAllStrands(input);
    // Confirms that this root was read as one on a strand: 0.75 along the base is its fourth
    // point. Without that the rest would test something else.
    ASSERT_THAT(strands[1][0], IsNear(Vector3f(3.5, 1, 1.5), 1e-5));

    Symmetry symmetry;
    symmetry.planeTransform = Xform3f::LookAt({}, {1, 0, 0}, {0, 1, 0});
    symmetry.useIgnoreDistance = true;
    TestHair output;
    const LogCapture log;
    symmetry.Apply(input, output, &mesh);
    EXPECT_THAT(log.Errors(), IsEmpty());
    for (const char* when : {"mirrored", "frames made again"}) {
        SCOPED_TRACE(when);
        const StrandPoints mirrored = GetAllStrands(output);
        ASSERT_EQ(mirrored.size(), 5u);
        for (const auto& [image, source] : {std::pair(3, 1), std::pair(4, 2)}) {
            for (std::size_t point = 0; point < strands[source].size(); ++point)
                EXPECT_THAT(mirrored[image][point],
                            IsNear(MultiplyElements(strands[source][point], Vector3f(-1, 1, 1)), 1e-4))
                    << image << ", " << point;
        }
        output.InvalidateGeometryCache();
    }
    const SurfacePosition root = output.ReadSurfaceDependencies2()[3];
    EXPECT_EQ(root.faceIndex, 10);
    EXPECT_THAT(root.coordinate, IsNear(Vector2f(0.1f, 0.2f), 0));
}

// Mirrored roots are attached again to the faces nearest to them, which are the same at half the scale.
TEST(Symmetry, AtHalfTheScaleAttachesItsImagesToTheSameFaces) {
    // A power of two changes only the exponent of a float, so halving the input halves the results
    // without new rounding. That allows the exact comparison of points below.
    constexpr float Scale = 0.5f;
    const auto mirror = [](float radius) {
        const TestMesh mesh = TestMesh::Sphere(radius, 24, 12);
        const TestHair input = TestHair::OnMesh(mesh, 400, 6, radius / 4);
        Symmetry symmetry;
        symmetry.planeTransform = Xform3f::LookAt({}, Vector3f(1, 0.3f, 0.2f).normalized(), {0, 1, 0});
        symmetry.reGround = true;
        TestHair output;
        symmetry.Apply(input, output, &mesh);
        // Returns copies, since the mesh and the hair end with the call.
        return std::pair(GetAllStrands(output), ToVector(output.ReadSurfaceDependencies()));
    };
    const auto [whole, wholeRoots] = mirror(4);
    const auto [small, smallRoots] = mirror(4 * Scale);
    ASSERT_EQ(small.size(), whole.size());
    for (std::size_t strand = 0; strand < small.size(); ++strand) {
        ASSERT_EQ(smallRoots[strand].faceIndex, wholeRoots[strand].faceIndex) << strand;
        for (std::size_t point = 0; point < small[strand].size(); ++point)
            ASSERT_EQ(small[strand][point], whole[strand][point] * Scale) << strand << ", " << point;
    }
}

TEST(ChangeWidth, RunsItsCurveOverEachStrandOrOverALength) {
    // Three strands with lengths 4, 1 and 0; the last has a single point and so no length to
    // divide by.
    TestHair hair = TestHair::FromStrands({{{}, {0, 0, 2}, {0, 0, 4}}, {{}, {0, 0, 1}}, {{}}});
    const FunctionRamp taper([](float t) { return 1 - t; });
    WidthChanger changer;
    changer.widthCurve = &taper;
    changer.SetParameterValue(WidthChanger::Width, 4.0f);
    const auto widths = [&] {
        changer.Compute(hair, nullptr);
        return ToVector(hair.ReadWidths());
    };
    // The curve runs from 1 at the root to 0 at the tip of each strand, times the width of 4: the
    // middle point at t = 0.5 gets 2. The lone point counts as a root and gets 4.
    EXPECT_THAT(widths(), ElementsAre(4, 2, 0, 4, 0, 4));
    changer.SetParameterValue(WidthChanger::UseAbsoluteLength, true);
    changer.SetParameterValue(WidthChanger::AbsoluteLength, 0.0f);
    // With a length of zero a root still has t = 0 and the full width, while points beyond it are
    // held at the end of the curve, where the width is 0.
    EXPECT_THAT(widths(), ElementsAre(4, 0, 0, 4, 0, 4));
    // The longest strand's length of 4 takes the place of the absolute length, which is still
    // zero. The tip of the short strand is then at t = 1 / 4 and gets 0.75 * 4 = 3.
    changer.SetParameterValue(WidthChanger::UseLongestStrandLength, true);
    EXPECT_THAT(widths(), ElementsAre(4, 2, 0, 4, 3, 4));

    changer.SetParameterValue(WidthChanger::Randomize, 0.5f);
    // The channel is 1 for the third strand only, so the first two keep their widths. Randomizing
    // by 0.5 scales the third by a factor from 0.5 up to 1, which gives a width from 2 to below 4.
    changer.randomizeChannel = {StrandChannelType::PerStrand, hair.AddChannel(IHair::PerStrand, L"Vary", {0, 0, 1})};
    EXPECT_THAT(widths(), ElementsAre(4, 2, 0, 4, 3, testing::AllOf(testing::Ge(2), testing::Lt(4))));
}

}  // namespace
}  // namespace Quorvel::Plumara
