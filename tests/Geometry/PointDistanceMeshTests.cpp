/*
 * Compares a tree-based nearest-point search with answers found by trying the faces one after
 * another. The search may stop early within a tolerance, so much of the code pins down how far an
 * answer may be from the best one, which face wins when two are close, and how that depends on the
 * size of the mesh. The remaining tests cover transforms, thread counts and unusable input.
 * Queries and soups come from seeded random points, so a run can be repeated.
 */
#include "Geometry/Native/PointDistanceMesh.h"
#include "Geometry/Native/TriangleDistance.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/RandomPoints.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Geometry {
namespace {

using namespace Testing;

// The defaulted comparison is exact in each member, so tests that use it demand identical results,
// not close ones.
struct Answer {
    float distance;
    Vector3f point;
    int face;

    bool operator==(const Answer&) const = default;
};

Answer Ask(const PointDistanceMesh& mesh, const Vector3f& point) {
    // Starting from zero gives the output arguments a defined value even if the search finds
    // nothing to write.
    Answer answer{};
    answer.distance = mesh.GetDistance(point, answer.point, answer.face);
    return answer;
}

/// Small polygons of three to five corners, scattered through a cube.
TestMesh MakeSoup(int polygonCount) {
    // Each polygon reserves five vertex slots and uses three, four or five of them. Polygon 7 owns
    // slots 35 to 39 and uses 35 to 38; the spare vertices belong to no face.
    constexpr int Stride = 5;
    std::vector<Vector3f> vertices = RandomPoints(polygonCount * Stride, 1, 3);
    const std::vector<Vector3f> centers = RandomPoints(polygonCount, 5, 4);
    std::vector<std::vector<int>> polygons(polygonCount);
    for (int i = 0; i < polygonCount; ++i) {
        for (int k = 0; k < 3 + i % 3; ++k) {
            // Corners start out around the origin and are moved to their polygon's centre, which
            // keeps the polygons small compared with the cube they fill.
            vertices[i * Stride + k] += centers[i];
            polygons[i].push_back(i * Stride + k);
        }
    }
    return {vertices, polygons};
}

TEST(PointDistanceMesh, AgreesWithBruteForceWithinItsTolerance) {
    const std::vector<Vector3f> queries = RandomPoints(200, 7);
    for (const TestMesh& mesh : {MakeSoup(1), MakeSoup(3), MakeSoup(301), TestMesh::Sphere(5, 32, 16)}) {
        std::vector<MeshSurfacePosition> positions;
        // This is the reference answer, computed by the test mesh without the tree.
        mesh.GetSurfaceDependenciesFromPositions(queries, positions, nullptr);
        const std::vector<Vector3f> closest = mesh.GetVertices(positions, false);
        for (const bool useTriangles : {true, false}) {
            const PointDistanceMesh tree(mesh, Xform3f::Identity(), useTriangles);
            // The reported face counts triangles in one mode and polygons in the other, so the
            // mesh used to look it up has to be split in the same way.
            const PolygonMesh faces = (useTriangles ? mesh.Triangulated() : mesh).ToPolygonMesh();
            for (std::size_t i = 0; i < queries.size(); ++i) {
                const Answer answer = Ask(tree, queries[i]);
                const float exact = Distance(queries[i], closest[i]);
                ASSERT_GE(answer.distance, exact - 1e-5f);
                // The tolerance is the larger of 0.001 and 1 %. They meet at a distance of 0.1:
                // below it the fixed length decides, above it the percentage. The last term allows
                // for rounding.
                ASSERT_LE(answer.distance, std::max(exact + 0.001f, exact * 1.01f) + 1e-5f);
                ASSERT_NEAR(answer.distance, Distance(queries[i], answer.point), 1e-4);
                // The box around the reported face is a cheap check that point and face belong
                // together; it is widened because the box of a flat face can have no thickness.
                Box3f faceBounds;
                for (const int vertex : faces.GetFaceVertexIndices(answer.face)) faceBounds += faces.GetVertex(vertex);
                faceBounds.enlarge(1e-4f);
                ASSERT_TRUE(faceBounds.contains(answer.point));
            }
        }
    }
}

TEST(PointDistanceMesh, KeepsTheFirstFaceMetAgainstOneThatIsBarelyNearer) {
    const auto findWithSecondAt = [](float z) {
        const Vector3f vertices[] = {{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}, {-1, -1, z}, {9, -1, z}, {-1, 9, z}};
        return Ask(PointDistanceMesh(vertices, {{0, 1, 2}, {3, 4, 5}}, Xform3f::Identity()), {}).face;
    };
    // From the origin the first face is 1 away. A second one at 0.995 improves on it by less than
    // 1 % and is ignored; at 0.98 the gain is large enough to replace it.
    EXPECT_EQ(findWithSecondAt(-0.995f), 0);
    EXPECT_EQ(findWithSecondAt(-0.98f), 1);
}

// Near the surface the fixed tolerance is a length, which chooses other faces on a mesh of another size.
TEST(PointDistanceMesh, WithARelativeToleranceFindsTheSameFacesAtHalfTheScale) {
    const TestMesh whole = TestMesh::Sphere(8, 32, 16), half = TestMesh::Sphere(4, 32, 16);
    std::vector<Vector3f> queries;
    // Just inside the radius of 8 the distances are about 0.1 or less, where the fixed length
    // outweighs the percentage.
    for (const Vector3f& direction : RandomPoints(400, 1, 11)) queries.push_back(direction.normalized() * 7.9f);
    const auto answers = [&](const TestMesh& mesh, float scale, PointDistanceMesh::Tolerance tolerance) {
        const PointDistanceMesh tree(mesh, Xform3f::Identity(), true, tolerance);
        std::vector<Answer> found;
        for (const Vector3f& query : queries) found.push_back(Ask(tree, query * scale));
        return found;
    };
    const std::vector<Answer> wholeAnswers = answers(whole, 1, PointDistanceMesh::Tolerance::Relative);
    const std::vector<Answer> halfAnswers = answers(half, 0.5f, PointDistanceMesh::Tolerance::Relative);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        ASSERT_EQ(halfAnswers[i].face, wholeAnswers[i].face) << i;
        // Halving is exact in binary floating point, so the points can be compared without a
        // tolerance. Another factor would bring in rounding.
        ASSERT_EQ(halfAnswers[i].point, wholeAnswers[i].point * 0.5f) << i;
    }
    // This guards the test itself: if the fixed tolerance chose the same faces at both sizes, the
    // agreement above would prove nothing.
    int changed = 0;
    const std::vector<Answer> fixedWhole = answers(whole, 1, PointDistanceMesh::Tolerance::Fixed);
    const std::vector<Answer> fixedHalf = answers(half, 0.5f, PointDistanceMesh::Tolerance::Fixed);
    for (std::size_t i = 0; i < queries.size(); ++i) changed += fixedHalf[i].face != fixedWhole[i].face;
    EXPECT_GT(changed, 0) << "the queries do not lie where the fixed tolerance decides";
}

