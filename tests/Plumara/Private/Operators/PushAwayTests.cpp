#include <gmock/gmock.h>

#include <ranges>
#include <sstream>

#include "Geometry/Native/TriangleDistance.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Geometry::Pi;
using Points = std::vector<Vector3f>;

TEST(SignedDistance, HasTheRightSignAroundASharpWedge) {
    const TestMesh wedge({{0, 0, 0}, {10, -1, -1}, {10, 1, -1}, {10, 0, 1}},
                         {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {1, 2, 3}});
    const SignedDistanceField field({{&wedge}});
    for (int i = 0; i < 64; ++i) {
        const Vector3f around(0, std::cos(i * 0.1f), std::sin(i * 0.1f));
        EXPECT_GT(field.GetSample(around + Vector3f(-0.3, 0, 0))->distance, 1);
        EXPECT_GT(field.GetSample(around + Vector3f(5, 0, 0))->distance, 0);
        EXPECT_LT(field.GetSample(around * 0.1f + Vector3f(5, 0, 0))->distance, 0);
    }
}

// A face cut into a fan from its first corner, with a corner halfway along its first side where finer faces meet it,
// holds a triangle without area. Its normal is rounding, and it must not turn the sides of points over that corner,
// nor give them none when that triangle is the closest, at any size or distance from the origin.
TEST(SignedDistance, TrianglesWithoutAreaTakeNoPartInTheSide) {
    for (const float far : {1.0f, 300.0f})
        for (const float scale : {1e-5f, 0.01f, 0.37f, 1.0f, 7.3f, 100.0f, 1e5f})
            for (int k = 0; k < 200; ++k) {
                const float angle = 0.05f + 0.15f * k;
                const Vector3f across(std::cos(angle), 0.3f, std::sin(angle)),
                    normal = Cross(Vector3f(0, 1, 0), across);
                const Vector3f along = across.normalized(), up = Cross(normal.normalized(), along);
                const Vector3f origin = far * Vector3f(300 - 1.7f * k, -50, 120 + 0.6f * k);
                const auto at = [&](float u, float v) { return scale * (origin + u * along + v * up); };
                const Vector3f a = at(0, 0), b = at(2, 0), m = (a + b) / 2;
                const TestMesh sheet({a, m, b, at(2, 2), at(0, 2), at(0, -1), at(1, -1), at(2, -1)},
                                     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 5, 6, 1}, {1, 6, 7, 2}});
                const SignedDistanceField field({{&sheet}});
                const Vector3f out = Cross(along, up).normalized() * (0.3f * scale);
                EXPECT_GT(field.GetSample(m + out)->distance, 0) << "scale " << scale << ", far " << far << ", " << k;
                EXPECT_LT(field.GetSample(m - out)->distance, 0) << "scale " << scale << ", far " << far << ", " << k;
            }
}

/// A lumpy body of revolution on Y of quadrangles, facing out or in: with `isSeamed`, written as an exporter of texture
/// coordinates writes it, the first point of every ring again at its end and each pole once for each face around it;
/// else with every point once. At `scale`.
TestMesh MakeBodyOfRevolution(bool isSeamed, bool isFacingOut, float scale) {
    constexpr int Rings = 10, Segments = 12;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    const int perRing = isSeamed ? Segments + 1 : Segments;
    const auto at = [&](int ring, int segment) {
        if (!isSeamed && ring == 0) return 0;
        if (!isSeamed && ring == Rings) return 1 + (Rings - 1) * Segments;
        return (isSeamed ? 0 : 1 - Segments) + ring * perRing + (isSeamed ? segment : segment % Segments);
    };
    for (int ring = 0; ring <= Rings; ++ring) {
        const float t = static_cast<float>(ring) / Rings, theta = Pi * t;
        const int count = !isSeamed && (ring == 0 || ring == Rings) ? 1 : perRing;
        for (int segment = 0; segment < count; ++segment) {
            const float phi = 2 * Pi * static_cast<float>(segment % Segments) / Segments;
            // Exactly on the axis at the poles, as a lathe writes them.
            const float radius = ring == 0 || ring == Rings ? 0 : 3 * std::sin(theta) * (1 + 0.15f * std::cos(2 * phi));
            vertices.push_back(Vector3f(1.5f + radius * std::cos(phi), 8 - 16 * t, -0.5f + radius * std::sin(phi)) *
                               scale);
        }
    }
    for (int ring = 0; ring < Rings; ++ring)
        for (int segment = 0; segment < Segments; ++segment) {
            std::vector<int> face = {at(ring, segment), at(ring + 1, segment), at(ring + 1, segment + 1),
                                     at(ring, segment + 1)};
            if (!isSeamed && ring == 0) face.erase(face.begin());
            if (!isSeamed && ring + 1 == Rings) face.erase(face.begin() + 1);
            if (isFacingOut) std::ranges::reverse(face);
            polygons.push_back(face);
        }
    return TestMesh(vertices, polygons);
}

