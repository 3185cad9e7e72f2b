#include <atomic>
#include <numeric>
#include <optional>
#include <random>

#include "NativeTools/ParallelFor.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelEmbree.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelPQP.h"
#include "Ruvo/solver/Mesh/PolygonMeshCollisionModelQuorvel.h"
#include "Ruvo/solver/Mesh/WeldedVertices.h"
#include "SolverTestTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/LogCapture.h"

namespace Quorvel::Ruvo {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

const std::vector<Vector3r> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<unsigned> SquareIndices = {0, 1, 2, 0, 2, 3};

template <class Model>
std::shared_ptr<PolygonMesh> MeshOver() {
    return std::make_shared<PolygonMesh>(
        []() -> std::unique_ptr<PolygonMeshCollisionModel> { return std::make_unique<Model>(); });
}

struct Probe {
    Vector3r position, point, normal;
    Real distance;
    bool isColliding;
};

void ExpectResult(const CollisionTestResult& result, const Probe& probe) {
    SCOPED_TRACE(testing::PrintToString(probe.position));
    EXPECT_THAT(result.point, IsNear(probe.point));
    EXPECT_THAT(result.normal, IsNear(probe.normal));
    EXPECT_NEAR(result.distance, probe.distance, 1e-5);
    EXPECT_EQ(result.isColliding, probe.isColliding);
}

TEST(SolverMesh, AClosedMeshHasAnInside) {
    const auto cube = MakeSolverMesh(CubeVertices, CubeIndices);
    for (const Probe& probe : {Probe{{0.1, 0.2, 0.3}, {0.1, 0.2, 1}, {0, 0, 1}, -0.7f, true},
                               Probe{{0.1, -1.2, 0.3}, {0.1, -1, 0.3}, {0, -1, 0}, 0.2f, true},
                               Probe{{-1.3, 0.2, 0.3}, {-1, 0.2, 0.3}, {-1, 0, 0}, 0.3f, false},
                               Probe{{1.3, 0.37, 1.4}, {1, 0.37, 1}, {0.5, 0, 0.5}, 0.5f, false}}) {
        ExpectResult(cube->CollisionTest(probe.position, {}, 0.25), probe);
    }
}

struct Triangles {
    std::vector<Vector3r> vertices;
    std::vector<unsigned> indices;
};

/// The cube with points of its own for each side, as an exporter writes a seam of texture coordinates at every edge.
Triangles SeamedCube(const std::vector<Vector3r>& cube = CubeVertices) {
    Triangles seamed;
    for (std::size_t side = 0; side < CubeIndices.size(); side += 6) {
        std::vector<unsigned> corners;
        for (std::size_t i = side; i < side + 6; ++i)
            if (std::ranges::find(corners, CubeIndices[i]) == corners.end()) corners.push_back(CubeIndices[i]);
        const auto first = static_cast<unsigned>(seamed.vertices.size());
        for (const unsigned corner : corners) seamed.vertices.push_back(cube[corner]);
        for (std::size_t i = side; i < side + 6; ++i)
            seamed.indices.push_back(
                first + static_cast<unsigned>(std::ranges::find(corners, CubeIndices[i]) - corners.begin()));
    }
    return seamed;
}

const std::vector<Vector3r> CubeProbes = {
    {0.1, 0.2, 0.3}, {0.9, 0.95, 0.3}, {1.2, 1.1, 0.3}, {1.3, 0.37, 1.4}, {-0.3, -1.2, -1.1}};

void ExpectSameResults(const PolygonMesh& mesh, const PolygonMesh& reference) {
    for (const Vector3r& position : CubeProbes) {
        const CollisionTestResult expected = reference.CollisionTest(position, 0.25);
        ExpectResult(mesh.CollisionTest(position, 0.25),
                     {position, expected.point, expected.normal, expected.distance, expected.isColliding});
    }
}

// Its copies of a point share their edges, so the seamed cube is closed: a point deep inside collides, and a point
// beyond an edge takes both sides' normal, as on the cube whose sides share their points.
TEST(SolverMesh, ACubeWithPointsOfItsOwnForEachFaceHasAnInside) {
    const Triangles seamed = SeamedCube();
    const auto whole = MakeSolverMesh(CubeVertices, CubeIndices);
    const auto mesh = MakeSolverMesh(seamed.vertices, seamed.indices);
    EXPECT_TRUE(mesh->GetTopology().isClosed());
    EXPECT_EQ(mesh->GetTopology().GetEdges().size(), whole->GetTopology().GetEdges().size());
    EXPECT_THAT(whole->GetTopology().GetWeldedVertices(), IsEmpty());
    ExpectSameResults(*mesh, *whole);
    ExpectResult(mesh->CollisionTest({1.2, 1.1, 0.3}, 0.25), {{}, {1, 1, 0.3}, {0.5, 0.5, 0}, 0.2236068f, true});

    // Copies of a point that no face uses, or that are not finite, are not joined to anything.
    std::vector<Vector3r> spare = seamed.vertices;
    spare.insert(spare.end(), {{1, 1, 1}, {NAN, 0, 0}, {NAN, 0, 0}});
    const auto spared = MakeSolverMesh(spare, seamed.indices);
    EXPECT_EQ(spared->GetTopology().GetWeldedVertices().size(), spare.size());
    EXPECT_EQ(spared->GetTopology().GetWeldedVertices()[24], 24u);
    ExpectSameResults(*spared, *whole);
}

// Copies join as the points stand when the mesh moves: a side pulled off the cube leaves it open, and put back closes
// it.
TEST(SolverMesh, ACubeWhoseSidesPartAndMeetIsOpenOnlyWhileTheyArePartedAndKeepsItsFaces) {
    std::vector<Vector3r> pulled = CubeVertices;
    for (Vector3r& point : pulled) point.z() = point.z() > 0 ? 1.5f : point.z();
    const Triangles parted = SeamedCube(pulled), seamed = SeamedCube();
    std::vector<Vector3r> moved = seamed.vertices;
    for (std::size_t vertex = 16; vertex < 20; ++vertex) moved[vertex] = parted.vertices[vertex];

    const auto whole = MakeSolverMesh(CubeVertices, CubeIndices);
    const auto mesh = MakeSolverMesh(moved, seamed.indices);
    EXPECT_FALSE(mesh->GetTopology().isClosed());
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        mesh->SetVertices(seamed.vertices.data(), int(seamed.vertices.size()));
        EXPECT_TRUE(mesh->GetTopology().isClosed());
        EXPECT_EQ(mesh->GetTopology().GetIndices(), seamed.indices);
        ExpectSameResults(*mesh, *whole);

        mesh->SetVertices(moved.data(), int(moved.size()));
        EXPECT_FALSE(mesh->GetTopology().isClosed());
        EXPECT_FALSE(mesh->CollisionTest({0.1, 0.2, 0.3}, 0.25).isColliding);
    }
}

