/*
 * Checks how a hair turns roots on mesh triangles into roots on polygon faces, and how it sets
 * strand widths from radius settings. The root tests write triangle roots, call the conversion,
 * and read the new roots or the strand points, so what they need of the old roots must be read
 * before the call. The width tests hand the hair either one settings object, which picks strands
 * by its own group index, or a container that is asked for the settings of a group. A strand that
 * no settings apply to keeps the width it had.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/Rendering/HairRenderingProperties.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::FloatEq;
using testing::Pointwise;

TEST(PolygonRoots, StayWhereTheTriangleRootsWereHoweverTheFacesLie) {
    for (const TestMesh& mesh : {TestMesh::Box({1, 2, 3}), TestMesh::Sphere(2, 6, 4)}) {
        TestHair hair = TestHair::OnMesh(mesh, 80);
        // The positions are taken before the conversion, since the hair has no triangle roots
        // afterwards.
        const std::vector<Vector3f> before = mesh.GetVertices(hair.ReadSurfaceDependencies(), false);
        ASSERT_TRUE(hair.ConvertToNgonSurfaceDependency(mesh));
        EXPECT_FALSE(hair.HasSurfaceDependency());

        std::vector<Vector3f> after(before.size());
        mesh.GetVertices(hair.ReadSurfaceDependencies2(), after.data());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_THAT(after[i], IsNear(before[i]));
    }
}

TEST(PolygonRoots, KeepRootsOnStrandsAndReadNothingOutsideTheMesh) {
    const TestMesh mesh = TestMesh::Plane();
    TestHair hair = TestHair::OnMesh(mesh, 3);
    // A root on a strand is marked by the -1 and holds the base strand where a face index would
    // stand. The conversion adds the first two numbers, 0.25 + 2 = 2.25, and keeps the -1, so
    // strand 1 stays rooted on strand 0.
    hair.WriteSurfaceDependencies()[1] = {0, {0.25, 2, -1}};
    // A face that the mesh lacks must not be looked up; its root becomes NoRootFace, and the
    // conversion as a whole still succeeds.
    hair.WriteSurfaceDependencies()[2].faceIndex = 7;
    ASSERT_TRUE(hair.ConvertToNgonSurfaceDependency(mesh));
    EXPECT_EQ(hair.ReadSurfaceDependencies2()[1], (SurfacePosition{0, {2.25, -1}}));
    EXPECT_EQ(hair.ReadSurfaceDependencies2()[2].faceIndex, NoRootFace);

    EXPECT_TRUE(hair.CheckTopologyIntegrity());
    // The last strand now claims one vertex more than the hair holds, which the check must notice.
    hair.WriteStrandTopologies()[2].vertexCount += 1;
    EXPECT_FALSE(hair.CheckTopologyIntegrity());
}

TEST(PolygonRoots, ARootAtTheTipOfItsBaseStrandStaysThere) {
    const TestMesh mesh = TestMesh::Plane();
    TestHair hair = TestHair::OnMesh(mesh, 3);
    hair.WriteSurfaceDependencies()[1] = MakeRootOnStrand(0, 1);
    // The same place as the root above, written in another way: the end of a segment, not the end
    // of the whole strand. Both must come out at the last point of strand 0, with no step past it.
    hair.WriteSurfaceDependencies()[2] = {0, {1, 2, -1}};
    ASSERT_TRUE(hair.ConvertToNgonSurfaceDependency(mesh));
    // The roots were written directly, so points worked out earlier must not be reused.
    hair.InvalidateGeometryCache();
    const StrandPoints strands = GetAllStrands(hair);
    EXPECT_THAT(strands[1].front(), IsNear(strands[0].back()));
    EXPECT_THAT(strands[2].front(), IsNear(strands[0].back()));
}

TEST(HairRenderingProperties, TheGroupIndexAndThePatternFollowEachOther) {
    HairRenderingProperties properties;
    // The leading number counts, after blanks, and what follows it is ignored. An empty pattern
    // gives 0, and one without a number gives 65535, the largest 16-bit value. Larger numbers wrap
    // to 16 bits: 65539 - 65536 = 3.
    const std::pair<const char*, int> cases[] = {{"2,5", 2}, {" 1:3", 1}, {"", 0}, {"x", 65535}, {"65539", 3}};
    for (const auto& [pattern, index] : cases) {
        properties.SetStrandGroupPattern(pattern);
        EXPECT_EQ(properties.GetStrandGroupIndex(), index) << pattern;
    }
    properties.SetStrandGroupIndex(3);
    EXPECT_STREQ(properties.GetStrandGroupPattern(), "3");
    // Index 0 goes back to the empty pattern, not to "0", which matches the empty pattern giving 0
    // above.
    properties.SetStrandGroupIndex(0);
    EXPECT_STREQ(properties.GetStrandGroupPattern(), "");
}

TEST(WidthProperties, MultiplyRadiusRampMapAndChannelInTheirGroups) {
    TestHair hair = TestHair::Uniform(2, 2).WithGroups({1, 2});
    hair.AddTextureChannel(IHair::PerStrand, {{0, 0, 0}, {0.5, 0, 0}});
    const int channel = hair.AddChannel(IHair::PerVertex, L"Thickness", {1, 1, 3, 5});
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); });
    CurveDiagramData ramp;
    // Position and value in pairs: the ramp falls from 1 at the root to 0.5 at the tip.
    ramp.Load({0, 1, 1, 0.5f});

    HairRenderingProperties properties;
    properties.SetGlobalStrandRadius(4);
    properties.SetRadiusCurve(&ramp);
    properties.SetRadiusMap(&map);
    properties.SetRadiusStrandDataChannel(
        StrandChannel{StrandChannelType::PerVertex, channel}.GetStrandChannelIdentifier());
    properties.SetStrandGroupIndex(2);
    hair.ApplyWidthProperties(properties, nullptr);
    // The strand of group 1 keeps its width of 1. For the strand of group 2 the map gives 0.5, its
    // u coordinate, and a width is twice the radius: 2 * 4 * 1 * 0.5 * 3 = 12 at the root and 2 *
    // 4 * 0.5 * 0.5 * 5 = 10 at the tip.
    EXPECT_THAT(ToVector(hair.ReadWidths()), Pointwise(FloatEq(), {1.0f, 1.0f, 12.0f, 10.0f}));
}

/// Serves its one settings object to strand group 1 alone.
struct FirstGroupOnly final : IHairRenderingPropertiesContainer {
    const IHairRenderingProperties2* GetPropertiesForStrandGroup(uint16_t group) const override {
        // Null means that the group has no settings, and its strands then keep their widths.
        return group == 1 ? &properties : nullptr;
    }
    uint32_t GetPropertiesCount() const override { return 1; }
    const IHairRenderingProperties2* GetPropertiesAt(uint32_t) const override { return &properties; }
    HairRenderingProperties properties;
};

TEST(WidthProperties, AContainerServesEachGroupItsOwn) {
    FirstGroupOnly container;
    TestHair hair = TestHair::Uniform(2, 1).WithGroups({1, 2}).WithWidths({7, 8});
    hair.ApplyWidthProperties(container, nullptr);
    // Untouched settings give a width of 1 in place of the 7, while group 2, for which the
    // container returns null, keeps its 8.
    EXPECT_THAT(ToVector(hair.ReadWidths()), testing::ElementsAre(1, 8));

    for (const auto& [pattern, index] : {std::pair{"2,5", 2}, {"", 0}, {"x", 65535}}) {
        container.properties.SetStrandGroupPattern(pattern);
        EXPECT_EQ(container.properties.GetStrandGroupIndex(), index);
    }
}

TEST(WidthProperties, AMapWithoutTextureCoordinatesIsReportedOnlyForASingleSettingsObject) {
    const FunctionTextureMap map([](const Vector3f& uvw) { return 1 + uvw.x(); });
    FirstGroupOnly container;
    container.properties.SetGlobalStrandRadius(2);
    container.properties.SetRadiusMap(&map);
    // The container finds the group by itself; the index is for the last call, where the settings
    // stand alone and must leave the strand of group 2 as it is.
    container.properties.SetStrandGroupIndex(1);
    TestHair hair = TestHair::Uniform(2, 1).WithGroups({1, 2});

    AssertionCounter failures;
    hair.ApplyWidthProperties(container, nullptr);
    EXPECT_EQ(failures.Count(), 0);
    // The hair has no texture channel, so the map changes nothing and the width is twice the
    // radius, 4.
    EXPECT_THAT(ToVector(hair.ReadWidths()), testing::ElementsAre(4, 1));

    // The same settings without the container give the same widths, but the lack of coordinates is
    // now reported, once.
    hair.ApplyWidthProperties(container.properties, nullptr);
    EXPECT_EQ(failures.Count(), 1);
    EXPECT_THAT(failures.LastMessage(), testing::HasSubstr("texture coordinates"));
    EXPECT_THAT(ToVector(hair.ReadWidths()), testing::ElementsAre(4, 1));
}

}  // namespace
}  // namespace Quorvel::Plumara
