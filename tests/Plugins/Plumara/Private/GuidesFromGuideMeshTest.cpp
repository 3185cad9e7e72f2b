/*
 * Checks how a mesh that encodes guides as rows of cross-sections is turned back into strands with
 * roots and frames. MakeGuideMesh builds such a mesh from a list of GuideShape, with the geometry
 * in the vertices and each guide's point count, root triangle and root weights in texture channel
 * 0. Apply first has to learn how many vertices a cross-section has, then reads the channel, and
 * writes the guides only if all of it is consistent. The measured size stays in the generator
 * between calls until InvalidateMesh, so tests that need a fresh measurement use a new generator.
 */
#include "Plugins/Plumara/Private/GuidesFromGuideMeshGenerator.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Generator = GuidesFromGuideMeshGenerator;
using Vector3i = Geometry::Vector3i;

/// One guide of a guide mesh: the centres of its cross-sections, and what channel 0 says of it.
struct GuideShape {
    std::vector<Vector3f> centres;
    int triangle = 0;
    float u = 0, v = 0;
    /// What the mesh claims the point count is, when it differs.
    std::optional<float> claimedPointCount;
};

/// Cross-sections of `corners` vertices around each centre, flat strips for 2, joined by quads.
TestMesh MakeGuideMesh(const std::vector<GuideShape>& guides, int corners) {
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> quads;
    std::vector<Vector3f> data;
    for (const GuideShape& guide : guides) {
        const int first = int(vertices.size());
        for (const Vector3f& centre : guide.centres) {
            for (int k = 0; k < corners; ++k) {
                const float angle = 2 * std::numbers::pi_v<float> * float(k) / float(corners);
                // The offsets around a centre add up to zero in both forms, so the average of a
                // cross-section's vertices is the centre again, up to rounding.
                vertices.push_back(corners == 2 ? centre + Vector3f(k == 0 ? -0.5f : 0.5f, 0, 0)
                                                : centre + Vector3f(std::cos(angle), std::sin(angle), 0) * 0.5f);
            }
        }
        for (int section = 0; section + 1 < int(guide.centres.size()); ++section) {
            // `a` is the first vertex of this cross-section and `b` that of the next. A guide with
            // one centre has no next section and adds no quads.
            const int a = first + section * corners, b = a + corners;
            if (corners == 2) {
                quads.push_back({a, a + 1, b + 1, b});
            } else {
                // The modulo closes the tube: with three corners and `first` at 0, the last side
                // of the first section is {2, 0, 3, 5}.
                for (int k = 0; k < corners; ++k)
                    quads.push_back({a + k, a + (k + 1) % corners, b + (k + 1) % corners, b + k});
            }
        }
        // The claim goes into the channel only; the vertices still follow `centres`, and that is
        // how a test makes the two disagree.
        const float count = guide.claimedPointCount.value_or(float(guide.centres.size()));
        data.emplace_back(count, float(guide.triangle), 0);
        data.emplace_back(guide.u, guide.v, 0);
        for (int k = 2; k < corners; ++k) data.emplace_back();
    }
    TestMesh mesh(vertices, quads);
    mesh.AddTextureChannel(data);
    return mesh;
}

