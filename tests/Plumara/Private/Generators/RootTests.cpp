#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/Roots/RootIds.h"
#include "Plumara/Private/Generators/Roots/SampleElimination.h"
#include "Plumara/Private/Hair/StrandIdMap.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

#include <gmock/gmock.h>
#include <array>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <set>

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using enum RootGenerator::RootGenerationMethod;
using Points = std::vector<Vector3f>;

struct Planting {
    Planting(TestMesh surface, RootGenerator::RootGenerationMethod method, int count) : mesh(std::move(surface)) {
        generator.rootGenerationMethod_ = method;
        generator.rootCount_ = count;
        generator.SetDistributionMesh(&mesh);
    }

    /// The roots in object space.
    Points Grow() {
        generator.GenRoots();
        generator.UpdateState();
        return mesh.GetVertices(guides.ReadSurfaceDependencies(), false);
    }

    TestMesh mesh;
    TestHair guides = TestHair::Guides();
    GuidesFromMeshGenerator generator{&guides};
};

/// The mean distance to the nearest neighbour.
float GetSpacing(const Points& points) {
    float sum = 0;
    for (const Vector3f& a : points) {
        float nearest = 1e30f;
        for (const Vector3f& b : points)
            if (&a != &b) nearest = std::min(nearest, Distance(a, b));
        sum += nearest;
    }
    return sum / points.size();
}

Points Where(Points points, bool (*keep)(const Vector3f&)) {
    std::erase_if(points, std::not_fn(keep));
    return points;
}

TEST(Roots, EachMethodPlantsItsNumberOnTheAllowedFacesOnly) {
    const struct {
        RootGenerator::RootGenerationMethod method;
        int count, tolerance;
    } cases[] = {{Uniform, 400, 41}, {RandomUV, 400, 1},  {RandomArea, 400, 1}, {RandomFace, 400, 1},
                 {Vertex, 25, 0},    {FaceCenter, 16, 0}, {Even, 400, 1},       {CopyInput, 0, 0}};
    for (const auto& [method, count, tolerance] : cases) {
        SCOPED_TRACE(method);
        Planting planting(TestMesh::Plane(4, 4, 4, 4), method, 400);
        EXPECT_NEAR(planting.Grow().size(), count, tolerance);

        // The last quad, which is triangles 30 and 31.
        for (const bool byMaterial : {false, true}) {
            Planting filtered(TestMesh::Plane(4, 4, 4, 4), method, 400);
            byMaterial ? filtered.mesh.SetFaceMaterialId(15, 3) : filtered.mesh.SelectFace(15);
            filtered.generator.useMaterialId_ = byMaterial;
            filtered.generator.materialId_ = 3;
            const Points roots = filtered.Grow();
            EXPECT_EQ(roots.empty(), method == CopyInput);
            for (const Vector3f& root : roots) EXPECT_GT(std::min(root.x(), root.y()), 0.999f);
        }
    }
}

// A triangle's candidates numbered its roots in a block of 10,000 ids, so that past 10,000 candidates they took the
// ids of the next triangle's first ones. Where ids must be unique, each further 10,000 of a triangle now takes a block
// after those of all the mesh's triangles, the r-th that of triangle t + r x (the triangle count); the first 10,000
// keep their ids. Guides keep the ids of their candidates, which a scene's edits name.
TEST(Roots, PastTenThousandCandidatesOnATriangleTakeBlocksBeyondTheMeshsTriangles) {
    const auto getIds = [](RootGenerator::RootGenerationMethod method, int count, bool unique) {
        Planting planting(TestMesh::Plane(1, 1, 1, 1), method, count);
        // The guides' generator keeps the candidates' ids unless told otherwise.
        if (unique) planting.generator.uniqueRootIds_ = true;
        RootGenerator::Roots roots;
        method == Uniform ? planting.generator.GenRootsUniform(roots)
                          : (void)planting.generator.GenRootsRandom(roots, nullptr);
        std::vector<std::vector<StrandId>> ids(2);
        for (const RootGenerator::Root& root : roots) ids.at(root.position.faceIndex).push_back(root.id);
        for (std::vector<StrandId>& ofTriangle : ids) std::ranges::sort(ofTriangle);
        return ids;
    };
    // Every candidate is planted: triangle t's are ids of t's blocks, from its first, or t's candidates' ids.
    const auto getBlocks = [](int triangle, int count, bool unique) {
        std::vector<StrandId> ids;
        for (int candidate = 0; candidate < count; ++candidate)
            ids.push_back(unique ? (triangle + 2 * (candidate / 10000)) * 10000 + candidate % 10000
                                 : triangle * 10000 + candidate);
        return ids;
    };
    for (const auto method : {Uniform, RandomUV, RandomArea, RandomFace}) {
        for (const int count : {19000, 50000}) {
            for (const bool unique : {true, false}) {
                SCOPED_TRACE(testing::Message() << "method " << method << ", count " << count << ", unique " << unique);
                const std::vector<std::vector<StrandId>> ids = getIds(method, count, unique);
                ASSERT_NEAR(ids[0].size() + ids[1].size(), count, method == Uniform ? count / 50 : 0);
                std::vector<StrandId> shared;
                std::ranges::set_intersection(ids[0], ids[1], std::back_inserter(shared));
                // Without, triangle 0's candidates past 10,000 take ids of triangle 1's first ones.
                EXPECT_EQ(shared.empty(), unique || ids[0].size() <= 10000)
                    << shared.size() << " ids of both triangles";
                for (const int triangle : {0, 1})
                    EXPECT_TRUE(ids[triangle] == getBlocks(triangle, ids[triangle].size(), unique))
                        << "triangle " << triangle;
                EXPECT_TRUE(WithThreads(1, [&] { return getIds(method, count, unique); }) == ids) << "on one thread";
            }
        }
    }

    // Even keeps roots of all those blocks, each of its own id, and the same roots whether ids must be unique or not.
    const auto even = [](bool unique) {
        Planting planting(TestMesh::Plane(1, 1, 1, 1), Even, 12000);
        planting.generator.uniqueRootIds_ = unique;
        RootGenerator::Roots roots;
        planting.generator.GenRootsEven(roots, -1);
        return roots;
    };
    const RootGenerator::Roots roots = even(true), ofCandidates = even(false);
    ASSERT_NEAR(roots.size(), 12000, 1);
    ASSERT_EQ(roots.size(), ofCandidates.size());
    std::set<StrandId> ids;
    int strays = 0, moved = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const RootGenerator::Root& root = roots[i];
        strays += root.id / 10000 % 2 != static_cast<StrandId>(root.position.faceIndex);
        moved += !(root.position == ofCandidates[i].position);
        ids.insert(root.id);
    }
    EXPECT_EQ(strays, 0) << "roots with ids of the other triangle's blocks";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(ids.size(), roots.size());
    EXPECT_GT(*ids.rbegin(), 40000u);
}

/// Plants each candidate with a probability of `fraction`, as a viewport's share of a render's roots.
struct SharePlanter : RootGenerator {
    SharePlanter() : RootGenerator(OperatorType::GuidesFromMesh, GuidesFromMeshGenerator::GetOperatorDefinition()) {
        uniqueRootIds_ = true;
        rootGenerationMethod_ = RandomArea;
    }
    bool CanPlantRoot(const Vector3f&, const MeshSurfacePosition&, float& value, float random) const override {
        value = 1;
        return random < fraction;
    }
    float fraction = 1;
};