// A body written with a seam and a point per face at each pole is the same surface as the body with each point once:
// points about its poles and along its seam, off the surface or well inside it, are on the same side of both and go
// out the same way, facing out or in, at any size. Taken apart, the copy of a pole that one face holds gave the pole a
// pseudonormal of that face alone, which put points under the pole on the wrong side or on rounding's.
TEST(SignedDistance, TellsTheSideAtASeamAndAtPolesWrittenOncePerFaceAsOnTheWholeBody) {
    for (const bool isFacingOut : {true, false})
        for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
            const TestMesh seamed = MakeBodyOfRevolution(true, isFacingOut, scale),
                           whole = MakeBodyOfRevolution(false, isFacingOut, scale);
            const SignedDistanceField seamedField({{&seamed}}), wholeField({{&whole}});
            int wrong = 0;
            for (int k = 0; k < 400; ++k) {
                // About the poles, under and over them and off to every side, and across the seam at X > 1.5.
                const float phi = 0.37f * static_cast<float>(k), lift = 0.3f + 0.011f * static_cast<float>(k % 97);
                const Vector3f aroundPole(1.5f + lift * std::cos(phi), (k % 2 ? 8 : -8) + (k % 4 < 2 ? 1 : -1) * lift,
                                          -0.5f + lift * std::sin(phi));
                const Vector3f acrossSeam(1.5f + (k % 3 == 0 ? 0.8f : 3.4f) + 0.4f * std::sin(phi),
                                          -6 + 0.03f * static_cast<float>(k), -0.5f + 0.3f * std::cos(1.7f * phi));
                for (const Vector3f& point : {aroundPole * scale, acrossSeam * scale}) {
                    const auto fromSeamed = seamedField.GetSample(point), fromWhole = wholeField.GetSample(point);
                    ASSERT_TRUE(fromSeamed && fromWhole);
                    const bool isAlike = std::signbit(fromSeamed->distance) == std::signbit(fromWhole->distance) &&
                                         std::abs(fromSeamed->distance - fromWhole->distance) <= 1e-5f * scale &&
                                         Dot(fromSeamed->normal, fromWhole->normal) > 1 - 1e-5f;
                    wrong += !isAlike;
                    // The whole body is closed: inside is within it, whichever way its faces look.
                    const bool isWithin = [&] {
                        const Vector3f local = point / scale - Vector3f(1.5f, 0, -0.5f);
                        return std::abs(local.y()) < 6 && std::hypot(local.x(), local.z()) < 0.5f;
                    }();
                    if (isWithin) {
                        EXPECT_EQ(fromWhole->distance < 0, isFacingOut);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "of 800 points at " << scale << (isFacingOut ? ", facing out" : ", facing in");
        }
}

// Hair hung from inside the body written with copies of its poles, straight down through the floor at the pointed pole
// and off to every side of it, is pushed back in, out of the surface, as out of the body with each point once.
TEST(PushAwayAtAnyScale, PushesHairHungThroughAPoleWrittenOncePerFaceBackOut) {
    std::vector<Points> strands;
    for (int i = 0; i < 60; ++i) {
        // Straight down, and leaning out by up to 50 degrees.
        const float turn = 0.53f * static_cast<float>(i), lean = 0.005f * static_cast<float>(i);
        const Vector3f root(1.5f, -6.5f, -0.5f), step(lean * std::cos(turn), -0.25f, lean * std::sin(turn));
        Points& points = strands.emplace_back();
        for (int point = 0; point < 12; ++point) points.push_back(root + step * static_cast<float>(point));
    }
    for (const float scale : {0.37f, 1.0f, 7.3f}) {
        const TestMesh seamed = MakeBodyOfRevolution(true, false, scale),
                       whole = MakeBodyOfRevolution(false, false, scale);
        PushAwayFromSurface pusher;
        pusher.distance_ = 0.1f * scale;
        pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
        pusher.preserveSegmentsLength_ = false;
        pusher.SetTargetCollisionObjects({{&seamed}}, -1);
        std::vector<Points> scaled = strands;
        for (Points& points : scaled)
            for (Vector3f& point : points) point *= scale;
        const auto push = [&] {
            TestHair hair = TestHair::FromStrands(scaled);
            EXPECT_TRUE(pusher.Apply(hair, nullptr));
            return GetAllVertices(hair);
        };
        const Points pushed = WithThreads(1, push);
        const SignedDistanceField wholeField({{&whole}});
        int left = 0;
        for (const Vector3f& point : pushed) left += wholeField.GetSample(point)->distance < 0;
        EXPECT_EQ(left, 0) << "points left through the floor at " << scale;
        // The copies are told apart once, before any point is pushed: the same on any number of threads.
        for (const int threads : {3, 8}) EXPECT_TRUE(WithThreads(threads, push) == pushed) << threads << " threads";
    }
}

/// Convex solids in one mesh, each with points of its own, faces turned to look out of it.
struct Solids {
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    /// Each solid's faces as a point and an outward normal.
    std::vector<std::vector<std::pair<Vector3f, Vector3f>>> planes;

    void Add(const std::vector<Vector3f>& corners, const std::vector<std::vector<int>>& faces) {
        const int first = static_cast<int>(vertices.size());
        Vector3f centre;
        for (const Vector3f& corner : corners) centre += corner / static_cast<float>(corners.size());
        vertices.insert(vertices.end(), corners.begin(), corners.end());
        auto& solid = planes.emplace_back();
        for (std::vector<int> face : faces) {
            const Vector3f a = corners[face[0]], b = corners[face[1]], c = corners[face[2]];
            Vector3f normal = Cross(b - a, c - a).normalized();
            if (Dot(normal, a - centre) < 0) {
                std::ranges::reverse(face);
                normal = -normal;
            }
            solid.push_back({a, normal});
            for (int& index : face) index += first;
            polygons.push_back(face);
        }
    }
    void AddBox(const Vector3f& low, const Vector3f& high) {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back({i & 1 ? high.x() : low.x(), i & 2 ? high.y() : low.y(), i & 4 ? high.z() : low.z()});
        Add(corners, {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}});
    }
    /// The largest height over a solid's faces, below zero inside it, of the solid that holds the point most.
    float GetDepth(const Vector3f& point) const {
        float depth = INFINITY;
        for (const auto& solid : planes) {
            float height = -INFINITY;
            for (const auto& [at, normal] : solid) height = std::max(height, Dot(point - at, normal));
            depth = std::min(depth, height);
        }
        return depth;
    }
};

// Solids that touch at a point or along an edge, or a solid and its copy, each written with points of its own in one
// mesh: points about where they touch are inside where they are within a solid, whichever faces are the closest.
TEST(SignedDistance, TellsTheSideAboutSolidsThatTouchInOneMesh) {
    struct Case {
        const char* name;
        Solids solids;
        Vector3f about;
    };
    std::vector<Case> cases(5);
    cases[0] = {"boxes sharing a corner", {}, {1, 1, 1}};
    cases[0].solids.AddBox({0, 0, 0}, {1, 1, 1});
    cases[0].solids.AddBox({1, 1, 1}, {2, 2, 2});
    cases[1] = {"boxes sharing an edge", {}, {1, 1, 0.5f}};
    cases[1].solids.AddBox({0, 0, 0}, {1, 1, 1});
    cases[1].solids.AddBox({1, 1, 0}, {2, 2, 1});
    cases[2] = {"pyramids tip to tip", {}, {0, 0, 0}};
    for (const float side : {-1.0f, 1.0f})
        cases[2].solids.Add({{0, 0, 0}, {-1, side, -1}, {1, side, -1}, {1, side, 1}, {-1, side, 1}},
                            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3, 4}});
    cases[3] = {"thin wedges meeting at their edge", {}, {0, 0, 0}};
    for (const float side : {-1.0f, 1.0f})
        cases[3].solids.Add(
            {{0, 0, -1}, {0, 0, 1}, {side * 2, -1, -1}, {side * 2, -1, 1}, {side * 2, -0.6f, -1}, {side * 2, -0.6f, 1}},
            {{0, 1, 3, 2}, {0, 4, 5, 1}, {2, 3, 5, 4}, {0, 2, 4}, {1, 5, 3}});
    cases[4] = {"a box and its copy", {}, {1, 1, 1}};
    cases[4].solids.AddBox({0, 0, 0}, {1, 1, 1});
    cases[4].solids.AddBox({0, 0, 0}, {1, 1, 1});
    for (const Case& test : cases)
        for (const float scale : {0.37f, 1.0f, 7.3f}) {
            std::vector<Vector3f> vertices = test.solids.vertices;
            for (Vector3f& vertex : vertices) vertex *= scale;
            const TestMesh mesh(vertices, test.solids.polygons);
            const SignedDistanceField field({{&mesh}});
            int wrong = 0, counted = 0;
            unsigned seed = 12345;
            const auto next = [&] {
                seed = seed * 1664525u + 1013904223u;
                return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
            };
            for (int k = 0; k < 4000; ++k) {
                const Vector3f local = test.about + Vector3f(next(), next(), next()) * 0.6f;
                const float depth = test.solids.GetDepth(local);
                if (std::abs(depth) < 1e-3f) continue;
                ++counted;
                const auto sample = field.GetSample(local * scale);
                ASSERT_TRUE(sample);
                wrong += (sample->distance < 0) != (depth < 0);
            }
            EXPECT_EQ(wrong, 0) << test.name << " at " << scale << ", of " << counted;
        }
}

