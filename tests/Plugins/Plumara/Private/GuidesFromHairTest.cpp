/*
 * Checks how hair strands are bound to guides by distance in texture space, how guides are planted
 * from hair, and how hair is copied into guides. The fixture connects one generator to its guides,
 * its hair and a small plane, so tests change these members and call the generator again. Binding
 * goes through the corners of a strand's root triangle: each corner's vertex picks a guide, and
 * the strand takes those three guides with its own barycentric weights. What is stored in a
 * binding is the guide's id, not its position in the list.
 */
#include "Plugins/Plumara/Private/GuidesFromHairGenerator.h"

#include <set>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using Geometry::Vector3i;
using Maxon::C4D::Plumara::Guides;
using Maxon::C4D::Plumara::Hair;

class GuidesFromHairTest : public PluginTest {
protected:
    // The generator is set up once with these members. Tests that need other guides or hair fill
    // or assign the same objects instead of making new ones.
    GuidesFromHairTest() {
        generator_.Initialize(guides_, hair_);
        generator_.SetDistributionMesh(&plane_);
    }

    /// The texture coordinate of a point on the plane.
    Vector3f Uv(const MeshSurfacePosition& root) const {
        // Texture coordinates have corner indices of their own, separate from the vertex indices,
        // so a vertex may have different coordinates in different triangles.
        const Vector3i corners = plane_.GetTriangleTextureCoordinateIndices(0, root.faceIndex);
        Vector3f uv[3];
        for (int k = 0; k < 3; ++k) plane_.GetTextureCoordinates(0, corners[k], 1, &uv[k]);
        return root.Interpolate(uv);
    }

    std::vector<GuideDependency> Dependencies() const {
        std::vector<GuideDependency> records(hair_.GetStrandCount());
        EXPECT_TRUE(hair_.GetGuideDependencies(0, int(records.size()), records.data()));
        return records;
    }

    // Members are initialised in the order of declaration, and hair_ is built on plane_, so plane_
    // has to stay above it.
    const TestMesh plane_ = TestMesh::Plane(2, 2, 2, 2);
    Guides guides_;
    TestHair hair_ = TestHair::OnMesh(plane_, 16);
    GuidesFromHairGenerator generator_;
};

TEST_F(GuidesFromHairTest, StrandsFollowTheGuidesNearestToTheirCornersInTextureSpace) {
    // The third guide's root is off its triangle, so that it is nobody's nearest.
    const std::vector<MeshSurfacePosition> roots = {
        {0, {0.8f, 0.1f, 0.1f}}, {7, {0.2f, 0.3f, 0.5f}}, {3, {0.5f, 0.7f, -0.2f}}};
    Fill(guides_, TestHair::OnRoots(plane_, roots).WithIdsFrom(70));
    ASSERT_TRUE(generator_.GenerateHairGuideDependencies(&plane_));

    // Each corner's vertex takes the guide nearest to it at its first corner in triangle order.
    std::vector<int> vertexGuides(plane_.GetVertexCount(), -1);
    for (int triangle = 0; triangle < plane_.GetTriangleCount(); ++triangle) {
        Vector3i vertices;
        plane_.GetTriangleVerticesIndices(triangle, 1, &vertices);
        for (int k = 0; k < 3; ++k) {
            // A vertex shared by several triangles is decided by the first of them; later corners
            // must not change it, or the result would depend on which triangle a strand stands on.
            if (vertexGuides[vertices[k]] != -1) continue;
            Vector3f weights{};
            // A weight of one on a single corner makes Uv return the texture coordinate of that
            // corner.
            weights[k] = 1;
            const Vector3f uv = Uv({triangle, weights});
            vertexGuides[vertices[k]] = Distance(uv, Uv(roots[0])) < Distance(uv, Uv(roots[1])) ? 70 : 71;
        }
    }
    std::vector<MeshSurfacePosition> strandRoots(16);
    ASSERT_TRUE(hair_.GetSurfaceDependencies(0, 16, strandRoots.data()));
    std::set<int> used;
    const std::vector<GuideDependency> records = Dependencies();
    for (int strand = 0; strand < 16; ++strand) {
        Vector3i vertices;
        plane_.GetTriangleVerticesIndices(strandRoots[strand].faceIndex, 1, &vertices);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(records[strand].guideIndices[k], vertexGuides[vertices[k]]) << strand;
            // The weights are compared exactly, since they are the root's barycentric coordinates
            // taken over without arithmetic.
            EXPECT_EQ(records[strand].guideWeights[k], strandRoots[strand].barycentricCoordinate[k]);
            used.insert(records[strand].guideIndices[k]);
        }
    }
    // Both usable guides must occur and 72 must not; without this, a plane on which one guide won
    // every vertex would pass unnoticed.
    EXPECT_THAT(used, ElementsAre(70, 71));
}