/// A lumpy body of revolution on Y, in triangles that face out: with `isSeamed`, as an exporter of texture coordinates
/// writes it, the first point of every ring again at its end and each pole once for each face around it, so that the
/// faces at a pole each have two corners at it and no area; else with every point once.
Triangles BodyOfRevolution(bool isSeamed) {
    constexpr int Rings = 8, Segments = 10;
    const int perRing = isSeamed ? Segments + 1 : Segments;
    const auto at = [&](int ring, int segment) -> unsigned {
        if (!isSeamed && ring == 0) return 0;
        if (!isSeamed && ring == Rings) return 1 + (Rings - 1) * Segments;
        return (isSeamed ? 0 : 1 - Segments) + ring * perRing + (isSeamed ? segment : segment % Segments);
    };
    Triangles body;
    for (int ring = 0; ring <= Rings; ++ring) {
        const Real theta = Real(M_PI) * Real(ring) / Rings;
        const int count = !isSeamed && (ring == 0 || ring == Rings) ? 1 : perRing;
        for (int segment = 0; segment < count; ++segment) {
            const Real phi = 2 * Real(M_PI) * Real(segment % Segments) / Segments;
            const Real radius = ring == 0 || ring == Rings ? 0 : 3 * std::sin(theta) * (1 + 0.15f * std::cos(2 * phi));
            body.vertices.push_back(
                {1.5f + radius * std::cos(phi), 8 - 16 * Real(ring) / Rings, -0.5f + radius * std::sin(phi)});
        }
    }
    for (int ring = 0; ring < Rings; ++ring)
        for (int segment = 0; segment < Segments; ++segment) {
            const unsigned a = at(ring, segment), b = at(ring, segment + 1), c = at(ring + 1, segment + 1),
                           d = at(ring + 1, segment);
            if (isSeamed || ring != 0) body.indices.insert(body.indices.end(), {a, b, c});
            if (isSeamed || ring + 1 != Rings) body.indices.insert(body.indices.end(), {a, c, d});
        }
    return body;
}

// A face at a pole written once per face has two copies of the pole for corners: it neither opens the body nor takes
// the place of the faces that meet along its sides, so the seamed body has an inside and its faces repair and check
// their winding as the body written with each point once.
TEST(SolverMesh, ABodyWithASeamAndPolesWrittenOncePerFaceHasAnInside) {
    const Triangles seamed = BodyOfRevolution(true), whole = BodyOfRevolution(false);
    const auto reference = MakeSolverMesh(whole.vertices, whole.indices);
    ASSERT_TRUE(reference->GetTopology().isClosed());
    ASSERT_TRUE(reference->GetTopology().AreNormalsOneSided());
    std::vector<unsigned> flipped = seamed.indices;
    // Faces away from the poles, none beside another.
    for (std::size_t corner = 60; corner + 60 < flipped.size(); corner += 12)
        std::swap(flipped[corner], flipped[corner + 1]);
    for (const bool isFlipped : {false, true}) {
        SCOPED_TRACE(isFlipped ? "flipped" : "as written");
        const std::vector<unsigned>& indices = isFlipped ? flipped : seamed.indices;
        const LogCapture log;
        const auto mesh = std::make_shared<PolygonMesh>();
        mesh->SetVertices(seamed.vertices.data(), int(seamed.vertices.size()));
        mesh->SetTriangles(int(indices.size() / 3), indices.data(), true);
        EXPECT_TRUE(mesh->GetTopology().isClosed());
        EXPECT_TRUE(mesh->GetTopology().AreNormalsOneSided());
        EXPECT_EQ(mesh->GetTopology().GetIndices(), seamed.indices);
        for (const Vector3r& position : {Vector3r(1.5, 0, -0.5), Vector3r(1.5, 7.6, -0.4), Vector3r(1.6, -7.5, -0.5),
                                         Vector3r(4.3, 0.4, -0.5), Vector3r(4.9, -1.3, -0.5), Vector3r(3.9, 2, -0.5)}) {
            const CollisionTestResult expected = reference->CollisionTest(position, 0.25);
            ExpectResult(mesh->CollisionTest(position, 0.25),
                         {position, expected.point, expected.normal, expected.distance, expected.isColliding});
        }
        // Off a pole, the nearest point is the pole, which the faces about it share however it is written; the normal
        // there is taken from two of them, whichever are found first, and need not be the same.
        for (const Vector3r& position : {Vector3r(1.5, 8.3, -0.5), Vector3r(1.4, -8.2, -0.6)}) {
            SCOPED_TRACE(testing::PrintToString(position));
            const CollisionTestResult result = mesh->CollisionTest(position, 0.25);
            EXPECT_NEAR(result.distance, std::abs(reference->CollisionTest(position, 0.25).distance), 1e-5);
            EXPECT_GT(result.distance, 0.2f);
        }
    }
}