// Ids of t x 10000 and past passed 2^32 on a mesh of more than 429,496 triangles and wrapped onto the ids of the first
// triangles' candidates: triangle 429,497 + t numbers its first from t x 10000 + 2,704 on. Two render roots shared an
// id and the strand store hashed the later, which a share without the earlier did not. Here the first 200 triangles
// take over 2,714 candidates each, the next 200 from 429,497 on ten each, whose ids wrap onto theirs, and the rest
// one: a share's root carries the render's id of its root at each share, and every root of the render an id of its
// own.
TEST(Roots, PastTwoToTheThirtyTwoIdsOfAShareAreThoseOfTheRenderAndUnique) {
    constexpr int Large = 200, Wrapping = 429'497, Small = Wrapping + 2 * Large;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> triangles;
    for (int triangle = 0; triangle < Large + Small; ++triangle) {
        // Rows of a thousand, near the origin, so that the small ones keep their area in floats.
        const float x = 3.0f * static_cast<float>(triangle % 1000), y = 3.0f * static_cast<float>(triangle / 1000);
        // 3,000 units of area, 10 and 1.
        const bool isLarge = triangle < Large, isMeeting = triangle >= Wrapping && triangle < Wrapping + Large;
        const float side = isLarge ? 60 : isMeeting ? 5 : 1, height = isLarge ? 100 : isMeeting ? 4 : 2;
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {{x, y, 0}, {x + side, y, 0}, {x, y + height, 0}});
        triangles.push_back({first, first + 1, first + 2});
    }
    const TestMesh mesh(std::move(vertices), triangles);
    const auto plant = [&](float fraction) {
        SharePlanter planter;
        planter.rootCount_ = Large * 3000 + Large * 10 + Small - 2 * Large;
        planter.fraction = fraction;
        planter.SetDistributionMesh(&mesh);
        RootGenerator::Roots roots;
        EXPECT_TRUE(planter.GenRootsRandom(roots, nullptr));
        return roots;
    };
    // A root is where it is: its triangle, and its weights, which its candidate draws.
    using Place = std::pair<int, std::array<float, 3>>;
    const auto getPlace = [](const RootGenerator::Root& root) {
        const Vector3f& weights = root.position.barycentricCoordinate;
        return Place{root.position.faceIndex, {weights.x(), weights.y(), weights.z()}};
    };
    // The ids that the strands of a hair take, of the roots whose ids pass 2^32, by where they stand.
    const auto getIds = [&](const RootGenerator::Roots& roots) {
        std::vector<StrandId> wanted;
        for (const RootGenerator::Root& root : roots) wanted.push_back(root.id);
        const Core::Array<StrandId> ids = MakeStrandIdsUnique(wanted);
        std::map<Place, StrandId> byPlace;
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i].position.faceIndex >= Wrapping) byPlace.emplace(getPlace(roots[i]), ids[i]);
        return byPlace;
    };

    const RootGenerator::Roots rendered = plant(1);
    std::map<int, int> perTriangle;
    for (const RootGenerator::Root& root : rendered) ++perTriangle[root.position.faceIndex];
    ASSERT_GT(perTriangle[0], 2714);
    ASSERT_GT(perTriangle[Large - 1], 2714);
    int meeting = 0;
    for (int triangle = Wrapping; triangle < Wrapping + Large; ++triangle) meeting += perTriangle[triangle];
    ASSERT_GT(meeting, 9 * Large) << "roots on triangles whose ids wrap onto those of the large ones";
    std::vector<StrandId> ids;
    int kept = 0, keptWrapped = 0, wrapped = 0;
    for (const RootGenerator::Root& root : rendered) {
        ids.push_back(root.id);
        const int triangle = root.position.faceIndex;
        const std::uint64_t number = std::uint64_t{10000} * static_cast<std::uint64_t>(triangle);
        // Below 2^32 as ever, and past it, on triangles whose wrapped ids meet no other candidate's.
        if (triangle < Wrapping) kept += root.id >= number && root.id < number + 10000;
        if (triangle >= Wrapping + Large) {
            ++wrapped;
            keptWrapped += root.id / 10000 == static_cast<StrandId>(number % (std::uint64_t{1} << 32) / 10000);
        }
    }
    const Core::Array<StrandId> unique = MakeStrandIdsUnique(ids);
    EXPECT_EQ(std::ranges::mismatch(unique, ids).in1 - unique.begin(), std::ssize(ids)) << "render roots of shared ids";
    EXPECT_EQ(kept, std::ranges::count_if(rendered, [](auto& root) { return root.position.faceIndex < Wrapping; }));
    EXPECT_EQ(keptWrapped, wrapped);

    const std::map<Place, StrandId> render = getIds(rendered);
    for (const float fraction : {1.0f, 0.5f, 0.1f}) {
        SCOPED_TRACE(fraction);
        const std::map<Place, StrandId> share = getIds(plant(fraction));
        EXPECT_NEAR(double(share.size()), fraction * double(render.size()), 0.1 * double(render.size()));
        std::vector<StrandId> strays;
        for (const auto& [place, id] : share) {
            const auto found = render.find(place);
            if (found == render.end() || found->second != id) strays.push_back(id);
        }
        EXPECT_THAT(strays, IsEmpty()) << "of " << share.size() << " share roots past 2^32";
    }
    EXPECT_TRUE(WithThreads(1, [&] { return getIds(plant(1)); }) == render) << "on one thread";
}

// A triangle's candidates past its first 10,000 take the blocks of triangle t + r x (the triangle count), which pass
// 2^32 on fewer triangles than 429,497 where one takes many blocks: 50,000 triangles, one of 100,000 candidates, whose
// blocks from the ninth on wrap onto the ids of the first triangles. Every candidate gets an id of its own, and those
// below 2^32 keep theirs, on any other number of candidates of the wrapping ones.
TEST(Roots, IdsOfManyBlocksPastTwoToTheThirtyTwoAreUniqueAndKeepThoseBelow) {
    constexpr int TriangleCount = 50'000;
    const auto getIds = [](int wrappingCount) {
        std::vector<int> offered(TriangleCount, 3);
        offered[1] = wrappingCount;
        const RootIds ids(offered);
        std::vector<StrandId> all;
        for (int triangle = 0; triangle < TriangleCount; ++triangle)
            for (int candidate = 0; candidate < offered[triangle]; ++candidate)
                all.push_back(ids.Get(triangle, static_cast<StrandId>(triangle) * 10000 + candidate));
        return all;
    };
    for (const int wrappingCount : {100'000, 90'004}) {
        SCOPED_TRACE(wrappingCount);
        const std::vector<StrandId> ids = getIds(wrappingCount);
        std::vector<StrandId> sorted = ids;
        std::ranges::sort(sorted);
        EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end()) << "ids that two candidates share";
        int kept = 0, below = 0;
        for (int triangle = 0, k = 0; triangle < TriangleCount; ++triangle)
            for (int candidate = 0; candidate < (triangle == 1 ? wrappingCount : 3); ++candidate, ++k) {
                const std::uint64_t number = RootIds::GetNumber(triangle, candidate, TriangleCount);
                if (number >= std::uint64_t{1} << 32) continue;
                ++below;
                kept += ids[k] == number;
            }
        EXPECT_EQ(kept, below);
        EXPECT_EQ(below, 3 * (TriangleCount - 1) + 90'000);
    }
}