/// The closest triangle by trying every one, the lowest of those that tie.
int FindClosestTriangle(const TestMesh& mesh, const Vector3f& point) {
    int closest = -1;
    double least = INFINITY;
    for (int triangle = 0; triangle < mesh.GetTriangleCount(); ++triangle) {
        const Geometry::Vector3i corners = mesh.GetTriangleVertexIndices(triangle);
        const double distance = Geometry::GetDistanceToTriangleSquared(
            Geometry::Vector3d(point), Geometry::Vector3d(mesh.GetVertex(corners[0])),
            Geometry::Vector3d(mesh.GetVertex(corners[1])), Geometry::Vector3d(mesh.GetVertex(corners[2])));
        if (distance < least) std::tie(closest, least) = std::pair(triangle, distance);
    }
    return closest;
}

TEST(SignedDistance, FindsTheClosestTriangleFromAnyStart) {
    const TestMesh ball = TestMesh::Sphere(1, 24, 12);
    const SignedDistanceField field({{&ball}});
    std::vector<Vector3f> points = {{0.3f, 0.2f, 0.1f}, {0, 0, 1}, {0, 0, 0}, ball.GetVertex(5)};
    for (int i = 0; i < 40; ++i)
        points.push_back(Vector3f(std::cos(i * 0.7f), std::sin(i * 1.3f), std::cos(i * 2.1f)) * (0.2f * i));
    for (const Vector3f& point : points) {
        const auto sought = field.GetSample(point);
        EXPECT_EQ(sought->triangle, FindClosestTriangle(ball, point)) << point;
        for (const int start : {-1, 0, sought->triangle, ball.GetTriangleCount() / 2, ball.GetTriangleCount()}) {
            const auto found = field.GetSample(point, start);
            EXPECT_EQ(found->triangle, sought->triangle);
            EXPECT_EQ(found->distance, sought->distance);
        }
    }
}

/// Some closed, open and nested meshes, with many ties: points straight over grid corners and edges are as far from
/// each triangle around them, and the centre of the ball from each of its rings.
struct ShapesToSearch {
    ShapesToSearch() {
        meshes = {{&box},
                  {&ball},
                  {&ball, {0.4f, 0, 0, 0, 0.4f, 0, 0, 0, 0.4f, 0.2f, 0, 0}},
                  {&grid, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -2}}};
        for (int i = 0; i < 600; ++i) {
            const Vector3f around(std::cos(i * 0.7f), std::sin(i * 1.3f), std::cos(i * 2.1f));
            points.push_back(around * (0.01f * static_cast<float>(i % 300)));
            if (i % 10 == 0) points.push_back(around * 80.0f);
        }
        for (const auto& [mesh, transform] : meshes)
            for (int vertex = 0; vertex < mesh->GetVertexCount(); ++vertex) {
                const Vector3f corner = transform * mesh->GetVertex(vertex);
                points.insert(points.end(), {corner, corner + Vector3f(0, 0, 0.3f), corner * 1.01f, corner * 0.9f});
            }
        for (const float x : {-0.75f, -0.5f, 0.0f, 0.25f})
            for (const float height : {-2.5f, -2.0f, -1.7f, 4.0f}) points.emplace_back(x, 0.5f, height);
    }

    const TestMesh box = TestMesh::Box({3, 3, 3}), ball = TestMesh::Sphere(1, 24, 12),
                   grid = TestMesh::Plane(2, 2, 4, 4);
    std::vector<PolygonMeshWithTransform> meshes;
    Points points;
};

TEST(SignedDistance, SearchFindsWhatTryingEveryTriangleFinds) {
    const ShapesToSearch shapes;
    const auto describe = [](const std::optional<SignedDistanceField::Sample>& sample) {
        std::ostringstream text;
        if (sample) text << sample->triangle << " at " << sample->distance << " along " << sample->normal;
        return text.str();
    };
    for (const int meshCount : {1, 2, 4}) {
        const SignedDistanceField field(Span(shapes.meshes).subspan(4 - meshCount));
        const int triangleCount = static_cast<int>(field.GetScene().GetTriangles().size());
        int previous = -1;
        for (int i = 0; i < std::ssize(shapes.points); ++i) {
            const Vector3f& point = shapes.points[i];
            const std::string expected = describe(field.GetSampleByTryingEveryTriangle(point));
            for (const int start : {-1, previous, (i * 7919) % triangleCount, triangleCount})
                ASSERT_EQ(describe(field.GetSample(point, start)), expected) << point << " from " << start;
            previous = field.GetSample(point, previous)->triangle;
        }
    }
    const TestMesh empty;
    EXPECT_FALSE(SignedDistanceField({{&empty}}).GetSample({0, 0, 0}));
}

// A face folded over onto a slanted sheet of small faces faces the other way from those under it. A point on the sheet,
// within rounding, is on both, and which is the nearer is rounding's: it takes the lower of them, the sheet's face, and
// so the sheet's way out, at every size, whether the tree is searched or every triangle tried.
TEST(SignedDistance, APointOnFacesThatOverlapTakesTheLowerOfThemAtAnySize) {
    const Vector3f origin(13.1f, -4.2f, 27.7f), along = Vector3f(0.8f, 0.3f, -0.1f).normalized(),
                                                across = Cross(along, Vector3f(0.2f, 0.9f, 0.3f)).normalized(),
                                                up = Cross(across, along);
    const auto at = [&](float u, float v) { return origin + u * along + v * across; };
    constexpr int Cells = 12;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    for (int i = 0; i <= Cells; ++i)
        for (int j = 0; j <= Cells; ++j) vertices.push_back(at(0.5f * i, 0.5f * j));
    for (int i = 0; i < Cells; ++i)
        for (int j = 0; j < Cells; ++j) {
            const int corner = i * (Cells + 1) + j;
            polygons.push_back({corner, corner + 1, corner + Cells + 2});
            polygons.push_back({corner, corner + Cells + 2, corner + Cells + 1});
        }
    // Folded over: the same plane, wound the other way.
    const int first = static_cast<int>(vertices.size());
    for (const auto& [u, v] : {std::pair(0.3f, 0.4f), std::pair(5.7f, 0.9f), std::pair(2.9f, 5.6f)})
        vertices.push_back(at(u, v));
    polygons.push_back({first, first + 2, first + 1});
    std::vector<Vector3f> scaledVertices(vertices.size());
    for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
        std::ranges::transform(vertices, scaledVertices.begin(),
                               [&](const Vector3f& vertex) { return vertex * scale; });
        const TestMesh sheet(scaledVertices, polygons);
        const SignedDistanceField field({{&sheet}});
        for (int k = 0; k < 300; ++k) {
            const Vector3f point = at(1 + 0.013f * k, 1 + 0.0117f * ((k * 37) % 300)) * scale;
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", point " << k);
            const auto sample = field.GetSample(point), tried = field.GetSampleByTryingEveryTriangle(point);
            ASSERT_TRUE(sample && tried);
            EXPECT_LT(sample->triangle, 2 * Cells * Cells);
            EXPECT_GT(Dot(sample->normal, up), 0.999f);
            EXPECT_EQ(sample->triangle, tried->triangle);
            EXPECT_EQ(sample->normal, tried->normal);
        }
    }
}

