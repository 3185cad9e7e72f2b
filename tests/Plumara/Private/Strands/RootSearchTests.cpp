/*
 * Tests how strand roots are found on a mesh and matched between hairs. The triangle search is
 * held against a plain loop over the triangles, and its bounding spheres against known ones and
 * scaled copies. The remapper and the interpolator are checked for the strands or points they
 * choose, the grounder for what it changes in a hair and what it must leave in place. Distances
 * from the triangle search are squared.
 */
#include <gmock/gmock.h>

#include "Geometry/Native/TriangleDistance.h"
#include "NativeTools/Random.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/InternalHairGrounder.h"
#include "Plumara/Private/Strands/Searches/NearestTriangleFinder.h"
#include "Plumara/Private/Strands/Searches/RootPositionRemapper.h"
#include "Plumara/Private/Strands/Searches/SpatialPointInterpolator.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

// The result is the squared distance, which is also what the finder reports, and infinity for a
// mesh without triangles.
float GetDistanceByBruteForce(const TestMesh& mesh, const Vector3f& point) {
    float nearest = INFINITY;
    for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
        const auto [a, b, c] = mesh.GetTriangleVertices(triangle);
        nearest = std::min(nearest, Geometry::GetDistanceToTriangleSquared(point, a, b, c));
    }
    return nearest;
}

TEST(NearestTriangleFinder, AgreesWithBruteForceOnMixedTriangleSizes) {
    // One huge triangle keeps the search from settling early, which sends it through all the others.
    for (const float hugeSize : {0.5f, 100.0f}) {
        TestMesh mesh = TestMesh::Sphere(1, 40, 20);
        const int first = mesh.GetVertexCount();
        // The added triangle stands in the plane x = 1.5, outside the unit sphere, so points on
        // that side can have it as their nearest.
        const Vector3f corners[] = {{1.5, 0, 0}, {1.5, hugeSize, 0}, {1.5, 0, hugeSize}};
        mesh.SetVertexCount(first + 3);
        mesh.SetVertices(first, 3, corners);
        mesh.AddPolygon({first, first + 1, first + 2});

        const NearestTriangleFinder finder(mesh);
        UniformRandomGenerator random(3);
        for (int i = 0; i < 60; ++i) {
            const Vector3f point = Vector3f::Generate([&](int) { return 2 * random.GetNextSignedFloatValue(); });
            MeshSurfacePosition found;
            float distance = 0;
            ASSERT_TRUE(finder.FindNearestTriangle(point, found.barycentricCoordinate, distance, found.faceIndex));
            // The comparison is exact, so the finder must neither miss a nearer triangle nor round
            // the distance differently from GetDistanceToTriangleSquared.
            EXPECT_EQ(distance, GetDistanceByBruteForce(mesh, point));
            // The weights are checked through the point they give: it must lie at the reported
            // squared distance from the query.
            const Vector3f closest = found.Interpolate(mesh.GetTriangleVertices(found.faceIndex).data());
            EXPECT_NEAR(DistanceSquared(closest, point), distance, 1e-4);

            // A bound finds the same triangle when it lies strictly within, and none when it does not.
            MeshSurfacePosition within;
            float boundedDistance = 0;
            // The added 1e-6 keeps the bound strictly above the distance even when that is 0,
            // where the factor alone would change nothing.
            EXPECT_TRUE(finder.FindNearestTriangleWithin(point, distance * 1.01f + 1e-6f, within.barycentricCoordinate,
                                                         boundedDistance, within.faceIndex));
            EXPECT_EQ(within.faceIndex, found.faceIndex);
            EXPECT_EQ(boundedDistance, distance);
            EXPECT_FALSE(finder.FindNearestTriangleWithin(point, distance, within.barycentricCoordinate,
                                                          boundedDistance, within.faceIndex));
            // A search that finds nothing leaves the distance of the earlier successful one as it
            // was.
            EXPECT_EQ(boundedDistance, distance);
        }
    }
}