// Without a tolerance the answer is the nearest of all the triangles, as trying each finds it, and so the same point on
// a mesh of any size; within 1 % it need not be.
TEST(PointDistanceMesh, WithoutAToleranceFindsTheNearestPointAtAnyScale) {
    const TestMesh mesh = TestMesh::Sphere(8, 16, 8);
    std::vector<Vector3i> triangles(mesh.GetTriangleCount());
    mesh.GetTriangleVerticesIndices(0, static_cast<int>(triangles.size()), triangles.data());
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.GetVertices(0, static_cast<int>(vertices.size()), vertices.data());
    // Tries each triangle in turn. Squared distances have the same order as distances, so one
    // square root at the end is enough.
    const auto findNearest = [&](const Vector3f& query, float scale) {
        float least = std::numeric_limits<float>::infinity();
        for (const Vector3i& corners : triangles) {
            least = std::min(
                least, GetDistanceToTriangleSquared(query, vertices[corners[0]] * scale, vertices[corners[1]] * scale,
                                                    vertices[corners[2]] * scale));
        }
        return std::sqrt(least);
    };
    int fartherWithin1Percent = 0;
    // The second scale is not a power of two, so rounding takes part and the comparison needs a
    // tolerance that grows with the scale.
    for (const float scale : {1.0f, 7.3f}) {
        Xform3f transform = Xform3f::Identity() * scale;
        const PointDistanceMesh exact(mesh, transform, true, PointDistanceMesh::Tolerance::Exact);
        const PointDistanceMesh relative(mesh, transform, true, PointDistanceMesh::Tolerance::Relative);
        for (const Vector3f& direction : RandomPoints(200, 1, 11)) {
            const Vector3f query = direction.normalized() * 7.9f * scale;
            const float nearest = findNearest(query, scale);
            // Distances are measured in the mesh's own space.
            EXPECT_NEAR(Ask(exact, query).distance * scale, nearest, 1e-5f * scale) << query;
            // Counts the relative answers that are farther than rounding explains. At least one
            // must be, or the exact mode would not have been told apart from it.
            fartherWithin1Percent += Ask(relative, query).distance * scale > nearest + 1e-4f * scale;
        }
    }
    EXPECT_GT(fartherWithin1Percent, 0) << "the queries do not lie where the tolerance decides";
}