TEST(SignedDistance, PushesTheSameOnAnyNumberOfThreads) {
    const ShapesToSearch shapes;
    std::vector<Points> strands;
    for (int strand = 0; strand < 2000; ++strand) {
        const Vector3f root = shapes.points[strand % 600] * 2.0f, step(0.02f * std::sin(strand * 0.3f), -0.1f, 0.05f);
        Points& points = strands.emplace_back();
        for (int point = 0; point < 17; ++point) points.push_back(root + step * static_cast<float>(point));
    }
    PushAwayFromSurface pusher;
    pusher.distance_ = 0.2f;
    pusher.SetTargetCollisionObjects(shapes.meshes, 1);
    const auto push = [&] {
        TestHair hair = TestHair::FromStrands(strands);
        EXPECT_TRUE(pusher.Apply(hair, nullptr));
        return GetAllStrands(hair);
    };
    const std::vector<Points> pushed = WithThreads(1, push);
    int changed = 0;
    for (std::size_t i = 0; i < strands.size(); ++i) changed += pushed.at(i) != strands[i];
    EXPECT_GT(changed, 500);
    EXPECT_TRUE(pushed == WithThreads(8, push));
}

/// The points of the strands scaled by `scale` and pushed out of `mesh`, made at that scale, by `distance` scaled
/// alike, then scaled back.
Points PushAtScale(const std::vector<Points>& strands, const TestMesh& mesh, float distance, float scale) {
    PushAwayFromSurface pusher;
    pusher.distance_ = distance * scale;
    pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
    pusher.SetTargetCollisionObjects({{&mesh}}, -1);
    std::vector<Points> scaled = strands;
    for (Points& points : scaled)
        for (Vector3f& point : points) point *= scale;
    TestHair hair = TestHair::FromStrands(scaled);
    EXPECT_TRUE(pusher.Apply(hair, nullptr));
    Points pushed = GetAllVertices(hair);
    for (Vector3f& point : pushed) point /= scale;
    return pushed;
}

/// A tube of radius 0.05 along x, and a plate of two open sheets 0.01 apart facing out, at `scale`.
TestMesh MakeThinParts(float scale) {
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    constexpr int Sides = 6, Steps = 40;
    for (int step = 0; step <= Steps; ++step)
        for (int side = 0; side < Sides; ++side) {
            const float angle = 2 * Pi * static_cast<float>(side) / Sides;
            vertices.push_back(Vector3f(-2 + 0.1f * step, 0.05f * std::cos(angle), 0.05f * std::sin(angle)) * scale);
        }
    for (int step = 0; step < Steps; ++step)
        for (int side = 0; side < Sides; ++side) {
            const int at = step * Sides, next = (side + 1) % Sides;
            polygons.push_back({at + side, at + Sides + side, at + Sides + next, at + next});
        }
    constexpr int Columns = 40;
    for (const float z : {0.0f, 0.01f}) {
        const int first = static_cast<int>(vertices.size());
        for (int row = 0; row <= 1; ++row)
            for (int column = 0; column <= Columns; ++column)
                vertices.push_back(Vector3f(-2 + 0.1f * column, -0.6f + 0.2f * row, z) * scale);
        for (int column = 0; column < Columns; ++column) {
            std::vector<int> quad = {first + column, first + column + 1, first + Columns + 2 + column,
                                     first + Columns + 1 + column};
            if (z == 0) std::ranges::reverse(quad);
            polygons.push_back(quad);
        }
    }
    return TestMesh(std::move(vertices), polygons);
}

// Thin parts push a strand at any size as they push its copy at their own size, scaled: a tube thinner than the
// distance and two sheets closer than it, met head on, at a slant and along.
TEST(PushAwayAtAnyScale, PushesOverThinPartsAsAtTheirOwnSize) {
    std::vector<Points> strands;
    for (int i = 0; i < 24; ++i) {
        const float x = -1.7f + 0.13f * i, y = i % 2 ? 0.02f * i - 0.25f : -0.5f + 0.003f * i;
        const Vector3f root(x, y, 0.6f), step(0.05f * std::sin(i * 0.9f), 0.03f * std::cos(i * 1.7f), -0.09f);
        Points& points = strands.emplace_back();
        for (int point = 0; point < 16; ++point) points.push_back(root + step * static_cast<float>(point));
    }
    const auto push = [&](float scale) { return PushAtScale(strands, MakeThinParts(scale), 0.1f, scale); };
    const Points whole = push(1);
    int moved = 0;
    for (std::size_t i = 0; i < strands.size(); ++i)
        moved += GetLargestDistance(Points(whole.begin() + 16 * i, whole.begin() + 16 * (i + 1)), strands[i]) > 0.01f;
    ASSERT_GT(moved, 16);
    // A ten-thousandth of the parts' size.
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_LT(GetLargestDistance(push(scale), whole), 4e-4f) << scale;
}

/// A closed prism of nine uneven sides about `centre`, facing out, whose flat caps of nine corners are cut into fans.
TestMesh MakePrism(const Vector3f& centre, float scale) {
    constexpr int Sides = 9;
    std::vector<Vector3f> vertices;
    for (const float y : {-3.0f, 3.0f})
        for (int side = 0; side < Sides; ++side) {
            const float angle = 2 * Pi * (static_cast<float>(side) + 0.3f * static_cast<float>(side % 2)) / Sides;
            vertices.push_back((centre + Vector3f(5 * std::cos(angle), y, 5 * std::sin(angle))) * scale);
        }
    std::vector<std::vector<int>> polygons;
    for (int side = 0; side < Sides; ++side) {
        const int next = (side + 1) % Sides;
        polygons.push_back({side, Sides + side, Sides + next, next});
        if (side < 2) continue;
        polygons.push_back({0, side - 1, side});
        polygons.push_back({2 * Sides - 1, 2 * Sides - side, 2 * Sides - 1 - side});
    }
    return TestMesh(std::move(vertices), polygons);
}

// Strands that hang straight down into a flat cap lay their segments on it the same way at any size. Hanging strands
// come out of a bend with a lean of a float step or two, whose way is only rounding and is another one at each size.
TEST(PushAwayAtAnyScale, LaysSegmentsThatPointIntoAFlatFaceAsAtTheirOwnSize) {
    const Vector3f centre(31.3f, -12.7f, 20.9f);
    std::vector<Points> strands;
    for (int i = 0; i < 24; ++i) {
        const float angle = 0.7f * static_cast<float>(i), radius = 0.17f * static_cast<float>(i);
        Points& points = strands.emplace_back();
        const Vector3f root = centre + Vector3f(radius * std::cos(angle), 5, radius * std::sin(angle));
        for (int point = 0; point < 8; ++point) {
            Vector3f at = root - Vector3f(0, 0.45f * static_cast<float>(point), 0);
            // Leans of up to two float steps either way in x and z, as rounding leaves them.
            for (const int axis : {0, 2})
                for (int step = 0; step < (i + point + axis) % 3; ++step)
                    at[axis] = std::nextafter(at[axis], (i + axis) % 2 ? INFINITY : -INFINITY);
            points.push_back(at);
        }
    }
    const auto push = [&](float scale) { return PushAtScale(strands, MakePrism(centre, scale), 0.3f, scale); };
    const Points whole = push(1);
    for (std::size_t i = 0; i < strands.size(); ++i)
        ASSERT_GT(GetLargestDistance(Points(whole.begin() + 8 * i, whole.begin() + 8 * (i + 1)), strands[i]), 0.5f);
    // A ten-thousandth of the prism's size.
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
        EXPECT_LT(GetLargestDistance(push(scale), whole), 1e-3f) << scale;
}