// A face's whole candidates come from its running share of the area, and on a mesh of any size nearly all faces get
// the same: only where a running share lies within the rounding of the mesh's points of a whole number may a root pass
// to the next face. The shares add up to the count, with no fraction left over for the last face.
TEST(Roots, RandomOnesAreNearlyTheSameCandidatesOnAMeshOfAnySize) {
    constexpr int Count = 200000;
    const auto plant = [&](RootGenerator::RootGenerationMethod method, float radius) {
        Planting planting(TestMesh::Sphere(radius, 32, 16), method, Count);
        RootGenerator::Roots roots;
        RootGenerator::GenRandomStats stats;
        EXPECT_TRUE(planting.generator.GenRootsRandom(roots, &stats));
        EXPECT_EQ(stats.generatedRootCount, Count);
        EXPECT_EQ(roots.size(), Count);
        std::vector<int> counts(planting.mesh.GetTriangleCount());
        for (const RootGenerator::Root& root : roots) ++counts.at(root.position.faceIndex);
        return counts;
    };
    for (const auto method : {RandomUV, RandomFace}) plant(method, 1);

    const std::vector<int> whole = plant(RandomArea, 50);
    for (const float radius : {0.5f, 3000.0f}) {
        const std::vector<int> counts = plant(RandomArea, radius);
        int otherCount = 0;
        for (size_t face = 0; face < counts.size(); ++face) otherCount += counts[face] != whole[face];
        EXPECT_LE(otherCount, std::ssize(counts) / 50) << radius;
    }

    // Two and a half roots a face: two and three in turn along the shuffled order.
    Planting planting(TestMesh::Plane(1, 1, 5, 1), RandomFace, 25);
    RootGenerator::Roots roots;
    planting.generator.GenRootsRandom(roots, nullptr);
    std::vector<int> counts(10);
    for (const RootGenerator::Root& root : roots) ++counts.at(root.position.faceIndex);
    std::ranges::sort(counts);
    EXPECT_THAT(counts, ElementsAre(2, 2, 2, 2, 2, 3, 3, 3, 3, 3));
}

// Faces that the filters leave out keep their whole roots to themselves: however vast their area, or not finite, the
// faces that are planted get their share of the count, and the walk ends.
TEST(Roots, FacesLeftOutTakeNothingFromThePlantedOnesHoweverLarge) {
    constexpr int Columns = 11, Rows = 10, Count = 20000;
    for (const float far : {1e3f, 1e9f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(far);
        Planting planting(TestMesh::Plane(Columns, Rows, Columns, Rows), RandomArea, Count);
        // The last column of unit quads is left out, and stretched out to `far`.
        for (int quad = 0; quad < Columns * Rows; ++quad) planting.mesh.SelectFace(quad, quad % Columns != Columns - 1);
        std::vector<Vector3f> vertices(planting.mesh.GetVertexCount());
        planting.mesh.GetVertices(0, std::ssize(vertices), vertices.data());
        for (Vector3f& vertex : vertices)
            if (vertex.x() > Columns / 2.0f - 0.5f) vertex.x() = far;
        planting.mesh.SetVertices(0, std::ssize(vertices), vertices.data());

        RootGenerator::Roots roots;
        ASSERT_TRUE(planting.generator.GenRootsRandom(roots, nullptr));
        EXPECT_EQ(roots.size(), Count);
        std::vector<int> counts(planting.mesh.GetTriangleCount());
        for (const RootGenerator::Root& root : roots) ++counts.at(root.position.faceIndex);
        // A hundred a triangle, but for one passed on where a running share rounds just short of a whole number.
        for (int triangle = 0; triangle < std::ssize(counts); ++triangle)
            EXPECT_NEAR(counts[triangle], triangle / 2 % Columns == Columns - 1 ? 0 : 100, 1) << triangle;
    }
}

/// A mesh whose points are read in double, as the host's are, and scaled and turned in double.
class MeshInDouble : public TestMesh {
public:
    MeshInDouble(const TestMesh& mesh, double scale, double angle) : TestMesh(mesh) {
        const Geometry::Vector3d axis = Geometry::Vector3d(3, 1, 4).normalized();
        const double cosine = std::cos(angle), sine = std::sin(angle);
        std::vector<Vector3f> rounded;
        for (const Vector3f& vertex : mesh.GetPositions()) {
            const Geometry::Vector3d point(vertex);
            points_.push_back((point * cosine + Cross(axis, point) * sine + axis * (Dot(axis, point) * (1 - cosine))) *
                              scale);
            rounded.push_back(Vector3f(points_.back()));
        }
        SetVertices(0, std::ssize(rounded), rounded.data());
    }

    using TestMesh::GetVertices;
    void GetVertices(int first, int count, Geometry::Vector3d* out) const override {
        std::copy_n(points_.begin() + first, count, out);
    }

private:
    std::vector<Geometry::Vector3d> points_;
};

/// The roots' places by their ids, thinned by the density map if there is one.
std::map<StrandId, MeshSurfacePosition> PlantRoots(const IPolygonMeshSA& mesh,
                                                   RootGenerator::RootGenerationMethod method, int count,
                                                   const ITextureMapSA* density = nullptr) {
    TestHair guides = TestHair::Guides();
    GuidesFromMeshGenerator generator(&guides);
    generator.rootGenerationMethod_ = method;
    generator.rootCount_ = count;
    generator.SetDistributionMesh(&mesh);
    if (density) generator.densityMap_.Set(density, false);
    generator.GenRoots();
    std::map<StrandId, MeshSurfacePosition> roots;
    const std::vector<StrandId> ids = guides.GetStrandIds();
    const Span<const MeshSurfacePosition> positions = guides.ReadSurfaceDependencies();
    for (int root = 0; root < positions.size(); ++root) roots.emplace(ids.at(root), positions[root]);
    return roots;
}

// On a grid, whose faces are all of one size, the running shares of the candidates come to whole numbers exactly, and
// no rounding of the scaled or turned points may pass a candidate to another face: the roots are the same. So too on
// the faces of a box, around a tube, on the selected faces of a grid and where a density map thins the roots.
TEST(Roots, ByAreaPlantTheSameOnAGridAtAnySizeOrTurn) {
    TestMesh facingY = TestMesh::Plane(10, 10, 10, 10);
    facingY.Transform(Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f()));
    const TestMesh facingZ = TestMesh::Plane(10, 10, 20, 20);
    TestMesh selected = facingZ;
    for (int face = 0; face < 400; face += 3) selected.SelectFace(face);
    TestMesh tube = TestMesh::Plane(2 * std::numbers::pi_v<float>, 4, 24, 6);
    std::vector<Vector3f> around = tube.GetPositions();
    for (Vector3f& point : around) point = Vector3f(std::cos(point.x()), point.y(), std::sin(point.x()));
    tube.SetVertices(0, std::ssize(around), around.data());
    const TestMesh box = TestMesh::Box();
    const FunctionTextureMap half(0.5f);
    const std::pair<const TestMesh&, const ITextureMapSA*> cases[] = {
        {facingY, nullptr}, {facingZ, nullptr}, {box, nullptr}, {tube, nullptr}, {selected, nullptr}, {facingZ, &half}};
    for (const RootGenerator::RootGenerationMethod method : {RandomArea, Even})
        for (const auto& [grid, density] : cases)
            for (const int count : {7, 300, 1000}) {
                const auto whole = PlantRoots(MeshInDouble(grid, 1, 0), method, count, density);
                ASSERT_NEAR(whole.size(), density ? count / 2.0 : count, density ? count / 10.0 + 3 : 1);
                for (const auto& [scale, angle] :
                     {std::pair(0.01, 0.0), {0.37, 0}, {7.3, 0}, {100, 0}, {1, 1e-7}, {1, -3e-7}}) {
                    const auto planted = PlantRoots(MeshInDouble(grid, scale, angle), method, count, density);
                    int other = std::abs(std::ssize(planted) - std::ssize(whole));
                    for (const auto& [id, position] : whole)
                        other += !planted.contains(id) || planted.at(id) != position;
                    EXPECT_EQ(other, 0) << method << ", " << grid.GetTriangleCount() << " triangles, " << count
                                        << " roots, at scale " << scale << ", turned by " << angle
                                        << (density ? ", thinned" : "");
                }
            }
}

