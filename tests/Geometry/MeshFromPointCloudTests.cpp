#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <set>

#include "Geometry/Native/Triangulation/SurfaceBuilder.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/PointClouds.h"

namespace Quorvel::Geometry {
namespace {

using Mesh = MeshFromPointCloud;
using Points = std::vector<Vector3f>;
using testing::ElementsAre;

constexpr auto InvalidMethod = static_cast<Mesh::CreationMethod>(7);

std::map<EdgeKey, int> CountFacesByEdge(const Mesh& mesh) {
    std::map<EdgeKey, int> counts;
    for (const Mesh::Face& face : mesh.GetFaces()) {
        for (int corner = 0; corner < 3; ++corner) {
            const int a = face[corner], b = face[(corner + 1) % 3];
            ++counts[{std::min(a, b), std::max(a, b)}];
        }
    }
    return counts;
}

TEST(MeshFromPointCloud, TakesPlanesAndHullsAsTheyAre) {
    Points box = Testing::MakeGridPoints(3, 3, 3);
    box[13] = box[0];
    struct {
        Points points;
        std::size_t faceCount;
    } cases[] = {{{{0, 0, 0}, {1, 0, 0}}, 0},
                 {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 0},
                 {Testing::MakeGridPoints(3, 1, 1), 1},
                 {Testing::MakeGridPoints(4, 1, 1), 0},
                 {Testing::MakeGridPoints(4, 1, 3), 12},
                 {box, 48}};
    for (auto& [points, faceCount] : cases) {
        const std::size_t pointCount = points.size();
        const auto mesh = Mesh::TryCreate<OwningMeshFromPointCloud>(points, {}, InvalidMethod);
        EXPECT_EQ(mesh ? mesh->GetFaces().size() : 0, faceCount);
        EXPECT_EQ(points.size(), mesh ? 0 : pointCount);
    }
}

class GrownSurface : public testing::TestWithParam<Mesh::CreationMethod> {};
INSTANTIATE_TEST_SUITE_P(BothMethods, GrownSurface,
                         testing::Values(Mesh::NearestNeighbourFaces, Mesh::FilteredNeighbourhoodFaces));

TEST_P(GrownSurface, FollowsATorus) {
    constexpr int PointCount = 1200;
    Testing::PointCloud cloud = Testing::MakeTorusCloud(PointCount);
    cloud.points.back() = cloud.points.front();
    const auto create = [&] { return Mesh::TryCreate(cloud.points, cloud.normals, GetParam()); };
    const auto mesh = Testing::WithThreads(8, create);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetFaces(), Testing::WithThreads(1, create)->GetFaces());

    // A closed torus has twice as many faces as points.
    EXPECT_NEAR(mesh->GetFaces().size(), 2 * PointCount, 0.03 * PointCount);
    EXPECT_EQ(std::set(mesh->GetFaces().begin(), mesh->GetFaces().end()).size(), mesh->GetFaces().size());
    EXPECT_THAT(CountFacesByEdge(*mesh), testing::Each(testing::Pair(testing::_, testing::Le(2))));

    // The first points of this cloud are those of the surface; the rest lie between them.
    const Points probes = Testing::MakeTorusCloud(PointCount + 300).points;
    float distance = 0;
    for (int i = 0; i < std::ssize(probes); ++i) {
        mesh->GetNearestFaceInfo(probes[i], &distance);
        EXPECT_LT(distance, i < PointCount - 1 ? 0.05f : 3) << i;
    }
    mesh->GetNearestFaceInfo({0, 20, 0}, &distance);
    EXPECT_GT(distance, 30);
}

TEST(MeshFromPointCloud, ACloudScaledByAnyFactorGrowsTheSameSurface) {
    const auto getFaces = [](float scale) {
        Testing::PointCloud cloud = Testing::MakeTorusCloud(2000);
        for (Vector3f& point : cloud.points) point *= scale;
        auto faces = Mesh::TryCreate(cloud.points, cloud.normals, Mesh::NearestNeighbourFaces)->GetFaces();
        for (auto& face : faces) std::ranges::sort(face);
        std::ranges::sort(faces);
        return faces;
    };
    const auto whole = getFaces(1);
    for (const float scale : {0.01f, 0.37f, 1.4f, 7.3f, 100.0f}) EXPECT_EQ(getFaces(scale), whole) << scale;
}

// Squared lengths and products of edges overflow a float for a cloud some ten thousand million units across, and fall
// below its least normal value for one as much smaller; neither may change what grows.
TEST_P(GrownSurface, ACloudOfAnySizeAFloatHoldsGrowsTheSameSurface) {
    const auto getFaces = [](float scale) {
        Testing::PointCloud cloud = Testing::MakeTorusCloud(1500);
        for (Vector3f& point : cloud.points) point *= scale;
        const auto mesh = Mesh::TryCreate(cloud.points, cloud.normals, GetParam());
        if (!mesh) return std::vector<Mesh::Face>{};
        auto faces = mesh->GetFaces();
        for (auto& face : faces) std::ranges::sort(face);
        std::ranges::sort(faces);
        return faces;
    };
    const auto whole = getFaces(1);
    ASSERT_GT(whole.size(), 2500u);
    for (const float scale : {1e-20f, 1e-12f, 1e12f, 1e20f}) EXPECT_EQ(getFaces(scale), whole) << scale;
}

/// The corners of the quadrangles of a lumpy body standing on Y, ring by ring, each ring with its first corner again at
/// its end as a seam and each pole a ring of one point: mirrored across two planes, so that many of its edges are as
/// long as each other and many of its corners lie on common circles.
Points MakeBodyPoints(float scale) {
    constexpr int Rings = 24, Segments = 32;
    Points points;
    for (int ring = 0; ring <= Rings; ++ring) {
        const double t = static_cast<double>(ring) / Rings, theta = std::numbers::pi * t;
        const double profile = std::sin(theta) * (1 + 0.3 * std::sin(3 * theta));
        for (int segment = 0; segment <= Segments; ++segment) {
            const double phi = 2 * std::numbers::pi * (segment % Segments) / Segments;
            const double radius = 12 * profile * (1 + 0.12 * std::cos(2 * phi) * std::sin(5 * theta));
            points.push_back(Vector3f(static_cast<float>(2.5 + radius * std::cos(phi)),
                                      static_cast<float>(60 * t - 28.75 + 3 * std::sin(2 * theta)),
                                      static_cast<float>(-0.75 + radius * std::sin(phi))) *
                             scale);
        }
    }
    return points;
}

// Edges and faces as long as each other, and corners on common circles, which rounding alone tells apart at another
// scale, are settled by the points' indices: the body's corners grow the same surface at any size, by either method.
TEST_P(GrownSurface, ASymmetricBodyScaledByAnyFactorGrowsTheSameSurface) {
    const auto getFaces = [](float scale) {
        Points points = MakeBodyPoints(scale);
        Points normals;
        for (const Vector3f& point : points)
            normals.push_back(point - Vector3f(2.5f * scale, point.y(), -0.75f * scale));
        auto faces = Mesh::TryCreate(points, normals, GetParam())->GetFaces();
        for (auto& face : faces) std::ranges::sort(face);
        std::ranges::sort(faces);
        return faces;
    };
    const auto whole = getFaces(1);
    ASSERT_GT(whole.size(), 1400u);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
        std::vector<Mesh::Face> changed;
        std::ranges::set_symmetric_difference(getFaces(scale), whole, std::back_inserter(changed));
        EXPECT_THAT(changed, testing::IsEmpty()) << scale;
    }
}