// An n-gon cut along an open border leaves upright slivers in the border's plane, and a point hanging under one lies in
// that plane but for rounding, beside the sliver's free edge or its lowest corner. It is behind no face: it is outside
// at every size and every float step either side of the plane, and is not thrown across; a point clearly in front of
// the sliver or behind it keeps its side.
TEST(PushAwayAtAnyScale, LeavesAPointInThePlaneOfAnUprightSliverOutside) {
    constexpr float Border = 51.1f;
    const Vector3f a(-36.2f, 0, Border), m(-31.7f, -2.5f, Border), b(-27.2f, 0.4f, Border);
    // Under the middle of the sliver's side from a to m, and under m.
    const Vector3f underSide = (a + m) / 2 + 5 * Vector3f(-2.5f, -4.5f, 0).normalized(),
                   underCorner = m - Vector3f(0, 6, 0);
    for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
        const TestMesh sheet({a * scale, m * scale, b * scale, Vector3f(-27.2f, -0.2f, Border - 4.5f) * scale,
                              Vector3f(-36.2f, 0.3f, Border - 4.5f) * scale},
                             {{0, 1, 2}, {0, 2, 3, 4}});
        const SignedDistanceField field({{&sheet}});
        PushAwayFromSurface pusher;
        pusher.distance_ = scale;
        pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
        pusher.SetTargetCollisionObjects({{&sheet}}, -1);
        for (const auto& [hanging, reach] : {std::pair(underSide, 5.0f), std::pair(underCorner, 6.0f)})
            for (int steps = -3; steps <= 3; ++steps) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << steps << " steps off, " << reach);
                Vector3f point = hanging * scale;
                for (int step = 0; step < std::abs(steps); ++step)
                    point.z() = std::nextafter(point.z(), steps < 0 ? -INFINITY : INFINITY);
                EXPECT_NEAR(field.GetSample(point)->distance, reach * scale, 1e-4f * scale);
                const Points strand = {Vector3f(-31.7f, 0.2f, Border - 2) * scale, point};
                TestHair hair = TestHair::FromStrands({strand});
                ASSERT_TRUE(pusher.Apply(hair, nullptr));
                EXPECT_EQ(GetAllVertices(hair), strand);
            }
        for (const float side : {-1.0f, 1.0f})
            EXPECT_EQ(field.GetSample((underSide + Vector3f(0, 0, 0.01f * side)) * scale)->distance > 0, side > 0)
                << scale;
    }
}

/// A point of the sheet below at `scale`: its frame turned about the vertical by `turn`, and moved away from the
/// origin.
Vector3f PlaceOnSheetWithFin(const Vector3f& local, float turn, float scale) {
    const float c = std::cos(turn), s = std::sin(turn);
    return (Vector3f(c * local.x() + s * local.z(), local.y(), c * local.z() - s * local.x()) +
            Vector3f(4.1666665f, -1.65f, 17.1f)) *
           scale;
}

/// Two up-facing faces either side of a bumpy edge that dips between its ends, which both faces cut off: each keeps
/// the dip's points as upright slivers, back to back, a fin of no thickness under the sheet whose inner corners and
/// sides belong to nothing else. The slivers are cut from other corners on each side, as two faces' cuts are.
TestMesh MakeSheetWithFin(float turn, float scale) {
    // The fin's inner corners are those that the test below hangs points under.
    std::vector<Vector3f> vertices = {
        {0, 0, 0}, {0, -0.3317f, 1.4291f}, {0, -0.40913f, 2.7133f}, {0, 0.0213f, 4.1667f}};
    for (const float x : {-4.2f, 4.2f})
        for (const float z : {0.0f, 4.17f}) vertices.emplace_back(x, 0.13f * x, z);
    for (Vector3f& vertex : vertices) vertex = PlaceOnSheetWithFin(vertex, turn, scale);
    return TestMesh(vertices, {{0, 4, 5, 3}, {0, 3, 7, 6}, {0, 1, 2}, {0, 2, 3}, {3, 2, 1}, {3, 1, 0}});
}

// Under a fin of two upright slivers back to back, the pseudonormals of its inner corners and sides cancel out to
// rounding, whose way would give a point under them a side, another one at each size. The fin has no inside: a point
// closest to it is outside, as it is beside a single sliver's border, and a strand hanging there is left alone.
TEST(PushAwayAtAnyScale, LeavesAPointUnderAFinOfBackToBackSliversOutside) {
    // Under the fin's two inner corners, leaning away from its sides there, and under its lower side, a little to
    // either side of its plane.
    const Vector3f first(0, -0.3317f, 1.4291f), second(0, -0.40913f, 2.7133f);
    std::vector<Vector3f> hanging;
    for (int i = 0; i < 36; ++i) {
        const float lean = 0.05f + 0.01f * static_cast<float>(i % 7), depth = 2.1f + 0.07f * static_cast<float>(i % 13);
        const float aside = 0.03f * std::sin(1.7f * static_cast<float>(i));
        if (i % 3 == 0) hanging.push_back(first + depth * Vector3f(aside, -1, -lean));
        if (i % 3 == 1) hanging.push_back(second + depth * Vector3f(aside, -1, lean));
        if (i % 3 == 2)
            hanging.push_back(Lerp(first, second, static_cast<float>(i) / 36) + depth * Vector3f(aside, -1, 0));
    }
    for (int turns = 0; turns < 12; ++turns)
        for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
            const float turn = 0.5236f * static_cast<float>(turns);
            const TestMesh sheet = MakeSheetWithFin(turn, scale);
            const SignedDistanceField field({{&sheet}});
            PushAwayFromSurface pusher;
            pusher.distance_ = 1.5f * scale;
            pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
            pusher.SetTargetCollisionObjects({{&sheet}}, -1);
            for (const Vector3f& offset : hanging) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", turned " << turn << ", at " << offset);
                const Vector3f point = PlaceOnSheetWithFin(offset, turn, scale);
                EXPECT_GT(field.GetSample(point)->distance, 2 * scale);
                const Points strand = {PlaceOnSheetWithFin(Vector3f(0, 5, offset.z()), turn, scale), point};
                TestHair hair = TestHair::FromStrands({strand});
                ASSERT_TRUE(pusher.Apply(hair, nullptr));
                EXPECT_EQ(GetAllVertices(hair), strand);
            }
        }
}