/// A square grid of unit quads about the origin, its points whole numbers.
TestMesh MakeGrid(int quads) {
    Points points;
    std::vector<std::vector<int>> polygons;
    for (int row = 0; row <= quads; ++row)
        for (int column = 0; column <= quads; ++column) points.emplace_back(column - quads / 2, row - quads / 2, 0);
    for (int row = 0; row < quads; ++row)
        for (int column = 0; column < quads; ++column) {
            const int corner = row * (quads + 1) + column;
            polygons.push_back({corner, corner + 1, corner + quads + 2, corner + quads + 1});
        }
    return TestMesh(std::move(points), std::move(polygons));
}

/// How many candidates each triangle takes by area.
std::vector<int> GetCandidateCounts(const IPolygonMeshSA& mesh, int count, RootGenerator::GenRandomStats& stats) {
    TestHair guides = TestHair::Guides();
    GuidesFromMeshGenerator generator(&guides);
    generator.rootGenerationMethod_ = RandomArea;
    generator.rootCount_ = count;
    generator.SetDistributionMesh(&mesh);
    std::vector<int> counts;
    EXPECT_TRUE(generator.GetRandomCounts(counts, stats));
    return counts;
}

/// How many candidates each triangle takes by area, and checks that they add up to the count.
std::vector<int> CountCandidates(const IPolygonMeshSA& mesh, int count) {
    RootGenerator::GenRandomStats stats;
    const std::vector<int> counts = GetCandidateCounts(mesh, count, stats);
    EXPECT_EQ(stats.generatedRootCount, count);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0LL), count);
    return counts;
}

// A grid whose points are rounded to floats at its own size, as the test mesh keeps them and as a file written in
// single precision holds them, is not the grid at size 1 scaled: its faces' areas part from each other by the rounding
// of the points, which falls otherwise at every size, and would settle the running shares that come to whole numbers
// on either side. Its faces still take the same candidates at any size and count, and so the same roots, about the
// origin and as far from it as ten thousand sides, where the rounding parts the areas by as much as a thousandth.
// `Even` is left out there: its candidates' places round by as much, and may thin otherwise. A face that is larger than
// the rest by more than that rounding keeps its larger share.
TEST(Roots, ByAreaPlantTheSameOnAGridRoundedAtItsOwnSize) {
    const auto plane = [](double scale, double offset = 0) {
        const auto size = static_cast<float>(10 * scale);
        TestMesh grid = TestMesh::Plane(size, size, 10, 10);
        const auto far = static_cast<float>(offset * scale);
        if (offset != 0)
            grid.Transform(
                Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(far, far, far)));
        return grid;
    };
    const struct {
        double offset;
        RootGenerator::RootGenerationMethod method;
    } cases[] = {{0, RandomArea}, {0, Even}, {1e4, RandomArea}};
    for (const auto& [offset, method] : cases)
        for (const int count : {7, 30, 300}) {
            const auto whole = PlantRoots(plane(1, offset), method, count);
            ASSERT_NEAR(whole.size(), count, 1);
            for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
                const auto planted = PlantRoots(plane(scale, offset), method, count);
                int other = std::abs(std::ssize(planted) - std::ssize(whole));
                for (const auto& [id, position] : whole) other += !planted.contains(id) || planted.at(id) != position;
                EXPECT_EQ(other, 0) << method << ", " << count << " roots, at scale " << scale << ", " << offset
                                    << " off the origin";
            }
        }
    for (const double offset : {0.0, 1e4})
        for (const int count : {120, 1000003, 250000001}) {
            const std::vector<int> whole = CountCandidates(plane(1, offset), count);
            for (const double scale : {0.01, 0.37, 7.3, 100.0})
                EXPECT_EQ(CountCandidates(plane(scale, offset), count), whole)
                    << count << " candidates, at scale " << scale << ", " << offset << " off the origin";
        }

    // One point moved by a hundred-thousandth of a side, far more than its rounding; and so again with a point that
    // no face uses far away, whose rounding is not the faces'.
    TestMesh uneven = plane(1);
    std::vector<Vector3f> points = uneven.GetPositions();
    points[3 * 11 + 4].x() += 1e-5f;
    uneven.SetVertices(0, std::ssize(points), points.data());
    TestMesh stray = uneven;
    stray.SetVertexCount(std::ssize(points) + 1);
    const Vector3f farAway(1e9f, 0, 0);
    stray.SetVertices(std::ssize(points), 1, &farAway);
    constexpr int Count = 200000000;
    double total = 0;
    std::vector<double> areas;
    for (int face = 0; face < uneven.GetTriangleCount(); ++face) {
        const auto corners = uneven.GetTriangleVerticesInDouble(face);
        total += areas.emplace_back(Cross(corners[1] - corners[0], corners[2] - corners[0]).length() / 2);
    }
    ASSERT_GT(std::ranges::max(areas) * Count / total - Count / 200.0, 5);
    for (const TestMesh* mesh : {&uneven, &stray}) {
        const std::vector<int> counts = CountCandidates(*mesh, Count);
        for (int face = 0; face < std::ssize(areas); ++face)
            EXPECT_LT(std::abs(counts[face] - areas[face] * Count / total), 1.5) << face;
    }
}

/// A grid of 10 by 10 unit cells about the origin, or moved `offset` along each axis, whose cells left of the middle
/// are cut into two by two: faces of two sizes. Its points are scaled in double and rounded to floats, as a file
/// written in single precision holds them at that size.
TestMesh MakeRefinedGrid(double scale, double offset = 0) {
    constexpr int Cells = 10, Fine = 2 * Cells;
    Points points;
    for (int row = 0; row <= Fine; ++row)
        for (int column = 0; column <= Fine; ++column)
            points.emplace_back(static_cast<float>((column / 2.0 - Cells / 2.0 + offset) * scale),
                                static_cast<float>((row / 2.0 - Cells / 2.0 + offset) * scale),
                                static_cast<float>(offset * scale));
    const auto at = [](int row, int column) { return row * (Fine + 1) + column; };
    std::vector<std::vector<int>> polygons;
    for (int row = 0; row < Fine; row += 2)
        for (int column = 0; column < Fine; column += 2) {
            const int step = column < Cells ? 1 : 2;
            for (int r = row; r < row + 2; r += step)
                for (int c = column; c < column + 2; c += step)
                    polygons.push_back({at(r, c), at(r, c + step), at(r + step, c + step), at(r + step, c)});
        }
    return TestMesh(std::move(points), std::move(polygons));
}