TEST(MeshFromPointCloud, CannotGrowWithoutAMethodOrSeeds) {
    Points points = Testing::MakeTorusCloud(60).points;
    EXPECT_THROW(Mesh::TryCreate(points, {}, InvalidMethod), std::logic_error);
    EXPECT_THROW(Mesh::TryCreate(points, {}, Mesh::FilteredNeighbourhoodFaces), std::out_of_range);
    EXPECT_EQ(Mesh::TryCreate(points, Points(points.size()), Mesh::FilteredNeighbourhoodFaces), nullptr);
}

TEST(MeshFromPointCloud, RefusesSharpFoldsAndThirdFaces) {
    // All the faces share the edge from point 0 to point 1.
    const Points points{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0.1, 1, 0}, {0, 1, 0}, {-1, 0, 0}};
    const Simplex simplices[] = {{{0, 1, 2, 9}}, {{0, 1, 3, 9}}, {{0, 1, 4, 9}}, {{0, 1, 5, 9}}};
    Mesh::SurfaceBuilder builder(points);
    std::vector<bool> accepted;
    for (const int i : {0, 0, 1, 2, 3}) accepted.push_back(builder.TryAddFace({&simplices[i], 3}));
    EXPECT_THAT(accepted, ElementsAre(true, false, false, true, false));
}

TEST(MeshFromPointCloud, KeepsTheNeighboursInTheTangentPlane) {
    // Point 4 is hidden behind point 1, and point 5 lies straight above.
    const Points points{{0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {-1, -1, 0}, {2, 0, 0.5}, {0, 0, 1}};
    Points normals(points.size(), Vector3f(0, 0, 1));
    EXPECT_THAT(GetFilteredAdjacentPointIndices(0, {1, 2, 3, 4, 5}, points, normals), ElementsAre(1, 2, 3));
    normals[1] = -normals[1];
    EXPECT_THAT(GetFilteredAdjacentPointIndices(0, {1, 4}, points, normals), ElementsAre(1, 4));

    Mesh::AdjacencyLists lists{{1, 2, 3}, {0, 2}, {0, 1}, {1}};
    Mesh::FilterNonBidirectedAdjacentPointIndices(lists);
    EXPECT_EQ(lists, (Mesh::AdjacencyLists{{1, 2}, {0, 2}, {0, 1}, {}}));
    EXPECT_THAT(Mesh::GetAllTrianglesPointIndicesSet(lists), ElementsAre(TriangleKey{0, 1, 2}));
}

TEST(MeshFromPointCloud, WeighsTheCornersOfTheNearestFace) {
    const Points points{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {8, 0, 0}};
    float distance = 0;
    const NearestFaceInfo info = Mesh(points, {{2, 0, 1}}).GetNearestFaceInfo({2, 1, 3}, &distance);
    EXPECT_THAT(info.pointIndices, ElementsAre(2, 0, 1));
    EXPECT_THAT(info.weights, ElementsAre(0.25f, 0.25f, 0.5f));
    EXPECT_EQ(distance, 3);

    const Mesh withoutArea(points, {{0, 1, 3}});
    EXPECT_THAT(withoutArea.GetNearestFaceInfo({4, 3, 0}, &distance).weights, ElementsAre(0, 1, 0));
    EXPECT_EQ(distance, 3);
    EXPECT_THAT(withoutArea.GetNearestFaceInfo(Vector3f::Filled(NAN)).weights, ElementsAre(1, 0, 0));
}

}  // namespace
}  // namespace Quorvel::Geometry