// As the body deforms, its seam and a pole open and close again: the edges follow, each time as on the body built
// as it now stands, and the faces stay as written.
TEST(SolverMesh, ABodyWhoseSeamAndPoleOpenAndCloseHasTheEdgesOfItsShapeEachTime) {
    const Triangles seamed = BodyOfRevolution(true);
    std::vector<Vector3r> opened = seamed.vertices;
    for (std::size_t vertex = 10; vertex < opened.size(); vertex += 11) opened[vertex].z() += 0.01f;
    for (std::size_t vertex = 0; vertex < 11; vertex += 2) opened[vertex].y() += 0.01f;
    const auto edgesOf = [](const PolygonMesh& mesh) {
        std::vector<std::array<unsigned, 4>> edges;
        for (const IndexedFaceMesh::Edge& edge : mesh.GetTopology().GetEdges())
            edges.push_back({edge.faces[0], edge.faces[1], edge.vertices[0], edge.vertices[1]});
        return edges;
    };
    const auto mesh = MakeSolverMesh(seamed.vertices, seamed.indices);
    for (int update = 0; update < 2; ++update) {
        for (const std::vector<Vector3r>* shape :
             std::array<const std::vector<Vector3r>*, 2>{&opened, &seamed.vertices}) {
            SCOPED_TRACE(testing::Message() << update << (shape == &opened ? " opened" : " closed"));
            mesh->SetVertices(shape->data(), int(shape->size()));
            const auto built = MakeSolverMesh(*shape, seamed.indices);
            EXPECT_EQ(mesh->GetTopology().isClosed(), shape != &opened);
            EXPECT_EQ(edgesOf(*mesh), edgesOf(*built));
            EXPECT_EQ(mesh->GetTopology().GetIndices(), seamed.indices);
            for (const Vector3r& position :
                 {Vector3r(1.5, 0, -0.5), Vector3r(1.5, 7.6, -0.4), Vector3r(4.3, 0.4, -0.5)})
                EXPECT_EQ(mesh->CollisionTest(position, 0.25).distance, built->CollisionTest(position, 0.25).distance);
        }
    }
}

// The table finds what comparing every pair of points finds, on any number of threads: copies among a few places,
// with -0 for 0, points that no face uses and points that are not finite.
TEST(SolverMesh, WeldsTheSameCopiesAsComparingEveryPair) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 40), corner(0, 1999);
    const std::array<Real, 4> coordinates = {0.0f, -0.0f, 0.5f, NAN};
    std::vector<Vector3r> vertices(2000);
    for (Vector3r& vertex : vertices) {
        const int at = place(random);
        vertex = {coordinates[at % 4], Real(at / 4 % 3), at == 40 ? INFINITY : Real(at / 12)};
    }
    std::vector<unsigned> indices(2400);
    for (unsigned& index : indices) index = corner(random);

    std::vector<unsigned> expected(vertices.size());
    std::vector<bool> isUsed(vertices.size());
    for (const unsigned index : indices) isUsed[index] = true;
    for (unsigned vertex = 0; vertex < vertices.size(); ++vertex) {
        expected[vertex] = vertex;
        if (!isUsed[vertex] || !vertices[vertex].IsFinite()) continue;
        for (unsigned other = 0; other < vertex; ++other) {
            if (isUsed[other] && vertices[other] == vertices[vertex]) {
                expected[vertex] = other;
                break;
            }
        }
    }
    std::vector<unsigned> alone(vertices.size());
    std::iota(alone.begin(), alone.end(), 0u);
    ASSERT_NE(expected, alone);
    EXPECT_THAT(GetWeldedVertices(vertices, {}), IsEmpty());
    EXPECT_EQ(GetWeldedVertices(vertices, indices), expected);
    ParallelForEnabled = false;
    EXPECT_EQ(GetWeldedVertices(vertices, indices), expected);
    ParallelForEnabled = true;
    EXPECT_THAT(GetWeldedVertices(CubeVertices, CubeIndices), IsEmpty());
}