/// A grid of 12 columns, in turn 1, 1.5 and 2 wide, by 8 unit rows about the origin: faces of three sizes, two, three
/// and four halves. Its points are scaled in double and rounded to floats.
TestMesh MakeBandedGrid(double scale) {
    constexpr int Columns = 12, Rows = 8;
    std::vector<double> xs{0};
    for (int column = 0; column < Columns; ++column) xs.push_back(xs.back() + 1 + 0.5 * (column % 3));
    Points points;
    for (int row = 0; row <= Rows; ++row)
        for (const double x : xs)
            points.emplace_back(static_cast<float>((x - xs.back() / 2) * scale),
                                static_cast<float>((row - Rows / 2.0) * scale), 0.0f);
    std::vector<std::vector<int>> polygons;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const int corner = row * (Columns + 1) + column;
            polygons.push_back({corner, corner + 1, corner + Columns + 2, corner + Columns + 1});
        }
    return TestMesh(std::move(points), std::move(polygons));
}

/// How many roots of `whole` are missing or elsewhere among `planted`, or not among them.
int CountMoved(const std::map<StrandId, MeshSurfacePosition>& whole,
               const std::map<StrandId, MeshSurfacePosition>& planted) {
    int other = std::abs(std::ssize(planted) - std::ssize(whole));
    for (const auto& [id, position] : whole) other += !planted.contains(id) || planted.at(id) != position;
    return other;
}

// On a grid whose cells are cut finer on one side, its faces of two sizes whose areas are a whole number of times one
// another, many running shares come to whole numbers exactly, and the rounding of the points at each size would settle
// them on either side. Their faces take the same candidates at any size and count, and so the same roots, about the
// origin and far from it. `Even`'s thinning measures the candidates' places, which round by as much: it is held at the
// counts and places where that rounding settles no near-tie, and on the grid in double at every count.
TEST(Roots, ByAreaPlantTheSameOnAGridOfTwoFaceSizesRoundedAtItsOwnSize) {
    const struct {
        double offset;
        RootGenerator::RootGenerationMethod method;
        std::vector<int> counts;
    } cases[] = {{0, RandomArea, {300, 3000, 10000}},
                 {1e3, RandomArea, {300, 3000, 10000}},
                 {1e4, RandomArea, {300, 3000}},
                 {0, Even, {300, 3000}},
                 {1e3, Even, {300}}};
    for (const auto& [offset, method, counts] : cases)
        for (const int count : counts) {
            const auto whole = PlantRoots(MakeRefinedGrid(1, offset), method, count);
            ASSERT_NEAR(whole.size(), count, 1);
            for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
                EXPECT_EQ(CountMoved(whole, PlantRoots(MakeRefinedGrid(scale, offset), method, count)), 0)
                    << method << ", " << count << " roots, at scale " << scale << ", " << offset << " off the origin";
            }
        }
    for (const auto method : {RandomArea, Even}) {
        const auto whole = PlantRoots(MakeRefinedGrid(1), method, 10000);
        for (const double scale : {0.01, 0.37, 7.3, 100.0})
            EXPECT_EQ(CountMoved(whole, PlantRoots(MeshInDouble(MakeRefinedGrid(1), scale, 0), method, 10000)), 0)
                << method << ", 10000 roots, at scale " << scale << " in double";
    }
    for (const double offset : {0.0, 1e4})
        for (const int count : {120, 12000, 1000003}) {
            const std::vector<int> whole = CountCandidates(MakeRefinedGrid(1, offset), count);
            for (const double scale : {0.01, 0.37, 7.3, 100.0})
                EXPECT_EQ(CountCandidates(MakeRefinedGrid(scale, offset), count), whole)
                    << count << " candidates, at scale " << scale << ", " << offset << " off the origin";
        }
    // Three sizes, of which the smallest is two units.
    for (const int count : {300, 3000, 1000003}) {
        const std::vector<int> whole = CountCandidates(MakeBandedGrid(1), count);
        for (const double scale : {0.01, 0.37, 7.3, 100.0})
            EXPECT_EQ(CountCandidates(MakeBandedGrid(scale), count), whole)
                << count << " candidates on three sizes, at scale " << scale;
    }

    // Sizes that are no whole number of times one another, or are but for a part in a hundred thousand, some times
    // the rounding of their faces and of the unit, and a face larger than its size by far more than its rounding, keep
    // their areas' shares.
    TestMesh uneven = MakeRefinedGrid(1);
    std::vector<Vector3f> points = uneven.GetPositions();
    points[3 * 21 + 15].x() += 1e-5f;
    uneven.SetVertices(0, std::ssize(points), points.data());
    const auto stretch = [](float factor) {
        TestMesh stretched = MakeRefinedGrid(1);
        std::vector<Vector3f> stretchedPoints = stretched.GetPositions();
        for (Vector3f& point : stretchedPoints)
            if (point.x() > 0) point.x() *= factor;
        stretched.SetVertices(0, std::ssize(stretchedPoints), stretchedPoints.data());
        return stretched;
    };
    TestMesh stretched = stretch(std::numbers::sqrt2_v<float>), nearlyWhole = stretch(1 + 1e-5f);
    constexpr int Count = 200000000;
    for (const TestMesh* mesh : {&uneven, &stretched, &nearlyWhole}) {
        double total = 0;
        std::vector<double> areas;
        for (int face = 0; face < mesh->GetTriangleCount(); ++face) {
            const auto corners = mesh->GetTriangleVerticesInDouble(face);
            total += areas.emplace_back(Cross(corners[1] - corners[0], corners[2] - corners[0]).length() / 2);
        }
        const std::vector<int> counts = CountCandidates(*mesh, Count);
        for (int face = 0; face < std::ssize(areas); ++face)
            EXPECT_LT(std::abs(counts[face] - areas[face] * Count / total), 1.5) << face;
    }
}

// At the largest counts, where `Even` draws its four candidates a root from `RandomArea`, the grid's faces still take
// the same candidates at any size or turn, though the running shares' rounding grows with the count and, summed
// plainly, with the number of faces. On the first grid every face's share is a whole number of candidates; on the
// second, the shares' fractions are multiples of a twenty-thousandth, so that many lie near the whole roots' limit. On
// the last two, an allowance of a quarter of a root over the count would bring many running shares to whole numbers.
TEST(Roots, ByAreaShareOutTheSameCandidatesOnAGridAtAnySizeOrTurnAtAnyCount) {
    constexpr int PerFace = 47721;
    const struct {
        int quads, count;
    } cases[] = {{150, 2 * 150 * 150 * PerFace}, {200, 4 * 536870911}, {100, 250000001}, {200, 300000006}};
    for (const auto& [quads, count] : cases) {
        const TestMesh grid = MakeGrid(quads);
        const std::vector<int> whole = CountCandidates(MeshInDouble(grid, 1, 0), count);
        if (quads == 150) {
            EXPECT_THAT(whole, Each(PerFace));
        }
        for (const auto& [scale, angle] :
             {std::pair(0.01, 0.0), {0.37, 0}, {7.3, 0}, {100, 0}, {1, 1e-7}, {1, -3e-7}}) {
            const std::vector<int> counts = CountCandidates(MeshInDouble(grid, scale, angle), count);
            int other = 0;
            for (size_t face = 0; face < counts.size(); ++face) other += counts[face] != whole[face];
            EXPECT_EQ(other, 0) << 2 * quads * quads << " triangles, " << count << " candidates, at scale " << scale
                                << ", turned by " << angle;
        }
    }
}