TEST(NearestTriangleFinder, PassesOverDegenerateTrianglesAndEmptyMeshes) {
    const LogCapture log;
    const TestMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 1}, {2, 3, 4}});
    Vector3f weights;
    float distance = 0;
    int triangle = -1;
    EXPECT_FALSE(NearestTriangleFinder(TestMesh()).FindNearestTriangle({}, weights, distance, triangle));
    // Triangle 0 repeats a vertex and touches the query point, so counting it would give 0. The
    // other lies in the plane z = 5 with a corner straight above the origin, hence 5 * 5 = 25.
    EXPECT_TRUE(NearestTriangleFinder(mesh).FindNearestTriangle({}, weights, distance, triangle));
    EXPECT_EQ(distance, 25);
    EXPECT_THAT(log.Warnings(), ElementsAre("Strand grounder detected a degenerate triangle (0), skipping it"));

    // The result holds the centre in x, y and z and the radius in w. Here the centre is the mean
    // of the corners, and the squared radius is 4/9 + 1/9 + 1/9 = 2/3.
    EXPECT_THAT(NearestTriangleFinder::GetMinimumBoundingSphere({1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                IsNear(Geometry::Vector4f(1 / 3.0, 1 / 3.0, 1 / 3.0, std::sqrt(2 / 3.0))));
    // With a right angle at the first corner, the longest side is the diameter: its length is 10,
    // so the radius is 5 and the centre is its midpoint (3, 4, 0).
    EXPECT_THAT(NearestTriangleFinder::GetMinimumBoundingSphere({0, 0, 0}, {6, 0, 0}, {0, 8, 0}),
                IsNear(Geometry::Vector4f(3, 4, 0, 5)));
}

// A triangle and its copy at another size have the same sphere, scaled: whether the angle at C is near enough a right
// one to take AB as the diameter does not hang on the size, for an angle just under a right one nor for one of 85 or 88
// degrees.
TEST(NearestTriangleFinder, BoundsATriangleAtAnySizeByTheSameSphereScaled) {
    for (const float degrees : {85.0f, 88.0f, 89.9995f, 90.0f}) {
        const float angle = degrees * Geometry::Pi / 180;
        // The sides leaving c are 0.9 and 0.8 long and enclose exactly the angle under test. The
        // offset of c from the origin makes the centre scale along with the radius.
        const Vector3f c(0.3f, 0.7f, 0.1f), a = c + Vector3f(0.9f, 0, 0),
                                            b = c + Vector3f(std::cos(angle), std::sin(angle), 0) * 0.8f;
        const Geometry::Vector4f own = NearestTriangleFinder::GetMinimumBoundingSphere(a, b, c);
        for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
            const Geometry::Vector4f scaled =
                NearestTriangleFinder::GetMinimumBoundingSphere(a * scale, b * scale, c * scale) / scale;
            EXPECT_LE(Distance(Vector3f(scaled.x(), scaled.y(), scaled.z()), Vector3f(own.x(), own.y(), own.z())),
                      1e-5f)
                << degrees << " degrees at scale " << scale;
            EXPECT_NEAR(scaled.w(), own.w(), 1e-5f) << degrees << " degrees at scale " << scale;
        }
    }
}

// A triangle so small or so large that the products of its squared lengths leave a float's range has the sphere of its
// copy at a unit's size, scaled: a centre of NaN would also spoil the search tree for every other triangle.
TEST(NearestTriangleFinder, BoundsATriangleBeyondAFloatsRangeOfSquaresByTheSameSphereScaled) {
    const Vector3f a(1, 0, 0), b(0, 1, 0), c(0, 0, 1);
    const Geometry::Vector4f own = NearestTriangleFinder::GetMinimumBoundingSphere(a, b, c);
    // At 1e-12 a squared side is 2e-24 and the product of two is 4e-48, which a float rounds to
    // zero. At 1e12 the same product is 4e48, above the largest float.
    for (const float scale : {1e-18f, 1e-12f, 1e-9f, 1e9f, 1e12f, 1e18f}) {
        const Geometry::Vector4f scaled =
            NearestTriangleFinder::GetMinimumBoundingSphere(a * scale, b * scale, c * scale) / scale;
        EXPECT_THAT(scaled, IsNear(own, 1e-5f)) << "at scale " << scale;
    }
}