// The winding is checked across a seam: a side turned inwards disagrees with the sides beside it.
TEST(SolverMesh, WarnsOfASideWoundInwardsAcrossASeamAndRepairsIt) {
    const Triangles seamed = SeamedCube();
    std::vector<unsigned> indices = seamed.indices;
    for (const int face : {2, 3}) std::swap(indices[3 * face], indices[3 * face + 1]);
    LogCapture log;
    const auto mesh = MakeSolverMesh(seamed.vertices, indices);
    EXPECT_TRUE(log.Contains("Mesh is broken", Log::Level::Warning));
    EXPECT_THAT(mesh->GetTopology().GetFacesWithInvertedNormals(), ElementsAre(2, 3));
    mesh->SetTriangles(12, indices.data(), true);
    EXPECT_EQ(mesh->GetTopology().GetIndices(), seamed.indices);
}

TEST(SolverMesh, AnOpenMeshCollidesNearbyOnlyAndItsBordersPointAtTheQuery) {
    const auto square = MakeSolverMesh(Square, SquareIndices);
    for (const Probe& probe : {Probe{{0.6, 0.2, -0.1}, {0.6, 0.2, 0}, {0, 0, 1}, -0.1f, true},
                               Probe{{0.6, 0.2, -2}, {0.6, 0.2, 0}, {0, 0, 1}, -2, false},
                               Probe{{0.37, -0.3, -0.4}, {0.37, 0, 0}, {0, -0.6, -0.8}, 0.5f, false},
                               Probe{{1.3, 0.37, 0.4}, {1, 0.37, 0}, {0.6, 0, 0.8}, 0.5f, false},
                               Probe{{-0.1, 0.37, 0}, {0, 0.37, 0}, {-1, 0, 0}, 0.1f, true},
                               Probe{{0.5, 0, 0}, {0.5, 0, 0}, {0, 0, 1}, 0, true}}) {
        ExpectResult(square->CollisionTest(probe.position, 0.25), probe);
    }
}

TEST(SolverMesh, FindsNothingWithoutTrianglesOrAreaOrAPosition) {
    const LogCapture log;
    const auto bare = MakeSolverMesh(Square, {});
    EXPECT_FALSE(bare->CollisionTest({}, 1).isColliding);
    EXPECT_FALSE(bare->ContinuousCollisionTest({}, {}, 1).isColliding);
    EXPECT_FALSE(bare->CollisionTest({}, {}, 1).isColliding);
    EXPECT_THAT(log.Messages(), ElementsAre("Mesh collision test called before setting mesh faces"));

    ExpectResult(MakeSolverMesh(Square, {0, 1, 1})->CollisionTest({}, 1), {});
    ExpectResult(MakeSolverMesh(Square, SquareIndices)->CollisionTest({NAN, 0, 0}, 1), {});
}

// Corners in a line measure to the nearest of their sides, though the nearest-face search, in float, may take them for
// a face.
TEST(SolverMesh, MeasuresToAFaceWithoutAreaAlongItsSides) {
    const auto line = MakeSolverMesh({{0, 0, 0}, {0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}}, {0, 2, 1});
    Vector3r closest, weights;
    EXPECT_NEAR(line->DistancePointTriangle({0.3f, 0.2f, 0.1f}, 0, closest, weights), 0.02, 1e-7);
    EXPECT_THAT(closest, IsNear(Vector3r(0.2f, 0.2f, 0.2f)));
    EXPECT_THAT(weights, IsNear(Vector3r(0, 1, 0)));
    EXPECT_NEAR(line->DistancePointTriangle({0.05f, 0.05f, 0.05f}, 0, closest, weights), 0, 1e-12);
    EXPECT_THAT(closest, IsNear(Vector3r(0.05f, 0.05f, 0.05f)));
    EXPECT_TRUE(line->CollisionTest({0.3f, 0.2f, 0.1f}, 0.2f).normal.IsFinite());
}

TEST(SolverMesh, FollowsItsVerticesAndKeepsTrianglesWhileTheirCountStays) {
    const auto mesh = MakeSolverMesh(Square, SquareIndices);
    mesh->UpdateFaceNormals();
    mesh->UpdateBoundingBox(0.5);
    mesh->BuildBVH();

    std::vector<Ruvo_Vector3> upright = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    mesh->SetVertices(upright.data(), 4);
    mesh->UpdateVertexVelocities(0.5);
    for (int update = 0; update < 2; ++update) mesh->UpdateBoundingBox(0.5);
    EXPECT_EQ(mesh->GetBoundingBox().pmax(), Vector3r(1.5, 0.5, 1.5));
    EXPECT_EQ(mesh->GetFaceBoundingBox(1, 1).pmin(), Vector3r(-1, -1, -1));
    const CollisionTestResult result = mesh->CollisionTest({0.25, -1, 0.75}, 0);
    ExpectResult(result, {{}, {0.25, 0, 0.75}, {0, -1, 0}, 1, false});
    EXPECT_THAT(result.velocity, IsNear(Vector3r(0, -1.5, 1.5)));

    mesh->SetVertices(Square.data(), 4);
    mesh->UpdateVertexVelocities(0);
    EXPECT_THAT(mesh->GetVertexVelocities(), testing::Each(Vector3r()));

    mesh->SetVertices(CubeVertices.data(), 8);
    mesh->UpdateVertexVelocities(1);
    EXPECT_EQ(mesh->GetFaceCount(), 0);
    EXPECT_EQ(mesh->GetVertexVelocities(), std::vector<Vector3r>(8));
}