// A block with a narrow notch cut into its top, one of whose walls holds a thin but real triangle along the notch's
// bottom. The walls' normals nearly cancel at that bottom, yet what is left of them is far more than rounding: a point
// in the block below the notch is inside, at any size.
TEST(SignedDistance, APointBelowANarrowNotchWithAThinTriangleAlongItsBottomIsInside) {
    for (const float degrees : {1.0f, 3.0f})
        for (const float scale : {0.01f, 0.37f, 1.0f, 7.3f, 100.0f}) {
            const float w = std::tan(degrees / 2 * Pi / 180);
            // The block's section, anticlockwise, drawn along z from 0 to 4; the notch bottom is corner 4.
            const std::vector<std::pair<float, float>> section = {{-2, -2}, {2, -2}, {2, 0}, {w, 0},
                                                                  {0, -1},  {-w, 0}, {-2, 0}};
            std::vector<Vector3f> vertices;
            for (const float z : {0.0f, 4.0f})
                for (const auto& [x, y] : section) vertices.push_back(Vector3f(x, y, z) * scale);
            const int n = static_cast<int>(section.size());
            // A corner on the notch wall from corner 3 down to 4, 1e-4 of the wall above its bottom.
            vertices.push_back(Vector3f(1e-4f * w, -1 + 1e-4f, 2) * scale);
            const int e = 2 * n;
            std::vector<std::vector<int>> faces;
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n;
                if (i == 3)
                    for (const auto& [from, to] :
                         {std::pair(i, j), std::pair(j, j + n), std::pair(j + n, i + n), std::pair(i + n, i)})
                        faces.push_back({e, from, to});
                else
                    faces.push_back({i, j, j + n, i + n});
            }
            for (const std::vector<int>& cap : {std::vector{0, 1, 4}, {1, 2, 3}, {1, 3, 4}, {0, 4, 5}, {0, 5, 6}}) {
                faces.push_back({cap[0] + n, cap[1] + n, cap[2] + n});
                faces.push_back({cap[0], cap[2], cap[1]});
            }
            const TestMesh block(vertices, faces);
            const SignedDistanceField field({{&block}});
            for (const float depth : {0.1f, 0.3f, 0.6f})
                for (const float z : {0.5f, 1.3f, 2.0f, 3.1f}) {
                    SCOPED_TRACE(testing::Message()
                                 << degrees << " degrees, scale " << scale << ", depth " << depth << ", z " << z);
                    EXPECT_LT(field.GetSample(Vector3f(0, -1 - depth, z) * scale)->distance, 0);
                    EXPECT_GT(field.GetSample(Vector3f(0, -1 + depth, z) * scale)->distance, 0);
                    EXPECT_LT(field.GetSample(Vector3f(1, -1, z) * scale)->distance, 0);
                }
        }
}

// Two closed boxes with a slot 0.3 wide between them, narrower than the distance. A point pushed out of one wall to
// the distance would go through the slot into the box across, and the next pass would throw it back: wherever it
// stopped, it was inside. It goes only halfway across instead, out of both, as far as the slot lets it stand.
TEST(PushAwayAtAnyScale, LeavesAPointInASlotNarrowerThanTheDistanceBetweenItsWalls) {
    constexpr float HalfGap = 0.15f;
    const Vector3f size(2.85f, 4, 4), centre(HalfGap + size.x() / 2, 0.3f, -0.2f);
    std::vector<Points> strands;
    for (const float lean : {-0.3f, -0.1f, 0.0f, 0.12f, 0.3f}) {
        const Vector3f step = 0.4f * Vector3f(lean, 0.05f, -1).normalized();
        Points& points = strands.emplace_back();
        for (int point = 0; point < 8; ++point) points.push_back(Vector3f(0, 0.1f, 1.5f) + step * point);
    }
    // Passes, whether segments keep their lengths, and whether the guide editor pushes, as it does with one pass
    // and whole smoothing.
    const std::vector<std::tuple<int, bool, bool>> settings = {{1, true, false},  {2, true, false},  {3, true, false},
                                                               {1, false, false}, {2, false, false}, {3, false, false},
                                                               {1, true, true}};
    // The boxes scaled by their points or by their matrices.
    for (const auto& [scale, byMatrix] : {std::pair(1.0f, false), std::pair(7.3f, false), std::pair(7.3f, true)})
        for (const auto& [passes, keepSegments, isGuideEditor] : settings) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << (byMatrix ? " by matrix" : "") << ", passes " << passes
                         << (keepSegments ? ", keeping segments" : "") << (isGuideEditor ? ", guide editor" : ""));
            const TestMesh box = TestMesh::Box(byMatrix ? size : size * scale);
            const float k = byMatrix ? scale : 1;
            const Vector3f at = centre * scale;
            const std::vector<PolygonMeshWithTransform> boxes = {
                {&box, {k, 0, 0, 0, k, 0, 0, 0, k, -at.x(), at.y(), at.z()}},
                {&box, {k, 0, 0, 0, k, 0, 0, 0, k, at.x(), at.y(), at.z()}}};
            PushAwayFromSurface pusher;
            pusher.distance_ = 0.5f * scale;
            pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
            if (isGuideEditor) {
                pusher.SetEditGuidesDefaults();
                pusher.smoothing_ = 1;
            }
            pusher.iterationCount_ = passes;
            pusher.preserveSegmentsLength_ = keepSegments;
            pusher.SetTargetCollisionObjects(boxes, -1);
            const SignedDistanceField field(boxes);
            std::vector<Points> scaled = strands;
            for (Points& points : scaled)
                for (Vector3f& point : points) point *= scale;
            TestHair hair = TestHair::FromStrands(scaled);
            ASSERT_TRUE(pusher.Apply(hair, nullptr));
            // The nearest and the farthest that a point stands from the boxes, and the farthest from the middle.
            float nearest = INFINITY, farthest = -INFINITY, aside = 0;
            for (const Points& points : GetAllStrands(hair))
                for (const Vector3f& point : Span(points).subspan(1)) {
                    const float distance = field.GetSample(point)->distance / scale;
                    nearest = std::min(nearest, distance), farthest = std::max(farthest, distance);
                    aside = std::max(aside, std::abs(point.x()) / scale);
                }
            EXPECT_NEAR(nearest, HalfGap, 2e-4f);
            EXPECT_NEAR(farthest, HalfGap, 2e-4f);
            EXPECT_LT(aside, 2e-4f);
        }
}