// However large the count, each face takes its share of the candidates within one, a face of no area none, and the
// faces that count towards the total take the count: the allowance for rounding never gives a root more. The faces
// that the selection leaves out take theirs likewise, but are not planted.
TEST(Roots, ByAreaGiveEachFaceItsShareWithinACandidateAtAnyCount) {
    // A fan of uneven triangles, some of no area, around a point away from the origin.
    Points points{{13.7f, -4.1f, 8.3f}};
    std::vector<std::vector<int>> triangles;
    float angle = 0;
    for (int spoke = 0; spoke < 120; ++spoke) {
        const int step = spoke * 37 % 11;
        angle += 0.002f * static_cast<float>(step);
        points.push_back(spoke > 0 && step == 0
                             ? points.back()
                             : points[0] + Vector3f(std::cos(angle), std::sin(angle), 0.1f * (spoke % 3)) *
                                               static_cast<float>(1 + spoke % 5));
        if (spoke > 0) triangles.push_back({0, spoke, spoke + 1});
    }
    TestMesh fan(std::move(points), std::move(triangles));
    const int faceCount = fan.GetTriangleCount();
    for (int face = 0; face < faceCount; face += 3) fan.SelectFace(face);
    const MeshInDouble mesh(fan, 1, 0);
    std::vector<double> areas(faceCount);
    double total = 0;
    for (int face = 0; face < faceCount; ++face) {
        const auto corners = mesh.GetTriangleVerticesInDouble(face);
        areas[face] = Cross(corners[1] - corners[0], corners[2] - corners[0]).length() / 2;
        total += face % 3 == 0 ? areas[face] : 0;
    }
    ASSERT_GT(std::ranges::count(areas, 0.0), 5);

    for (const int count : {7, 1000003, 250000001, INT_MAX}) {
        RootGenerator::GenRandomStats stats;
        const std::vector<int> counts = GetCandidateCounts(mesh, count, stats);
        ASSERT_EQ(std::ssize(counts), faceCount);
        long long planted = 0, all = 0;
        for (int face = 0; face < faceCount; ++face) {
            const double share = count * areas[face] / total;
            EXPECT_LT(std::abs(counts[face] - share), 1 + share * 1e-6) << count << " candidates, face " << face;
            if (areas[face] == 0) {
                EXPECT_EQ(counts[face], 0) << count << " candidates, face " << face;
            }
            planted += face % 3 == 0 ? counts[face] : 0;
            all += counts[face];
        }
        EXPECT_EQ(planted, count);
        EXPECT_EQ(stats.generatedRootCount, std::min<long long>(all, INT_MAX)) << count;
    }
}

TEST(Roots, AtFaceCentresLieAtTheCentreOnFacesOfAnySize) {
    // The centre of this quad lies on its second triangle, and near its first.
    for (const float size : {0.01f, 1.0f, 100.0f}) {
        const TestMesh quad({{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, 2 * size, 0}}, {{0, 1, 2, 3}});
        const Points roots = Planting(quad, FaceCenter, 1).Grow();
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_LT(Distance(roots[0], Vector3f(0.5f, 0.75f, 0) * size), 1e-5f * size) << size;
    }
}

// A face's centre is the same place on the face at any scale, also on a sliver far from the origin and on a face with
// no area but for rounding; and on the same triangle of a thin quad, whose centre lies on the diagonal between its two:
// the guide's frame turns with the triangle's first edge.
TEST(Roots, AtFaceCentresLieAtTheSamePlaceOfTheirFacesAtAnyScale) {
    const std::vector<Geometry::Vector3d> corners = {
        {31.7, 0.16, 3.9},   {27.9, 0.08, 16.1}, {31.7, 0, 3.9},     {-12.5, 3.25, 7.75},  {-7.1, 3.25, 9.1},
        {-1.7, 3.25, 10.45}, {40.3, -21.6, 5.2}, {52.9, -21.6, 5.2}, {52.9, -21.45, 5.25}, {40.3, -21.45, 5.25}};
    struct Planted {
        std::vector<MeshSurfacePosition> roots;
        Points points;
    };
    const auto plant = [&](double scale) {
        Points points;
        for (const Geometry::Vector3d& corner : corners) points.push_back(Vector3f(corner * scale));
        // A sliver, a face on a line and a thin quad.
        Planting planting(TestMesh(std::move(points), {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}}), FaceCenter, 3);
        Points planted = planting.Grow();
        const Span<const MeshSurfacePosition> roots = planting.guides.ReadSurfaceDependencies();
        return Planted{{roots.begin(), roots.end()}, std::move(planted)};
    };
    const Planted whole = plant(1);
    ASSERT_EQ(whole.roots.size(), 3u);
    for (const int face : {0, 1}) EXPECT_EQ(whole.roots[face].barycentricCoordinate, Vector3f::Filled(1.0f / 3));
    for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
        const Planted scaled = plant(scale);
        ASSERT_EQ(scaled.roots.size(), whole.roots.size());
        for (int face = 0; face < 3; ++face) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", face " << face);
            EXPECT_LT(Distance(Geometry::Vector3d(scaled.points[face]) / scale, Geometry::Vector3d(whole.points[face])),
                      1e-5 * 60);
            EXPECT_EQ(scaled.roots[face].faceIndex, whole.roots[face].faceIndex);
            EXPECT_LT(Distance(scaled.roots[face].barycentricCoordinate, whole.roots[face].barycentricCoordinate),
                      1e-5);
        }
    }
}

// A face's centre is the same point of it at any scale and on any number of threads: on a hexagon, whose centre lies
// on a diagonal between two of its triangles; on a concave face, whose centre lies outside it; and on faces whose
// corners lie in a line, whose triangles have no area or one of rounding alone, by scale.
TEST(Roots, AtFaceCentresLieAtTheSamePointOfFacesOfAnyShapeAtAnyScale) {
    const double halfRoot3 = std::sqrt(3.0) / 2;
    const std::vector<std::vector<Geometry::Vector3d>> faces = {
        {{1, 0, 0}, {0.5, halfRoot3, 0}, {-0.5, halfRoot3, 0}, {-1, 0, 0}, {-0.5, -halfRoot3, 0}, {0.5, -halfRoot3, 0}},
        {{-2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 1, 0}, {0, 3, 0}, {-2, 1, 0}},
        {{0, 0, 0}, {1, 1.3, 0.7}, {2, 2.6, 1.4}, {3, 3.9, 2.1}},
        {{0, 0, 0}, {1, 1.3, 0.7}, {3, 3.9, 2.1}, {2, 2.6, 1.4}, {0.5, 0.65, 0.35}},
    };
    constexpr double Size = 5;
    for (const Geometry::Vector3d& offset : {Geometry::Vector3d(0, 0, 0), Geometry::Vector3d(1e4, -3e3, 5e2)}) {
        const auto plant = [&](double scale) {
            Points points;
            std::vector<std::vector<int>> polygons;
            for (const std::vector<Geometry::Vector3d>& face : faces) {
                polygons.emplace_back();
                for (const Geometry::Vector3d& corner : face) {
                    polygons.back().push_back(static_cast<int>(points.size()));
                    points.push_back(Vector3f((corner + offset) * scale));
                }
            }
            Planting planting(TestMesh(std::move(points), polygons), FaceCenter, static_cast<int>(faces.size()));
            Points planted = planting.Grow();
            const Span<const MeshSurfacePosition> roots = planting.guides.ReadSurfaceDependencies();
            return std::pair(std::vector<MeshSurfacePosition>(roots.begin(), roots.end()), std::move(planted));
        };
        const auto whole = plant(1);
        ASSERT_EQ(whole.second.size(), faces.size());
        // Rounding of the corners alone sets the centre off by a float step of their coordinates.
        const double tolerance = 1e-5 * Size + 2e-7 * offset.length();
        for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
            const auto scaled = plant(scale);
            ASSERT_EQ(scaled.second.size(), faces.size());
            for (std::size_t face = 0; face < faces.size(); ++face) {
                SCOPED_TRACE(testing::Message() << "offset " << offset.x() << ", scale " << scale << ", face " << face);
                EXPECT_EQ(scaled.first[face].faceIndex, whole.first[face].faceIndex);
                EXPECT_LT(
                    Distance(Geometry::Vector3d(scaled.second[face]) / scale, Geometry::Vector3d(whole.second[face])),
                    tolerance);
            }
        }
        EXPECT_EQ(WithThreads(1, [&] { return plant(7.3).second; }), WithThreads(8, [&] { return plant(7.3).second; }));
    }
}