TEST(SolverMesh, BadFacesLeaveItUnchanged) {
    const auto mesh = MakeSolverMesh(Square, SquareIndices);
    const LogCapture log;
    for (const int bad : {4, -1}) {
        const int indices[] = {2, 1, 0, 0, 1, bad};
        EXPECT_THAT([&] { mesh->SetTriangles(2, indices, false); },
                    Raises("Face vertex index larger than vertex count."));
    }
    const int quad[] = {0, 1, 2, 3}, corners[] = {4};
    EXPECT_THAT([&] { mesh->SetFaces(corners, 1, quad); }, Raises("Non-triangle mesh faces are not supported yet."));
    EXPECT_EQ(log.Errors().size(), 3u);
    EXPECT_EQ(mesh->GetTopology().GetIndices(), SquareIndices);
    EXPECT_TRUE(mesh->CollisionTest({0.2, 0.6, 0}, 1).isColliding);
}

TEST(SolverMesh, CountsAreClamped) {
    const auto mesh = MakeSolverMesh(Square, SquareIndices);
    Ruvo_Vector3 vertices[4];
    int indices[6] = {};
    EXPECT_EQ(mesh->CopyVertices(nullptr, -1) + mesh->CopyTriangles(nullptr, -1), 0);
    EXPECT_EQ(mesh->CopyVertices(vertices, 9), 4);
    EXPECT_EQ(mesh->CopyTriangles(indices, 1), 3);
    EXPECT_THAT(indices, ElementsAre(0, 1, 2, 0, 0, 0));

    mesh->SetFaces(nullptr, -1, nullptr);
    EXPECT_EQ(mesh->GetFaceCount(), 0);
    mesh->SetVertices(vertices, -1);
    EXPECT_EQ(mesh->GetVertexCount(), 0);
}

TEST(SolverMesh, WarnsOfMixedWindingOrRepairsIt) {
    std::vector<unsigned> indices = CubeIndices;
    for (const int face : {1, 4, 5}) std::swap(indices[3 * face], indices[3 * face + 1]);
    LogCapture log;
    const auto mesh = MakeSolverMesh(CubeVertices, indices);
    EXPECT_TRUE(log.Contains("Mesh is broken", Log::Level::Warning));
    EXPECT_THAT(mesh->GetTopology().GetFacesWithInvertedNormals(), ElementsAre(1, 4, 5));

    log.Clear();
    mesh->SetTriangles(12, indices.data(), true);
    EXPECT_THAT(log.Messages(), ElementsAre("Trying to fix mesh normals..."));
    EXPECT_EQ(mesh->GetTopology().GetIndices(), CubeIndices);

    // The last face agrees with one of two strangers and not with the other.
    log.Clear();
    EXPECT_THAT(IndexedFaceMesh({0, 1, 3, 2, 1, 4, 0, 1, 2}).GetFacesWithInvertedNormals(), IsEmpty());
    EXPECT_THAT(log.Errors(), ElementsAre("Error flipping mesh face 2"));
}

TEST(SolverMesh, ToleratesAnEdgeOfThreeFaces) {
    const auto fin =
        MakeSolverMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4});
    EXPECT_EQ(fin->GetTopology().GetEdges().size(), 7u);
    EXPECT_FALSE(fin->GetTopology().isClosed());
    EXPECT_THAT(fin->GetContactNormal({}, {}, 2, {0.5, 0.5, 0}), IsNear(Vector3r(0, -0.5, 0.5)));
}

TEST(SolverMesh, AHandleKeepsItAlive) {
    Ruvo_PolygonMesh* handle = std::make_shared<PolygonMesh>()->AcquireHandle();
    const std::weak_ptr<PolygonMesh> watcher = PolygonMesh::FromHandle(handle).weak_from_this();
    EXPECT_FALSE(watcher.expired());
    PolygonMesh::FromHandle(handle).ReleaseHandle();
    EXPECT_TRUE(watcher.expired());
}

TEST(SolverMesh, ConcurrentTestsBuildTheModelOnce) {
    static std::atomic<int> builds;
    builds = 0;
    const auto countBuild = []() -> std::unique_ptr<PolygonMeshCollisionModel> {
        ++builds;
        return std::make_unique<PolygonMeshCollisionModelQuorvel>();
    };
    const auto cube = MakeSolverMesh(CubeVertices, CubeIndices, std::make_shared<PolygonMesh>(countBuild));
    for (int change = 1; change <= 3; ++change) {
        ParallelForEach(0, 1000, [&](int) { EXPECT_TRUE(cube->CollisionTest({}, {}, 0).isColliding); });
        EXPECT_EQ(builds, change);
        cube->SetVertices(CubeVertices.data(), 8);
    }
}