// A floor with a part standing in it, or an open sheet over it that faces up: a point just under the floor, whose way
// out leaves through that part or the sheet from its back, is inside it until it is past it. That part is no wall
// across a gap: the point goes out of both, as it would without the part, not halfway to it.
TEST(PushAwayAtAnyScale, PushesAPointOutThroughAPartThatItsWayOutLeaves) {
    const TestMesh floor = TestMesh::Box({6, 6, 2}), block = TestMesh::Box({2, 2, 1.3f}), sheet = TestMesh::Plane(2, 2);
    const Xform3f belowFloor = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1};
    struct Case {
        const char* name;
        const TestMesh& part;
        Xform3f place;
    };
    // Each reaches 0.3 over the floor, which is less than the distance.
    const Case cases[] = {{"a block standing in the floor", block, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -0.35f}},
                          {"a sheet facing up", sheet, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.3f}}};
    for (const Case& test : cases)
        for (const int passes : {1, 3})
            for (const bool keepSegments : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << test.name << ", passes " << passes << (keepSegments ? ", keeping segments" : ""));
                const std::vector<PolygonMeshWithTransform> meshes = {{&floor, belowFloor}, {&test.part, test.place}};
                PushAwayFromSurface pusher;
                pusher.distance_ = 0.5f;
                pusher.iterationCount_ = passes;
                pusher.preserveSegmentsLength_ = keepSegments;
                pusher.SetTargetCollisionObjects(meshes, -1);
                TestHair hair = TestHair::FromStrands({{{0.1f, 0.05f, 0.6f}, {0.12f, 0.05f, -0.05f}}});
                ASSERT_TRUE(pusher.Apply(hair, nullptr));
                const Vector3f tip = GetAllVertices(hair).back();
                for (const PolygonMeshWithTransform& mesh : meshes)
                    EXPECT_GT(SignedDistanceField({&mesh, 1}).GetSample(tip)->distance, 0.1f) << "tip at " << tip;
            }
}

/// A card of eight by eight cells at height 0.3: a sheet doubled by a copy wound the other way, which comes first or
/// last, its back with points of its own or sharing those of its front.
TestMesh MakeDoubledSheet(bool isBackFirst, bool hasOwnPoints) {
    constexpr int Cells = 8;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    for (int side = 0; side < (hasOwnPoints ? 2 : 1); ++side)
        for (int i = 0; i <= Cells; ++i)
            for (int j = 0; j <= Cells; ++j) vertices.push_back(Vector3f(-1 + 0.25f * i, -1 + 0.25f * j, 0.3f));
    const int back = hasOwnPoints ? (Cells + 1) * (Cells + 1) : 0;
    for (int i = 0; i < Cells; ++i)
        for (int j = 0; j < Cells; ++j) {
            const int corner = i * (Cells + 1) + j, next = corner + Cells + 1;
            const std::vector<int> down = {corner, next, next + 1, corner + 1};
            std::vector<int> up(down.rbegin(), down.rend());
            for (int& index : up) index += back;
            polygons.push_back(isBackFirst ? up : down);
            polygons.push_back(isBackFirst ? down : up);
        }
    return TestMesh(vertices, polygons);
}

/// Where the doubled sheet stands, away from the origin, so that its points round as a mesh's do.
const Vector3f SheetCentre(31.3f, -12.7f, 20.9f);

/// Strands of two points hung from above the sheet to just under it, over its middle.
std::vector<Points> HangUnderTheSheet() {
    std::vector<Points> strands;
    for (int i = 0; i < 25; ++i) {
        const Vector3f at =
            SheetCentre + Vector3f(-0.83f + 0.071f * i, -0.77f + 0.063f * static_cast<float>((i * 7) % 25), 0);
        strands.push_back({at + Vector3f(0, 0, 0.6f), at + Vector3f(0.02f, 0, -0.05f)});
    }
    return strands;
}

/// The height over the sheet's centre of each strand's tip, the strands and the sheet scaled by `scale` and the
/// strands pushed out of the sheet and a floor one below it, to half a unit.
std::vector<float> PushUnderTheSheet(const TestMesh& sheet, const std::vector<Points>& strands, float scale) {
    const TestMesh floor = TestMesh::Box({6, 6, 2});
    const auto placeAt = [&](float height) {
        Xform3f place = Xform3f::Identity() * scale;
        place.setTranslation(Vector3f(SheetCentre.x(), SheetCentre.y(), height) * scale);
        return place;
    };
    PushAwayFromSurface pusher;
    pusher.distance_ = 0.5f * scale;
    pusher.tolerance_ = PushAwayFromSurface::ToleranceDefaultValue * scale;
    pusher.preserveSegmentsLength_ = false;
    pusher.SetTargetCollisionObjects({{&floor, placeAt(SheetCentre.z() - 1)}, {&sheet, placeAt(SheetCentre.z())}}, -1);
    std::vector<Points> scaled = strands;
    for (Points& points : scaled)
        for (Vector3f& point : points) point *= scale;
    TestHair hair = TestHair::FromStrands(scaled);
    EXPECT_TRUE(pusher.Apply(hair, nullptr));
    std::vector<float> heights;
    for (const Points& points : GetAllStrands(hair)) heights.push_back(points.back().z() / scale - SheetCentre.z());
    return heights;
}

// An open sheet over a floor, doubled by a copy wound the other way, faces a point pushed up out of the floor whichever
// of its faces a ray meets first, which is rounding's and another one at another size: the point goes halfway to the
// sheet, and never through it.
TEST(PushAwayAtAnyScale, StopsAPointHalfwayToASheetDoubledByACopyWoundTheOtherWay) {
    const std::vector<Points> strands = HangUnderTheSheet();
    for (const bool isCopyFirst : {false, true})
        for (const float scale : {1.0f, 0.37f, 7.3f, 100.0f}) {
            const std::vector<float> heights = PushUnderTheSheet(MakeDoubledSheet(isCopyFirst, false), strands, scale);
            ASSERT_EQ(heights.size(), strands.size());
            for (std::size_t i = 0; i < strands.size(); ++i)
                EXPECT_NEAR(heights[i], 0.15f, 1e-3f)
                    << "strand " << i << " at " << scale << (isCopyFirst ? ", the copy first" : "");
        }
}

// A card, a sheet doubled by a copy wound the other way, written with points of its own for each side as a card's
// back is, is pushed out of as the card whose sides share their points: hair hung beside and under its border, and
// under its middle, goes where it goes for that card, whichever side comes first, at any size. Taken apart, the border
// of each side had the normal of its own faces alone, and which side was the closest was rounding's.
TEST(PushAwayAtAnyScale, PushesOutOfACardWithPointsOfItsOwnForEachSideAsOutOfOneThatSharesThem) {
    std::vector<Points> strands = HangUnderTheSheet();
    for (int i = 0; i < 40; ++i) {
        const Vector3f at = SheetCentre + Vector3f(-1.2f + 0.06f * static_cast<float>(i), 1.05f, 0);
        strands.push_back({at + Vector3f(0, 0, 0.6f), at + Vector3f(0.02f, 0, -0.05f)});
    }
    const std::vector<float> shared = PushUnderTheSheet(MakeDoubledSheet(false, false), strands, 1);
    for (const bool isBackFirst : {false, true})
        for (const float scale : {1.0f, 0.37f, 7.3f, 100.0f}) {
            const std::vector<float> own = PushUnderTheSheet(MakeDoubledSheet(isBackFirst, true), strands, scale);
            for (std::size_t i = 0; i < strands.size(); ++i)
                EXPECT_NEAR(own[i], shared[i], 1e-4f)
                    << "strand " << i << " at " << scale << (isBackFirst ? ", the back first" : "");
        }
}

class PushAway : public testing::Test {
protected:
    PushAway() { PlaceFloor(0); }