TEST_F(GuidesFromHairTest, MissingGuidesTrianglesAndChannelsBindNothing) {
    // Without guides, and on a triangle that is not on the mesh, a strand follows none.
    const MeshSurfacePosition offMesh{99, {1, 0, 0}};
    // Strand 3 stays off the mesh for the rest of the test, so it is also unbound once there is a
    // guide.
    hair_.SetSurfaceDependencies(3, 1, &offMesh);
    ASSERT_TRUE(generator_.GenerateHairGuideDependencies(&plane_));
    for (const GuideDependency& record : Dependencies()) EXPECT_THAT(record.guideIndices, Each(-1));

    Fill(guides_, TestHair::OnRoots(plane_, std::vector<MeshSurfacePosition>{{0, {1, 0, 0}}}));
    ASSERT_TRUE(generator_.GenerateHairGuideDependencies(&plane_));
    const std::vector<GuideDependency> records = Dependencies();
    EXPECT_THAT(records[3].guideIndices, Each(-1));
    // With a single guide each corner picks the same one, so its id 0 fills all three places.
    EXPECT_THAT(records[4].guideIndices, Each(0));

    // A mapping channel that the mesh lacks leaves the hair as it was.
    hair_.SetUsesGuideDependency(false);
    generator_.mappingChannel_ = 4;
    const LogCapture log;
    EXPECT_FALSE(generator_.GenerateHairGuideDependencies(&plane_));
    EXPECT_TRUE(log.Contains("Cannot interpolate in UV space", Log::Level::Warning));
    EXPECT_FALSE(hair_.HasGuideDependency());
}

TEST_F(GuidesFromHairTest, GenRootsPlantsAGuideForEveryTwoStrands) {
    // The assignment replaces the contents of hair_ and not the object, so it is still the one
    // given to the generator in the constructor.
    hair_ = TestHair::OnMesh(plane_, 7);
    generator_.rootGenerationMethod_ = GuidesFromHairGenerator::RandomArea;
    ASSERT_TRUE(generator_.GenRoots());
    // Seven strands at two per guide give 7 / 2 = 3, rounded down.
    ASSERT_EQ(guides_.GetStrandCount(), 3);
    const std::vector<StrandId> ids = guides_.GetStrandIds();
    for (const GuideDependency& record : Dependencies())
        for (const int guide : record.guideIndices) EXPECT_THAT(ids, Contains(StrandId(guide)));

    // Binding that fails is a failure of the whole.
    generator_.mappingChannel_ = 4;
    EXPECT_FALSE(generator_.GenRoots());

    // Without a mesh nothing changes.
    generator_.SetDistributionMesh(nullptr);
    EXPECT_TRUE(generator_.GenRoots());
    EXPECT_EQ(guides_.GetStrandCount(), 3);
    EXPECT_EQ(GuidesFromHairGenerator::GetOperatorDefinition().type, 9);
    EXPECT_TRUE(GuidesFromHairGenerator::GetOperatorDefinition().GetParameters().empty());
}

TEST_F(GuidesFromHairTest, EvaluateCopiesEveryStrandWithItsOwnTopology) {
    Hair source;
    TestHair strands = TestHair::Uniform(3, 4);
    strands.AddChannel(IHair::PerStrand, L"a", std::vector{1.0f, 2.0f, 3.0f});
    strands.AddChannel(IHair::PerStrand, L"b", std::vector{1.0f, 2.0f, 3.0f});
    Fill(source, strands);
    GuidesFromHairGenerator::Evaluate(source, guides_);

    ASSERT_EQ(guides_.GetStrandCount(), 3);
    EXPECT_EQ(GetAllVertices(guides_), GetAllVertices(strands));
    // The source strands all have four points, but the guides still get a topology for each strand
    // instead of one global count. Strand 2 starts at 2 * 4 = 8.
    EXPECT_FALSE(guides_.UsesGlobalPerStrandPointCount());
    EXPECT_TRUE(guides_.HasStrandTopology());
    EXPECT_EQ(guides_.GetStrandTopology(2), (StrandTopology{8, 4}));
    EXPECT_EQ(guides_.GetRootDataCount(), 2u);
    // The source has no vertex channel, yet the guides report one; the second copy below shows the
    // same minimum of one for root channels.
    EXPECT_EQ(guides_.GetVertexDataCount(), 1u);

    // Evaluating into the same guides again must replace the earlier copy: the root channels drop
    // from two to one, and strand 1 now starts at vertex 3.
    Fill(source, TestHair::Uniform(2, 3));
    GuidesFromHairGenerator::Evaluate(source, guides_);
    EXPECT_EQ(guides_.GetRootDataCount(), 1u);
    EXPECT_EQ(guides_.GetStrandTopology(1), (StrandTopology{3, 3}));
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