TEST(CollisionModels, ProximityQueriesAgreeWithTheSphereTreeAndWithRays) {
    PolygonMeshCollisionModelQuorvel tree;
    PolygonMeshCollisionModelPQP proximity;
    PolygonMeshCollisionModelEmbree rays;
    ASSERT_TRUE(tree.Build(CubeVertices, CubeIndices) && proximity.Build(CubeVertices, CubeIndices) &&
                rays.Build(CubeVertices, CubeIndices));

    std::mt19937 random(3);
    for (int i = 0; i < 100; ++i) {
        const auto point = Vector3r::Generate([&](int) { return Real(random() % 4000) / 1000 - 2; });
        const auto expected = tree.Distance(point, 0), actual = proximity.Distance(point, 0);
        EXPECT_NEAR(actual.distance, expected.distance, 0.01 * expected.distance + 0.001);
        EXPECT_NEAR(Distance(actual.point, point), actual.distance, 1e-5);

        const Vector3r outside = 2 * point.normalized();
        const auto hit = rays.Intersect(outside, {}, 1e-4f);
        EXPECT_TRUE(hit.isHit && !hit.isBehindFace);
        EXPECT_NEAR(tree.Distance(hit.point, 0).distance, 0, 2e-3);
        EXPECT_NEAR(hit.distance, -hit.point.length(), 1e-5);
        EXPECT_EQ(proximity.Intersect(outside, {}, 1e-4f).faceIndex, hit.faceIndex);
        EXPECT_FALSE(rays.Intersect(2 * outside, outside, 0.1f).isHit);
        EXPECT_FALSE(proximity.Intersect(2 * outside, outside, 0.1f).isHit);
    }
}

TEST(CollisionModels, ARayFromInsideFindsTheFaceBehindIt) {
    PolygonMeshCollisionModelEmbree rays;
    rays.Build(CubeVertices, CubeIndices);
    const auto hit = rays.Intersect({0.2, 0.1, 0.75}, {0.2, 0.1, 0.5}, 0.1f);
    EXPECT_TRUE(hit.isHit && hit.isBehindFace);
    EXPECT_THAT(hit.point, IsNear(Vector3r(0.2, 0.1, 1)));
    EXPECT_THAT(hit.normal.normalized(), IsNear(Vector3r(0, 0, 1)));
    EXPECT_NEAR(hit.distance, 0.5, 1e-5);
}

TEST(CollisionModels, RaysAndMeshesBeyondTheReachOfTheRayLibraryMeetNothing) {
    PolygonMeshCollisionModelEmbree rays;
    ASSERT_TRUE(rays.Build(CubeVertices, CubeIndices));
    for (const Real far : {Real(1e17), Real(1.7e18), Real(1.9e18), Real(2e18), Real(1e29)}) {
        SCOPED_TRACE(far);
        EXPECT_EQ(rays.Intersect({far, far, 0}, {far, far + 1, 0}, 0.1f).faceIndex, -1);
        EXPECT_EQ(rays.Intersect({0, far, 0}, {0, far, 1}, 0.1f).faceIndex, -1);
        // Far longer, a segment has no direction in single precision, and meets nothing.
        const auto inside = rays.Intersect({0, 0, 0.5}, {0, 0, far}, 0.1f);
        if (far < Real(1e19)) {
            EXPECT_TRUE(inside.isHit && inside.isBehindFace);
            EXPECT_THAT(inside.point, IsNear(Vector3r(0, 0, 1)));
        } else {
            EXPECT_EQ(inside.faceIndex, -1);
        }
    }

    const auto square = MakeSolverMesh(Square, SquareIndices, MeshOver<PolygonMeshCollisionModelEmbree>());
    for (const Real far : {Real(2e18), Real(1e29)}) {
        const CollisionTestResult result = square->ContinuousCollisionTest({far, 0.2, -1}, {far, 0.2, 1}, 0.1f);
        EXPECT_FALSE(result.isColliding);
        EXPECT_TRUE(result.point.IsFinite() && result.normal.IsFinite());
    }

    std::vector<Vector3r> huge = CubeVertices;
    huge[0] = {-1e29f, -1, -1};
    PolygonMeshCollisionModelEmbree hugeRays;
    ASSERT_TRUE(hugeRays.Build(huge, CubeIndices));
    const auto hit = hugeRays.Intersect({0.2, 0.1, 2}, {0.2, 0.1, 0.5}, 0.1f);
    EXPECT_TRUE(hit.isHit);
    EXPECT_THAT(hit.point, IsNear(Vector3r(0.2, 0.1, 1)));
    EXPECT_EQ(hugeRays.Intersect({-1e29f, 0, 0}, {0, 0, 0}, 0.1f).faceIndex, -1);
}