TEST(Roots, ByAreaPlantTheSameOnPlanesOfAnySize) {
    // However large a surface is, it takes its number of roots: no size is taken for a mesh in the wrong units.
    for (const RootGenerator::RootGenerationMethod method : {RandomArea, Even}) {
        SCOPED_TRACE(method);
        for (const float size : {0.01f, 1e7f}) {
            const Points large = Planting(TestMesh::Plane(size, size, 4, 4), method, 400).Grow();
            EXPECT_NEAR(large.size(), 400, 1) << size;
            for (const Vector3f& root : large) EXPECT_LE(std::max(std::abs(root.x()), std::abs(root.y())), size / 2);
        }
    }
}

// Whether a surface is too small to plant on goes by the size of its mesh: a small face that alone is selected, beside
// a wide one, takes its roots at any scale, and the same roots scaled.
TEST(Roots, ByAreaPlantOnASmallSelectionAtAnySize) {
    const auto grow = [](RootGenerator::RootGenerationMethod method, float scale) {
        Points vertices{{0, 0, 0},   {100, 0, 0},    {100, 100, 0}, {0, 100, 0},
                        {120, 0, 0}, {120.5f, 0, 0}, {120, 0.2f, 0}};
        for (Vector3f& vertex : vertices) vertex *= scale;
        TestMesh mesh(std::move(vertices), {{0, 1, 2, 3}, {4, 5, 6}});
        mesh.SelectFace(1);
        Planting planting(std::move(mesh), method, 20);
        return planting.Grow();
    };
    for (const RootGenerator::RootGenerationMethod method : {RandomArea, Even}) {
        const Points whole = grow(method, 1);
        ASSERT_GT(whole.size(), 10u) << method;
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
            const Points scaled = grow(method, scale);
            ASSERT_EQ(scaled.size(), whole.size()) << method << " at scale " << scale;
            for (std::size_t root = 0; root < whole.size(); ++root)
                EXPECT_LT(Distance(scaled[root] / scale, whole[root]), 1e-5f * 160) << method << " at scale " << scale;
        }
    }
}

// A surface flattened onto a slanted line keeps an area of rounding only, as its corners' coordinates cannot all lie
// on the line: it is too small to plant on at any size, while small faces far apart, alone selected, take their roots.
TEST(Roots, ByAreaTellAFlattenedSurfaceFromASmallOneAtAnySize) {
    for (const float size : {1e-3f, 1.0f, 100.0f, 1e4f}) {
        Points line;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                line.push_back(Vector3f(1, 0.7f, 0.3f) * ((static_cast<float>(row) + 0.37f * column) * size / 3));
        std::vector<std::vector<int>> quads;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                quads.push_back({4 * row + column, 4 * row + column + 1, 4 * row + column + 5, 4 * row + column + 4});
        {
            LogCapture log;
            EXPECT_THAT(Planting(TestMesh(line, quads), RandomArea, 10).Grow(), IsEmpty()) << size;
            EXPECT_TRUE(log.Contains("Surface area is too small. Not generating...")) << size;
        }

        Points apart{{0, 0, 0},         {0.01f, 0, 0}, {0, 0.01f, 0}, {100, 100, 0}, {100.01f, 100, 0},
                     {100, 100.01f, 0}, {-50, -50, 0}, {150, -50, 0}, {150, 150, 0}, {-50, 150, 0}};
        for (Vector3f& vertex : apart) vertex *= size;
        TestMesh mesh(std::move(apart), {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}});
        mesh.SelectFace(0);
        mesh.SelectFace(1);
        LogCapture log;
        EXPECT_THAT(Planting(std::move(mesh), RandomArea, 10).Grow(), SizeIs(10)) << size;
        EXPECT_FALSE(log.Contains("Surface area is too small")) << size;
    }
}

TEST(Roots, UniformOnesLieOnTheTextureGrid) {
    for (const Vector3f& root : Planting(TestMesh::Plane(10, 10, 3, 3), Uniform, 100).Grow()) {
        EXPECT_NEAR(root.x(), std::round(root.x()), 1e-3f);
        EXPECT_NEAR(root.y(), std::round(root.y()), 1e-3f);
    }
}

TEST(Roots, OnAScannedMeshDoNotDependOnTheThreads) {
    const std::string path = SharedPath("data/spot_quadrangulated.obj");
    if (path.empty()) GTEST_SKIP() << "The sample meshes are absent";
    const TestMesh mesh = TestMesh::ReadObj(path);
    for (const auto method : {Uniform, RandomUV, RandomArea, RandomFace, Vertex, FaceCenter, Even}) {
        const auto grow = [&] {
            Planting planting(mesh, method, 5000);
            return std::pair(planting.Grow(), planting.guides.GetStrandIds());
        };
        const auto result = WithThreads(1, grow);
        EXPECT_GT(result.first.size(), 2000u) << method;
        EXPECT_TRUE(result == WithThreads(8, grow)) << method;
    }
}

TEST(Roots, AUniformDensityIsSampledOnceAndPlantsOnAllThreadsAsAThreadSafeOne) {
    const auto grow = [](const ITextureMapSA& map) {
        Planting planting(TestMesh::Sphere(10, 32, 16), RandomArea, 2000);
        planting.generator.densityMap_.Set(&map, false);
        return planting.Grow();
    };
    const FunctionTextureMap uniform(0.5f, false, true);
    const Points planted = grow(uniform);
    EXPECT_LE(uniform.GetSingleCallCount(), 2);
    EXPECT_NEAR(planted.size(), 1000, 100);
    EXPECT_EQ(planted, grow(FunctionTextureMap(0.5f)));
    EXPECT_EQ(planted, WithThreads(1, [&] { return grow(uniform); }));
}