const std::vector<GuideShape> TwoGuides = {{{{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, 1, 0.25f, 0.5f, {}},
                                           {{{0, 5, 0}, {0, 5, 2}}, 0, 0.1f, 0.2f, {}}};

TEST(GuidesFromGuideMesh, CrossSectionCentresBecomeGuidePoints) {
    // Two corners cover the flat strip, three and five the closed tube, and the expected guides
    // are the same for each.
    for (const int corners : {2, 3, 5}) {
        const TestMesh mesh = MakeGuideMesh(TwoGuides, corners);
        EXPECT_EQ(Generator::GetNumberOfCrossSectionVertices(mesh), corners);

        Generator generator;
        TestHair guides;
        ASSERT_TRUE(generator.Apply(mesh, nullptr, guides)) << corners;
        ASSERT_EQ(guides.GetStrandCount(), 2);
        EXPECT_THAT(
            GetAllStrands(guides),
            ElementsAre(ElementsAre(IsNear(Vector3f(0, 0, 0)), IsNear(Vector3f(0, 0, 1)), IsNear(Vector3f(0, 0, 3))),
                        ElementsAre(IsNear(Vector3f(0, 5, 0)), IsNear(Vector3f(0, 5, 2)))));
        StrandTopology topologies[2];
        ASSERT_TRUE(guides.GetStrandTopologies(0, 2, topologies));
        // The first guide has three points, so the second starts at vertex 3 and has two.
        EXPECT_EQ(topologies[1], (StrandTopology{3, 2}));
        MeshSurfacePosition roots[2];
        ASSERT_TRUE(guides.GetSurfaceDependencies(0, 2, roots));
        EXPECT_EQ(roots[0].faceIndex, 1);
        // Only u and v are stored in the mesh; the third weight is what is left of one, 1 - 0.25 -
        // 0.5 = 0.25.
        EXPECT_THAT(roots[0].barycentricCoordinate, IsNear(Vector3f(0.25f, 0.5f, 0.25f)));

        // Each frame sits on the first centre and looks at the second, and the points are kept in it.
        const Span<const Xform3f> frames = guides.ReadStrandToObjectTransforms();
        EXPECT_THAT(frames[1], IsNear(Xform3f::LookAt({0, 5, 0}, {0, 0, 1}, {0, 1, 0})));
        // The second centre is two units from the first along the direction of view, which is the
        // frame's Z axis, so in strand space it is (0, 0, 2).
        EXPECT_THAT(guides.GetStrandPoints(1, IHair::Strand)[1], IsNear(Vector3f(0, 0, 2)));
    }
}

TEST(GuidesFromGuideMesh, FramesComeFromTheDistributionMeshWhenThereIsOne) {
    const TestMesh plane = TestMesh::Plane(4, 4, 2, 2);
    const TestMesh mesh = MakeGuideMesh(TwoGuides, 2);
    Generator generator;
    TestHair guides;
    ASSERT_TRUE(generator.Apply(mesh, &plane, guides));
    Vector3i corners;
    plane.GetTriangleVerticesIndices(1, 1, &corners);
    const std::vector<Vector3f>& positions = plane.GetPositions();
    // The expected origin is the point at the stored weights on triangle 1 of the plane, not the
    // first centre of the guide.
    const Vector3f root = positions[corners[0]] * 0.25f + positions[corners[1]] * 0.5f + positions[corners[2]] * 0.25f;
    EXPECT_THAT(guides.ReadStrandToObjectTransforms()[0].translation(), IsNear(root));
    // The points stay where the guide mesh has them in object space, although the frame now comes
    // from another mesh.
    EXPECT_THAT(GetAllStrands(guides)[0][2], IsNear(Vector3f(0, 0, 3)));

    // A root triangle that the mesh does not have is refused before anything is written.
    std::vector<GuideShape> offMesh = TwoGuides;
    // The bad root belongs to the second guide, so all roots have to be checked before the first
    // strand is written.
    offMesh[1].triangle = 8;
    const LogCapture log;
    TestHair untouched = TestHair::Uniform(1, 2);
    EXPECT_FALSE(generator.Apply(MakeGuideMesh(offMesh, 2), &plane, untouched));
    EXPECT_TRUE(log.Contains("Please make sure guide data export is enabled", Log::Level::Warning));
    EXPECT_EQ(untouched.GetStrandCount(), 1);
}

TEST(GuidesFromGuideMesh, BadCountsAreRefusedWithTheGuidesUntouched) {
    struct Case {
        float firstCount;
        // The mesh has 3 + 2 = 5 cross-sections. A claim of 4 makes the sum 4 + 2 = 6, one more
        // than there are. NaN and 1e20 do not fit an int, and converting such a float is undefined
        // in C++, so they have to be refused while still floats.
        const char* message;
    } const cases[] = {{4, "guide data export"},
                       {0, "guide data export"},
                       {-3, "guide data export"},
                       {NAN, "guide data export"},
                       {1e20f, "guide data export"}};
    for (const Case& test : cases) {
        std::vector<GuideShape> shapes = TwoGuides;
        shapes[0].claimedPointCount = test.firstCount;
        Generator generator;
        TestHair guides = TestHair::Uniform(1, 2);
        const LogCapture log;
        EXPECT_FALSE(generator.Apply(MakeGuideMesh(shapes, 3), nullptr, guides)) << test.firstCount;
        EXPECT_TRUE(log.Contains(test.message, Log::Level::Warning)) << test.firstCount;
        // The single strand is the one from TestHair::Uniform(1, 2), so the old guides are still
        // there after the refusal.
        EXPECT_EQ(guides.GetStrandCount(), 1);
    }

    // The first guide takes both points, and a second with none is refused too.
    std::vector<GuideShape> shapes = TwoGuides;
    // The claims add up to 5 + 0, which is just what the mesh has. A check of the total alone
    // would accept this, so each count has to be tested on its own.
    shapes[0].claimedPointCount = 5;
    shapes[1].claimedPointCount = 0;
    TestHair guides;
    EXPECT_FALSE(Generator().Apply(MakeGuideMesh(shapes, 2), nullptr, guides));

    // Without the mapping channel, or without vertices, it is no guide mesh.
    const LogCapture log;
    Generator generator;
    // The mesh has one texture channel, at index 0, so index 1 is missing.
    generator.SetMappingChannelIndex(1);
    EXPECT_FALSE(generator.Apply(MakeGuideMesh(TwoGuides, 2), nullptr, guides));
    EXPECT_FALSE(Generator().Apply(TestMesh(), nullptr, guides));
    EXPECT_EQ(log.Warnings(), std::vector<std::string>(2, "The provided mesh is not a valid guide mesh"));
}

TEST(GuidesFromGuideMesh, SinglePointsAndRepeatedCentresLookAlongX) {
    // The first guide has a single centre and the second has two equal ones, so neither gives a
    // direction to look along. The only quad is {2, 3, 5, 4}, from the second guide.
    const std::vector<GuideShape> shapes = {{{{1, 2, 3}}, 0, 0, 0, {}}, {{{0, 0, 0}, {0, 0, 0}}, 0, 0, 0, {}}};
    // With no quads at all the cross-sections cannot be measured.
    const LogCapture log;
    Generator generator;
    TestHair guides;
    EXPECT_FALSE(generator.Apply(MakeGuideMesh(shapes, 2), nullptr, guides));
    EXPECT_TRUE(log.Contains("does not have valid cross-sections", Log::Level::Warning));

    // Once measured on another mesh, the count is kept until the mesh is invalidated.
    ASSERT_TRUE(generator.Apply(MakeGuideMesh(TwoGuides, 2), nullptr, guides));
    // The same mesh that was refused above now passes, because the generator still holds the size
    // of 2 it measured on TwoGuides.
    ASSERT_TRUE(generator.Apply(MakeGuideMesh(shapes, 2), nullptr, guides));
    const Span<const Xform3f> frames = guides.ReadStrandToObjectTransforms();
    EXPECT_THAT(frames[0], IsNear(Xform3f::LookAt({1, 2, 3}, {1, 0, 0}, {0, 1, 0})));
    EXPECT_THAT(frames[1], IsNear(Xform3f::LookAt({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    EXPECT_THAT(GetAllStrands(guides)[0], ElementsAre(IsNear(Vector3f(1, 2, 3))));

    // This drops the kept size, so the next Apply has to measure again and fails as it did the
    // first time.
    generator.InvalidateMesh();
    EXPECT_FALSE(generator.Apply(MakeGuideMesh(shapes, 2), nullptr, guides));
}

// A guide that stands along Y, or leans off it by no more than rounding might, keeps the frame about Y that it has
// straight up or down; a turn of the mesh turns the frame by as much and no more.
TEST(GuidesFromGuideMesh, FramesAlongYKeepTheirTurnWhenTheMeshLeans) {
    for (const float up : {1.0f, -1.0f}) {
        const auto frame = [&](float tilt) {
            const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(3, 1, 4).normalized(), tilt);
            // Only the centres are turned. The third one bends off towards X, yet the upright
            // frame must depend on the first segment alone.
            const std::vector<GuideShape> shape = {
                {{turn * Vector3f(4, 0, 0), turn * Vector3f(4, 2 * up, 0), turn * Vector3f(5, 3 * up, 0)},
                 0,
                 0,
                 0,
                 {}}};
            TestHair guides;
            EXPECT_TRUE(Generator().Apply(MakeGuideMesh(shape, 3), nullptr, guides));
            return guides.ReadStrandToObjectTransforms()[0];
        };
        const Xform3f upright = frame(0);
        EXPECT_THAT(upright, IsNear(Xform3f::LookAt({4, 0, 0}, {0, up, 0}, {0, 1, 0})));
        // The tilts lie closely around 1e-5, on both sides and with both signs, so that a jump
        // between two ways of choosing the frame would show.
        for (const float tilt : {1e-7f, -3e-7f, 9e-6f, 1e-5f, 1.1e-5f, -2e-5f, 1e-4f, 1e-3f}) {
            const Xform3f leaning = frame(tilt);
            // Turning by a small angle moves a unit axis by at most that angle, in radians. The
            // bound allows twice that plus 1e-6 for float rounding: 2.1e-5 at a tilt of 1e-5. A
            // frame that flipped its heading would miss it by orders of magnitude.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LT(Distance(leaning.column(axis), upright.column(axis)), 2 * std::abs(tilt) + 1e-6f)
                    << "up " << up << ", tilt " << tilt << ", axis " << axis;
        }
    }
}

TEST(GuidesFromGuideMesh, TriangleIndexHelpers) {
    EXPECT_TRUE(Generator::AreAllIndicesPresent({2, 0, 1}, 0, 1, 2));
    // The repeated 2 does not make up for the missing 0.
    EXPECT_FALSE(Generator::AreAllIndicesPresent({2, 2, 1}, 1, 2, 0));
    // The given index must be in the triangle, and the result is the smallest of the others:
    // without 0, the smaller of 7 and 4 is 4. The next triangle has no 0, which gives -1.
    EXPECT_EQ(Generator::GetTheSmallestVertexIndex({7, 0, 4}, 0), 4);
    EXPECT_EQ(Generator::GetTheSmallestVertexIndex({7, 3, 4}, 0), -1);

    // A first triangle of 0 to 3 is a flat strip.
    for (const std::vector<int>& first : {std::vector{0, 1, 2}, std::vector{1, 3, 2}}) {
        const TestMesh strip({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {first});
        EXPECT_EQ(Generator::GetNumberOfCrossSectionVertices(strip), 2);
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