TEST(CollisionModels, RefuseWhatTheyCannotDo) {
    PolygonMeshCollisionModelQuorvel tree;
    const AssertionCounter assertions;
    EXPECT_TRUE(tree.Build(Square, {0, 1, 2, 3, 3}));
    EXPECT_THROW(tree.Build(Square, {0, 1}), std::logic_error);
    EXPECT_EQ(assertions.LastExpression(), "faceCount > 0u");
    EXPECT_EQ(tree.Distance({0, 1, 0}, 0).faceIndex, 0);
    EXPECT_THAT([&] { tree.Intersect({}, {}, 0); }, Raises("Not implemented"));
    EXPECT_THAT([] { PolygonMeshCollisionModelEmbree().Distance({}, 0); }, Raises("Not implemented"));

    PolygonMeshCollisionModelPQP proximity;
    const LogCapture log;
    EXPECT_FALSE(proximity.Build(Square, {0, 1}));
    EXPECT_EQ(proximity.Distance({}, 0).faceIndex, -1);
    EXPECT_FALSE(proximity.Intersect({}, {}, 0).isHit);
    EXPECT_EQ(log.Warnings().size(), 2u);
}

struct ScaledProbe {
    Geometry::Vector3d position;
    double radius;
    std::optional<Geometry::Vector3d> normal = {};  ///< What it must find, where it is plain.
    bool isInside = false;
    bool isWithinRoundingFarOut = false;  ///< Of a border, and so compared near the origin only.
};

struct ScaledMesh {
    const char* name;
    std::vector<Geometry::Vector3d> vertices;
    std::vector<unsigned> indices;
    std::vector<ScaledProbe> probes;
};

/// Tests the probes on the mesh at every size and place against the mesh as it is, where it also checks the normals
/// and sides of the probes that give them.
void ExpectTheSameAtAnySizeOrPlace(const ScaledMesh& mesh) {
    SCOPED_TRACE(mesh.name);
    std::vector<CollisionTestResult> reference;
    for (const Geometry::Vector3d offset : {Geometry::Vector3d(), Geometry::Vector3d(300, -150, 120)})
        for (const double scale : {1.0, 0.001, 0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset.x());
            const Placement placement{scale, offset};
            std::vector<Vector3r> vertices;
            for (const Geometry::Vector3d& vertex : mesh.vertices) vertices.push_back(placement.At(vertex));
            const auto solverMesh = MakeSolverMesh(vertices, mesh.indices);
            solverMesh->UpdateFaceNormals();
            for (std::size_t k = 0; k < mesh.probes.size(); ++k) {
                const ScaledProbe& probe = mesh.probes[k];
                SCOPED_TRACE(testing::Message() << "probe " << k);
                CollisionTestResult found =
                    solverMesh->CollisionTest(placement.At(probe.position), Real(scale * probe.radius));
                found.point = Vector3r(placement.ToLocal(found.point));
                found.normal = Vector3r(placement.DirectionToLocal(found.normal));
                found.distance = Real(found.distance / scale);
                if (reference.size() <= k) {
                    reference.push_back(found);
                    if (probe.normal) {
                        EXPECT_THAT(found.normal, IsNear(Vector3r(*probe.normal), 1e-3));
                    }
                    // On the surface within rounding, a point has no side.
                    if (std::abs(found.distance) > placement.Rounding()) {
                        EXPECT_EQ(found.distance < 0, probe.isInside);
                    }
                    continue;
                }
                if (probe.isWithinRoundingFarOut && offset != Geometry::Vector3d()) continue;
                const CollisionTestResult& expected = reference[k];
                EXPECT_THAT(found.point, IsNear(expected.point, placement.Rounding()));
                EXPECT_THAT(found.normal, IsNear(expected.normal, placement.NormalRounding()));
                EXPECT_NEAR(found.distance, expected.distance, placement.Rounding());
                EXPECT_EQ(found.isColliding, expected.isColliding);
            }
        }
}

// Two layers, and a thin sliver beside a large face. The nearest face is the nearest one at any size, not one nearly
// as near; the closest point on the sliver does not slide along it; and a point just beyond a border finds the way to
// it, while one on it within rounding takes the face's normal.
TEST(SolverMesh, FindsTheSameNearestFaceAndBorderAtAnySizeOrPlace) {
    ExpectTheSameAtAnySizeOrPlace({"layers and a sliver",
                                   {{0, 0, 0},
                                    {1, 0, 0},
                                    {1, 1, 0},
                                    {0, 1, 0},
                                    {1.002, 0.5, 0},
                                    {0, 0, -0.02},
                                    {1, 0, -0.02},
                                    {1, 1, -0.02},
                                    {0, 1, -0.02}},
                                   {0, 1, 2, 0, 2, 3, 2, 1, 4, 5, 6, 7, 5, 7, 8},
                                   {{{0.3, 0.6, 0.01}, 0.012, {{0, 0, 1}}},
                                    {{0.3, 0.6, 1}, 0.5, {{0, 0, 1}}},
                                    {{0.6, 0.6, 0.2}, 0.1, {{0, 0, 1}}},
                                    {{-5e-5, 0.37, 0}, 1e-4, {{-1, 0, 0}}, false, true},
                                    {{1.002 - 0.37 * 0.002, 0.5 + 0.37 * 0.5, 0}, 1e-4, {{0, 0, 1}}}}});
}