TEST(Roots, EvenOnesAreSpacedAndSoIsEveryPrefix) {
    const TestMesh plane = TestMesh::Plane(10, 10, 5, 5);
    const Points even = Planting(plane, Even, 1000).Grow();
    EXPECT_GT(GetSpacing(even), 1.55f * GetSpacing(Planting(plane, RandomArea, 1000).Grow()));

    Planting few(plane, Even, 1000);
    RootGenerator::Roots roots;
    few.generator.GenRootsEven(roots, 125);
    ASSERT_NEAR(roots.size(), 125, 1);
    const Points prefix(even.begin(), even.begin() + roots.size());
    for (size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(plane.GetVertices({&roots[i].position, 1}, false)[0], prefix[i]);
    EXPECT_GT(GetSpacing(prefix), 1.4f * GetSpacing(Planting(plane, RandomArea, 125).Grow()));

    Planting graded(plane, Even, 1000);
    const FunctionTextureMap map([](const Vector3f& uv) { return uv.x() < 0.5f ? 0.25f : 1; });
    graded.generator.densityMap_.Set(&map, false);
    const Points points = graded.Grow();
    EXPECT_NEAR(GetSpacing(Where(points, [](const Vector3f& p) { return p.x() < -0.5f; })) /
                    GetSpacing(Where(points, [](const Vector3f& p) { return p.x() > 0.5f; })),
                2, 0.3f);
}

TEST(SampleElimination, KeepsWhatRemovingTheHeaviestOneByOneKeeps) {
    UniformRandomGenerator random(7);
    std::vector<EliminationSample> samples(200);
    for (auto& [position, radius] : samples) {
        position.x() = random.GetNextFloatValue();
        position.y() = random.GetNextFloatValue();
        radius = 0.15f + 0.15f * position.x();
    }

    std::vector<int> left(samples.size());
    std::iota(left.begin(), left.end(), 0);
    const auto getWeight = [&](int i) {
        const double radius = samples[i].radius, limit = radius * 0.65 * (1 - std::pow(0.25, 1.5));
        double weight = 0;
        for (const int j : left) {
            const double distance = Distance(samples[i].position, samples[j].position);
            if (i != j && distance < radius) weight += std::pow(1 - std::max(distance, limit) / radius, 8);
        }
        return weight;
    };
    while (left.size() > 50) {
        std::vector<double> weights;
        for (const int i : left) weights.push_back(getWeight(i));
        left.erase(left.begin() + (std::ranges::max_element(weights) - weights.begin()));
    }
    EXPECT_THAT(EliminateSamples(samples, 50), UnorderedElementsAreArray(left));
}

// X and Y crowd each other alike, and each is crowded by one more sample, A and B, alike too. X's crowding from A and
// Y comes to a midpoint between two floats, and T, at the edge of X's reach, adds what rounds it up, level with Y, whom
// TY crowds a little: of the two, X has the lower index and goes first. T's share is below the rounding of the sum on
// the way, and the tree lists X's neighbours in another order on a mirrored copy: summed in the order of the list, X's
// weight would round down there. The second layout is the first mirrored, with a sample far above and one far below
// that make its float centres a float step taller than wide at this size and no taller at the others: the tree splits
// it across here and along on a turned copy and on every scaled one, and lists X's neighbours there in the order that
// rounds down.
TEST(SampleElimination, KeepTheSameOnesMirroredTurnedOrScaled) {
    constexpr double Apart = 0.406, FromA = 0.595, Below = 16.009511;
    // T crowds X by a little more than the last bit of Y's crowding in double.
    const double toT = 1 - std::pow(1.2 * std::pow(1 - Apart, 8) * std::ldexp(1.0, -53), 1.0 / 8);
    // X, Y, A, B, T and TY, and samples far from all, so that the tree splits the others.
    const std::vector<std::pair<double, double>> points = {
        {0, 0},          {Apart, 0},  {-FromA, 0},  {Apart + FromA, 0}, {toT * std::sin(0.3), toT * std::cos(0.3)},
        {Apart, -0.968}, {-6, 5},     {-9, 6},      {-12, 7},           {-15, 8},
        {6.406, -5},     {9.406, -6}, {12.406, -7}, {15.406, -8}};
    std::vector<std::pair<double, double>> tall;
    for (const auto& [x, y] : points) tall.emplace_back(-x, y);
    tall.insert(tall.end(), {{-3, 30.406 - Below}, {3, -Below}});

    for (const auto& layout : {points, tall}) {
        std::vector<EliminationSample> samples;
        for (const auto& [x, y] : layout) samples.push_back({Geometry::Vector3d(x, y, 0), 1});
        const int keepCount = std::ssize(samples) - 1;
        const std::vector<int> kept = EliminateSamples(samples, keepCount);
        EXPECT_THAT(kept, AllOf(Not(Contains(0)), Contains(1)));

        const auto transform = [&](const auto& change) {
            std::vector<EliminationSample> changed = samples;
            for (EliminationSample& sample : changed) change(sample);
            return EliminateSamples(changed, keepCount);
        };
        const auto mirror = [](EliminationSample& sample) { sample.position.x() = -sample.position.x(); };
        const auto turn = [](EliminationSample& sample) {
            sample.position = Geometry::Vector3d(-sample.position.y(), sample.position.x(), 0);
        };
        EXPECT_EQ(transform(mirror), kept) << layout.size();
        EXPECT_EQ(transform(turn), kept) << layout.size();
        for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
            EXPECT_EQ(transform([scale](EliminationSample& sample) {
                          sample.position = sample.position * scale;
                          sample.radius *= scale;
                      }),
                      kept)
                << layout.size() << " samples at " << scale;
        }
    }
}

TEST(GuidesFromMesh, StandOnTheNormalAndKeepIdAndLengthWhenThinned) {
    const auto grow = [](const ITextureMapSA* map) {
        Planting planting(TestMesh::Sphere(10, 32, 16), RandomArea, 1000);
        planting.generator.densityMap_.Set(map, true);
        planting.Grow();
        std::set<std::pair<StrandId, float>> lengths;
        for (int guide = 0; guide < planting.guides.GetStrandCount(); ++guide) {
            const Points points = planting.guides.GetStrandPoints(guide, IHair::Object);
            EXPECT_GT(Dot(points.front().normalized(), (points.back() - points.front()).normalized()), 0.99f);
            EXPECT_NEAR(GetPolylineLength(points), 45, 5.01f);
            lengths.emplace(planting.guides.ReadStrandIds()[guide], planting.guides.GetStrandLength(guide));
        }
        return lengths;
    };
    const FunctionTextureMap map(0.2f, false);
    const auto thinned = grow(&map);
    EXPECT_NEAR(thinned.size(), 800, 50);
    EXPECT_TRUE(std::ranges::includes(grow(nullptr), thinned));
}

TEST(GuidesFromMesh, UnsuitableMeshesLeaveTheGuidesOrFail) {
    LogCapture log;
    Planting planting(TestMesh::Plane(), RandomUV, 10);
    planting.Grow();
    planting.generator.mappingChannel_ = 1;
    EXPECT_TRUE(planting.generator.GenRoots());
    EXPECT_TRUE(log.Contains("Mesh doesn't have UV coordinates."));
    planting.generator.SetDistributionMesh(nullptr);
    EXPECT_TRUE(planting.generator.GenRoots());
    EXPECT_EQ(planting.guides.GetStrandCount(), 10);

    // A surface of any size can be planted on, but not one that is flattened onto a line.
    EXPECT_TRUE(Planting(TestMesh::Plane(1e-3f, 1e-3f), RandomArea, 10).generator.GenRoots());
    EXPECT_FALSE(log.Contains("Surface area is too small"));
    EXPECT_FALSE(Planting(TestMesh::Plane(1, 0), RandomArea, 10).generator.GenRoots());
    EXPECT_TRUE(log.Contains("Surface area is too small"));

    // So far out in texture space that adding a step changes nothing.
    Planting farOut(TestMesh::Plane(), Uniform, 100);
    farOut.generator.mappingChannel_ =
        farOut.mesh.AddTextureChannel({{1e8f, 0, 0}, {2e8f, 0, 0}, {1e8f, 1, 0}, {2e8f, 1, 0}});
    EXPECT_THAT(farOut.Grow(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plumara