    void PlaceFloor(float height) {
        pusher.SetTargetCollisionObjects({{&empty}, {&floor, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, height}}}, 1);
    }

    Points Pushed(const Points& points) {
        TestHair hair = TestHair::FromStrands({points});
        EXPECT_TRUE(pusher.Apply(hair, nullptr));
        return GetAllVertices(hair);
    }

    const TestMesh floor = TestMesh::Plane(100, 100), empty;
    PushAwayFromSurface pusher;
};

TEST_F(PushAway, LiftsPointsToTheDistanceAndKeepsSegments) {
    pusher.SetEditGuidesDefaults();
    pusher.distance_ = 0.5f;
    for (const Points& strand : {Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, Points{{0, 0, 1}, {0, 0, 0}, {0, 0, -1}}}) {
        const Points pushed = Pushed(strand);
        EXPECT_NEAR(pushed[1].z(), 0.5, 1e-5);
        EXPECT_NEAR(pushed[2].z(), 0.5, 1e-5);
        EXPECT_NEAR(GetPolylineLength(pushed), 2, 1e-5);
    }

    const Points lying{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const FunctionRamp rising([](float t) { return t; });
    pusher.distanceRamp_ = &rising;
    EXPECT_NEAR(Pushed(lying)[1].z(), 0.25, 1e-5);
    pusher.forceZeroDistanceToDistMesh_ = true;
    EXPECT_EQ(Pushed(lying), lying);

    TestHair hair = TestHair::FromStrands({lying});
    pusher.SetTargetCollisionObjects({{&empty}}, -1);
    EXPECT_FALSE(pusher.Apply(hair, nullptr));
}

TEST_F(PushAway, LeavesHiddenFrozenAndUnselectedStrandsAlone) {
    pusher.SetEditGuidesDefaults();
    const Points crossing{{0, 0, 1}, {0, 0, 0}, {0, 0, -1}};
    TestHair hair = TestHair::FromStrands({crossing, crossing, crossing, crossing});
    hair.SetHiddenStrandIdSet(std::vector<StrandId>{1});
    hair.SetFrozenStrandIdSet(std::vector<StrandId>{2});
    hair.SetSelectedStrandIdSet(std::vector<StrandId>{0, 1, 2});
    const auto moved = [&] {
        TestHair copy;
        copy.CopyFrom(hair);
        EXPECT_TRUE(pusher.Apply(copy, nullptr));
        std::vector<bool> moved;
        for (const std::vector<Vector3f>& strand : GetAllStrands(copy)) moved.push_back(strand != crossing);
        return moved;
    };
    EXPECT_THAT(moved(), testing::ElementsAre(true, false, false, true));
    pusher.affectSelectedOnly_ = true;
    EXPECT_THAT(moved(), testing::ElementsAre(true, false, false, false));
}

TEST_F(PushAway, SmoothsAndRecoversAsFarAsPlasticityLets) {
    Points falling;
    for (int i = 0; i < 10; ++i) falling.emplace_back(i, 0, 3 - i);
    const Points smooth = Pushed(falling);
    pusher.smoothing_ = 0;
    EXPECT_GT(GetLargestDistance(Pushed(falling), smooth), 0.01f);

    pusher.recoveryRate_ = 0.25f;
    for (const float plasticity : {0.0f, 1.0f}) {
        pusher.plasticity_ = plasticity;
        pusher.preserveState_ = false;
        Pushed(falling);
        pusher.preserveState_ = true;
        PlaceFloor(0);
        const Points bent = Pushed(falling);
        PlaceFloor(-50);
        EXPECT_GT(GetLargestDistance(Pushed(falling), falling), 1);
        for (int frame = 0; frame < 4; ++frame) Pushed(falling);
        EXPECT_LT(GetLargestDistance(Pushed(falling), plasticity > 0 ? bent : falling), 1e-3);
    }
}

// Whether a point is pushed at all turns on its tolerance, and a point that rounding leaves just past it at one scale
// and just short of it at another must not smooth its strand wholly at the one and not at all at the other: the
// smoothing comes in over the tolerance past it.
TEST_F(PushAway, SmoothsAStrandJustPastTheToleranceByLittle) {
    const float tolerance = PushAwayFromSurface::ToleranceDefaultValue;
    pusher.distance_ = 0.5f;
    const auto zigzag = [&](float tipShortBy) {
        Points points;
        for (int i = 0; i < 9; ++i) points.emplace_back(0.5f * (i % 2), 0, 8.5f - i);
        points.back() = {0, 0, 0.5f - tipShortBy * tolerance};
        return points;
    };
    const Points within = Pushed(zigzag(0.99f));
    EXPECT_EQ(within, zigzag(0.99f));
    const float whole = GetLargestDistance(Pushed(zigzag(3)), within);
    ASSERT_GT(whole, 0.05f) << "a strand pushed past the tolerance by more than it is smoothed";
    for (const float past : {1.01f, 1.1f})
        EXPECT_LT(GetLargestDistance(Pushed(zigzag(past)), within), 2 * (past - 1) * whole) << past;
}

// A new strand takes the push of its nearest known strands that Push Away works on, not that of a strand hidden since
// its push, whose kept state stands where it was left while the others recover.
TEST_F(PushAway, ANewStrandTakesThePushOfTheNeighboursThatItPushes) {
    pusher.preserveState_ = true;
    pusher.recoveryRate_ = 0.5f;
    pusher.smoothing_ = 0;
    Points falling;
    for (int i = 0; i < 6; ++i) falling.emplace_back(0.3f * static_cast<float>(i), 0, 2 - static_cast<float>(i));
    const auto shifted = [&](float x) {
        Points points = falling;
        for (Vector3f& point : points) point += Vector3f(x, 0, 0);
        return points;
    };
    const std::vector<StrandId> hidden = {1};
    const auto apply = [&](TestHair hair, bool hide) {
        if (hide) hair.SetHiddenStrandIdSet(hidden);
        EXPECT_TRUE(pusher.Apply(hair, nullptr));
        return GetAllStrands(hair);
    };
    const TestHair known = TestHair::FromStrands({falling, shifted(0.5f)}).WithIdsFrom(0);
    const TestHair grown = TestHair::FromStrands({falling, shifted(0.5f), shifted(0.55f)}).WithIdsFrom(0);
    const StrandPoints pushed = apply(known, false);
    ASSERT_GT(GetLargestDistance(pushed[0], falling), 0.1f);
    PlaceFloor(-50);
    const StrandPoints recovering = apply(known, true);
    ASSERT_EQ(recovering[1], shifted(0.5f)) << "a hidden strand is left as it came";
    ASSERT_GT(GetLargestDistance(recovering[0], pushed[0]), 0.01f);

    const StrandPoints carried = apply(grown, true);
    EXPECT_EQ(carried[1], shifted(0.5f));
    ASSERT_EQ(carried[2].size(), falling.size());
    for (std::size_t point = 0; point < falling.size(); ++point)
        EXPECT_THAT(carried[2][point], IsNear(carried[0][point] + Vector3f(0.55f, 0, 0), 1e-5f)) << "point " << point;
}

}  // namespace
}  // namespace Quorvel::Plumara