// Corners in a line, as a vertex on the side of a face or a fan of a polygon gives them. A face without area has no
// side: a point near it finds the faces beyond it, or the way to a border, the same at any size and place.
TEST(SolverMesh, FacesWithoutAreaTakeTheirSideFromTheFacesBeyondThem) {
    const double fold = 1 / std::sqrt(1.64);
    const Geometry::Vector3d alongFold(0, -0.4 * fold, (1 + fold) / 2),
        downAndOut(0, -2 / std::sqrt(5.0), 1 / std::sqrt(5.0));
    ExpectTheSameAtAnySizeOrPlace({"a vertex on the side of a fold",
                                   {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1.5, 0}, {1, -1, -0.8}},
                                   {0, 1, 3, 0, 2, 1, 2, 0, 4, 1, 2, 4},
                                   {{{0.3, -0.05, 0.5}, 0.6, alongFold},
                                    {{0.6, -0.05, 0.5}, 0.6, alongFold},
                                    {{1.4, -0.05, 0.5}, 0.6, alongFold},
                                    {{0.8, 0.4, 0.3}, 0.2, {{0, 0, 1}}}}});
    ExpectTheSameAtAnySizeOrPlace({"a fan with three corners in a line",
                                   {{0, 0, 0}, {0.4, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                   {0, 1, 2, 0, 2, 3, 0, 3, 4},
                                   {{{0.3, -0.2, 0.1}, 0.3, downAndOut},
                                    {{0.7, -0.2, 0.1}, 0.3, downAndOut},
                                    {{0.6, 0.3, 0.2}, 0.3, {{0, 0, 1}}}}});
    ExpectTheSameAtAnySizeOrPlace({"a cube with a vertex on an edge",
                                   NotchedCubeVertices,
                                   NotchedCubeIndices,
                                   {{{0.4, 1.2, 1.2}, 0.2, {{0, 0.5, 0.5}}},
                                    {{-0.3, 1.2, 1.2}, 0.2, {{0, 0.5, 0.5}}},
                                    {{0.4, 0.85, 0.95}, 0.1, {{0, 0, 1}}, true},
                                    {{0.5, 0.5, 1.5}, 0.2, {{0, 0, 1}}}}});
}

/// A prism of L-shaped section along X, from -1 to 1, whose inner edge at y = z = 1 the faces at z = 1 meet at
/// `segments` - 1 vertices between its ends and the faces at y = 1 do not: as many faces without area, less one, close
/// it, as a fan of a polygon with many corners along one side gives them.
ScaledMesh MakeLWithLongInnerEdge(int segments) {
    ScaledMesh mesh{"an L whose inner edge many faces without area close", {}, {}, {}};
    const double section[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    for (const double x : {-1, 1})
        for (const auto& [y, z] : section) mesh.vertices.push_back({x, y, z});
    std::vector<unsigned> edge = {3};
    for (int k = 1; k < segments; ++k) {
        edge.push_back(unsigned(mesh.vertices.size()));
        mesh.vertices.push_back({-1 + 2.0 * k / segments, 1, 1});
    }
    edge.push_back(9);
    // Wound inwards here, and turned at the end.
    std::vector<unsigned>& indices = mesh.indices;
    indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 6, 8, 7, 6, 9, 8, 6, 10, 9, 6, 11, 10, 2, 8, 9};
    for (unsigned side = 0; side < 6; ++side) {
        if (side == 2) continue;
        const unsigned next = (side + 1) % 6;
        indices.insert(indices.end(), {side, next + 6, next, side, side + 6, next + 6});
    }
    for (int k = 0; k < segments; ++k) indices.insert(indices.end(), {2, edge[k + 1], edge[k]});
    for (int k = 1; k < segments; ++k) indices.insert(indices.end(), {edge[0], edge[k], edge[k + 1]});
    for (std::size_t corner = 0; corner < indices.size(); corner += 3) std::swap(indices[corner], indices[corner + 1]);
    const Geometry::Vector3d mean(0, 0.5, 0.5);
    for (const double x : {-0.775, -0.525, 0.475, 0.825}) mesh.probes.push_back({{x, 0.95, 0.95}, 0.1, mean, true});
    return mesh;
}

// However many faces without area lie in a row along an inner edge, a point inside the mesh by it is inside, and
// its normal is the mean of the faces that meet there.
TEST(SolverMesh, FacesWithoutAreaInALongRowTakeTheirSideFromTheFacesBeyondThem) {
    for (const int segments : {2, 40}) ExpectTheSameAtAnySizeOrPlace(MakeLWithLongInnerEdge(segments));
}

TEST(SolverMesh, TheContinuousTestCatchesAPointThatWentThroughFromEitherSide) {
    const auto square = MakeSolverMesh(Square, SquareIndices, MeshOver<PolygonMeshCollisionModelEmbree>());
    for (const Real side : {1, -1}) {
        const Vector3r from(0.6, 0.2, side), to(0.6, 0.2, -2 * side);
        ExpectResult(square->ContinuousCollisionTest(to, from, 0.1f), {to, {0.6, 0.2, 0}, {0, 0, side}, -2, true});
        EXPECT_FALSE(square->ContinuousCollisionTest(from, {0.6, 0.2, 2 * side}, 0.1f).isColliding);
    }
}

}  // namespace
}  // namespace Quorvel::Ruvo