TEST(PointDistanceMesh, MeasuresInMeshSpaceAndAnswersInTheCallers) {
    Xform3f transform = Xform3f::Identity() * 2;
    transform.setTranslation({10, 0, 0});
    // The inverse transform takes the query to (0.5, -0.5, 3), which is 3 above the plane in mesh
    // units. The closest point goes back through the transform to (11, -1, 0), so the distance and
    // the point are in different spaces.
    const Answer answer = Ask(PointDistanceMesh(TestMesh::Plane(2, 2), transform, true), {11, -1, 6});
    EXPECT_EQ(answer, (Answer{3, {11, -1, 0}, 0}));
}

TEST(PointDistanceMesh, AnswersAlikeOnAnyNumberOfThreads) {
    const TestMesh mesh = TestMesh::Sphere(5, 128, 64);
    const auto askAll = [&] {
        // The tree is built inside the function so that the thread limit covers construction as
        // well as the queries.
        const PointDistanceMesh tree(mesh, Xform3f::Identity(), true);
        std::vector<Answer> answers;
        for (const Vector3f& query : RandomPoints(200, 7)) answers.push_back(Ask(tree, query));
        return answers;
    };
    EXPECT_EQ(WithThreads(1, askAll), WithThreads(8, askAll));
}

TEST(PointDistanceMesh, SurvivesBadInput) {
    const AssertionCounter assertions;
    const Xform3f identity = Xform3f::Identity();
    EXPECT_THROW(PointDistanceMesh(TestMesh(), identity, false), std::logic_error);
    EXPECT_EQ(assertions.LastExpression(), "faceCount > 0u");
    const Vector3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Vector3f::Filled(NAN)};
    // Index 4 is one past the last of the four vertices.
    EXPECT_THROW(PointDistanceMesh(vertices, {{0, 1, 4}}, identity), std::out_of_range);

    // The first three faces have no area or use the NaN vertex, and the search passes over them.
    // They keep their numbers, so the usable face is still 3.
    const PointDistanceMesh tree(vertices, {{3, 3, 3}, {0, 0, 1}, {3, 0, 1}, {0, 1, 2}}, identity);
    EXPECT_EQ(Ask(tree, {0, 0, 2}), (Answer{2, {}, 3}));
    // A NaN query compares as nearer to nothing, and the infinite distance is what tells the
    // caller that no face was found.
    EXPECT_EQ(Ask(tree, {0, NAN, 0}), (Answer{INFINITY, {}, 0}));

    const SphereTree::Mesh mesh{RandomPoints(3), {{0, 1, 2}}};
    const auto data = SphereTree::IDistanceData<SphereTree::Mesh>::CreateDistanceData(mesh);
    Vector3f point;
    std::size_t face;
    // The negative second value is refused by an exception, so point and face, which were never
    // initialised, are not read.
    EXPECT_THROW(data->GetMeshDistance({}, {0.1f, -1}, point, face), std::logic_error);
}

}  // namespace
}  // namespace Quorvel::Geometry