TEST(NearestTriangleFinder, ReportsADegenerateTriangleOnceEvenWhenItGoesThroughAllTriangles) {
    // The degenerate triangle is huge and centred on the point, so the search meets it first and cannot settle.
    TestMesh mesh = TestMesh::Sphere(1, 40, 20);
    const int first = mesh.GetVertexCount();
    const Vector3f ends[] = {{-100, 0, 0}, {100, 0, 0}};
    mesh.SetVertexCount(first + 2);
    mesh.SetVertices(first, 2, ends);
    mesh.AddPolygon({first, first + 1, first + 1});

    const LogCapture log;
    Vector3f weights;
    float distance = 0;
    int triangle = -1;
    EXPECT_TRUE(NearestTriangleFinder(mesh).FindNearestTriangle({}, weights, distance, triangle));
    // The degenerate triangle runs through the origin and would give 0 if it counted. The flat
    // faces of the sphere lie slightly inside radius 1, hence the tolerance.
    EXPECT_NEAR(distance, 1, 0.05);
    EXPECT_EQ(log.Warnings().size(), 1u);
}

TEST(RootPositionRemapper, MatchesListedStrandsByPositionOrByTextureCoordinate) {
    TestHair before = TestHair::Uniform(4, 2), after = before;
    before.AddTextureChannel(IHair::PerStrand, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    after.AddTextureChannel(IHair::PerStrand, {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    const std::vector<int> strands{3, 1};
    std::vector<int> matches(2);
    // The index first counts places in the list of strands, not strands of the hair, so the
    // sources for strands 3 and 1 go to places 0 and 1.
    const auto record = [&](const void*, IHair&, int first, int, Span<const int> sources, const std::vector<int>*) {
        std::ranges::copy(sources, matches.begin() + first);
    };

    RootPositionRemapper remapper;
    // Nothing has been captured yet, so there is nothing to match against and the call reports
    // failure.
    EXPECT_FALSE(remapper.ApplyPositions(nullptr, after, record, 0, &strands));
    remapper.CaptureHairPositions(before, false, 0);
    EXPECT_TRUE(remapper.ApplyPositions(nullptr, after, record, 0, &strands));
    // Channel 0 was captured, so texture coordinates decide: strand 3 of the second hair has 0,
    // which is strand 0 of the first, and strand 1 has 2, which is strand 2.
    EXPECT_THAT(matches, ElementsAre(0, 2));
    remapper.CaptureHairPositions(before, true, -1);
    EXPECT_TRUE(remapper.ApplyPositions(nullptr, after, record, -1, &strands));
    // Matching by position pairs each listed strand with itself, because the second hair began as
    // a copy of the first.
    EXPECT_THAT(matches, ElementsAre(3, 1));
}

TEST(SpatialPointInterpolator, BlendsOverASurfaceAndFallsBackToTheNearestPoint) {
    const auto closest = [](std::vector<Vector3f> points, const Vector3f& query, GuideDependency& dependency) {
        SpatialPointInterpolator interpolator(SpatialPointInterpolator::Method::Barycentric);
        const std::vector<Vector3f> normals(points.size(), {0, 0, 1});
        // The flags pair up with the points, so both sets below need four. The last point is
        // marked empty and must not serve as a guide.
        std::vector<bool> isEmpty{false, false, false, true};
        EXPECT_TRUE(interpolator.Validate(points, normals, isEmpty) && interpolator.IsValid());
        return interpolator.GetClosest(query, dependency);
    };
    const std::vector<Vector3f> patch{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.5, 1.5, 0}};
    GuideDependency found;
    ASSERT_TRUE(closest(patch, {0.2, 0.3, 1}, found));
    Vector3f blend;
    // For (0.2, 0.3) the weights are 0.5, 0.2 and 0.3, whose blend is the query dropped onto the
    // plane. An unused slot holds -1, on which at() would throw, so the three slots must all be
    // filled.
    for (int slot = 0; slot < 3; ++slot) blend += patch.at(found.guideIndices[slot]) * found.guideWeights[slot];
    EXPECT_THAT(blend, IsNear(Vector3f(0.2, 0.3, 0)));
    EXPECT_FALSE(closest(patch, {1.4, 1.4, 0}, found));

    // Points on one line span no triangle, so the nearest point, 1, is taken alone and the other
    // two slots are set to -1.
    EXPECT_TRUE(closest({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {1.2, 1, 0}, found));
    EXPECT_THAT(found.guideIndices, ElementsAre(1, -1, -1));
}

/// Three strands whose points have been moved well away from their roots.
TestHair MakeDisplacedHair(const TestMesh& mesh) {
    TestHair hair = TestHair::OnMesh(mesh, 3);
    // The surface dependencies stay as they were, so they no longer agree with where the points
    // are.
    for (Vector3f& vertex : hair.WriteVertices()) vertex += Vector3f(0.6, 0.3, 0.2);
    return hair;
}

TEST(InternalHairGrounder, MovesRootsUnderTheChosenStrandsWithoutMovingTheirPoints) {
    const TestMesh mesh = TestMesh::Sphere();
    TestHair hair = MakeDisplacedHair(mesh);
    const StrandPoints before = GetAllStrands(hair);
    const auto rootsBefore = ToVector(hair.ReadSurfaceDependencies());
    // A list of flags that is not empty needs one for each strand; one flag for three strands
    // throws.
    EXPECT_THROW(InternalHairGrounder::UpdateSurfaceDependencies(hair, &mesh, {0, true, false, {true}}),
                 std::logic_error);

    // Only strand 2 gets a new root: strand 0 comes before the starting strand 1, and strand 1 is
    // flagged, which leaves it out.
    InternalHairGrounder::UpdateSurfaceDependencies(hair, &mesh, {1, true, false, {false, true, false}});
    const StrandPoints after = GetAllStrands(hair);
    for (int strand = 0; strand < 3; ++strand) {
        EXPECT_EQ(hair.ReadSurfaceDependencies()[strand] == rootsBefore[strand], strand < 2);
        EXPECT_THAT(after[strand].back(), IsNear(before[strand].back()));
    }
    EXPECT_THAT(after[1][0], IsNear(before[1][0]));
    // The closest point on a unit sphere is the direction of the old root point, normalised. The
    // mesh is made of flat faces, so the match is loose.
    EXPECT_THAT(after[2][0], IsNear(before[2][0].normalized(), 0.1));
}

TEST(InternalHairGrounder, RotationsUndoTheTurnOfTheFrames) {
    const TestMesh mesh = TestMesh::Plane(4, 4);
    TestHair hair = MakeDisplacedHair(mesh);
    for (Xform3f& frame : hair.WriteStrandToObjectTransforms())
        frame = TestHair::GetTransformWithZRotation(frame, 0.7f);
    // The frame and the tip are read after the turn by 0.7, so the update is compared with the
    // turned state, not with the hair as it was first made.
    const Xform3f before = hair.ReadStrandToObjectTransforms()[1];
    const Vector3f tip = GetAllStrands(hair)[1].back();

    InternalHairGrounder::UpdateSurfaceDependencies(hair, &mesh, {0, false, true, {}});
    EXPECT_THAT(hair.ReadStrandToObjectTransforms()[1].column(1), IsNear(before.column(1)));
    EXPECT_THAT(GetAllStrands(hair)[1].back(), IsNear(tip));
}

}  // namespace
}  // namespace Quorvel::Plumara
