/*
 * Turns small hairs into ribbons, tubes and placed proxy meshes, and compares the results with
 * expected positions, coordinates, ids and digests. The usual path is to set fields of the
 * fixture's generator and call its Generate, which hands over the hair, initializes the generator
 * and fills a new TestMesh. Settings stay on the generator from one call to the next within a
 * test, so the order of a test's statements matters: several tests switch on one setting after
 * another and expect the earlier ones still to hold. Curves, maps, proxies and the atlas hair are
 * set by pointer, so the objects behind them have to live until the last call that uses them.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>

#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Generator = MeshFromHairGenerator;
using testing::ElementsAre;

// Answers for a single strand group and returns null for the others. The thickness test relies on
// that null: a strand of group 0 then falls back on the generator's default properties.
struct OneGroupsProperties : IHairRenderingPropertiesContainer {
    const IHairRenderingProperties2* GetPropertiesForStrandGroup(std::uint16_t group) const override {
        return group == properties.GetStrandGroupIndex() ? &properties : nullptr;
    }
    std::uint32_t GetPropertiesCount() const override { return 1; }
    // The index can be ignored because the count above is 1.
    const IHairRenderingProperties2* GetPropertiesAt(std::uint32_t) const override { return &properties; }

    HairRenderingProperties properties;
};

class MeshFromHair : public testing::Test {
protected:
    // Ribbons are the fixture's starting point. Tests that make tubes have to clear this curve
    // again, as the tube test and the digest test do.
    MeshFromHair() { generator.ribbonProfileCurve_ = &flat; }

    // Set comes before Initialize, and both before the geometry is made, so a change to the hair
    // or to the generator's fields takes effect at the next call. A failed Initialize is reported
    // but does not stop the test, so later failures may only follow from it.
    TestMesh Generate(const IHair& hair, const IPolygonMeshSA* mesh = nullptr, const Vector3f* viewPoint = nullptr) {
        generator.Set(hair);
        EXPECT_TRUE(generator.Initialize());
        TestMesh result;
        if (generator.ResultGeometryType() == Generator::ProxyMesh) {
            // Proxies take no view point: one passed to Generate is ignored here.
            generator.GenerateProxyMesh(result, mesh);
        } else {
            generator.GenerateMesh(result, mesh, viewPoint);
        }
        return result;
    }

    // Declared before the generator, so it is constructed first and destroyed last, and the
    // pointer that the generator holds to it stays valid throughout.
    const FunctionRamp flat{0.5f};
    Generator generator;
};

TEST_F(MeshFromHair, TubesSurroundTheStrandAndFaceOutwards) {
    const TestMesh sphere = TestMesh::Sphere(5);
    // One width for each of the 2 x 3 points: the first strand is 2 wide, the second 0.5. The
    // rings are expected at half of that, 1 and 0.25, from their points.
    const TestHair hair = TestHair::OnMesh(sphere, 2, 3).WithWidths({2, 2, 2, 0.5, 0.5, 0.5});
    generator.ResultGeometryType(Generator::Cylindrical);
    generator.ribbonProfileCurve_ = nullptr;
    generator.crossSectionSegmentCount_ = 4;
    generator.isCrossSectionClosed_ = true;
    const TestMesh tubes = Generate(hair, &sphere);
    // Four segments give rings of five vertices, one more than the segments, so 2 strands x 3
    // points x 5 = 30.
    ASSERT_EQ(tubes.GetVertexCount(), 30);
    ASSERT_EQ(tubes.GetPolygonCount(), 20);
    EXPECT_TRUE(generator.IsResultMeshVertexCountValid());

    const std::vector<Vector3f> points = GetAllVertices(hair);
    // Rings follow the strands' points in order, so vertex / 5 is the point a vertex surrounds.
    // Vertex 17, for example, belongs to point 3, the root of the second strand, and lies 0.25
    // from it.
    for (int vertex = 0; vertex < 30; ++vertex)
        EXPECT_NEAR(Distance(tubes.GetVertex(vertex), points[vertex / 5]), vertex < 15 ? 1 : 0.25, 1e-5);
    for (int triangle = 0; triangle < tubes.GetTriangleCount(); ++triangle) {
        const int vertex = tubes.GetTriangleVertexIndices(triangle)[0];
        // The vector from the strand's point to the triangle's corner points out of the tube, so a
        // positive product means that the winding makes the face look outwards. Reversed corners
        // would turn the sign.
        EXPECT_GT(Dot(tubes.GetTriangleNormalDirection(triangle), tubes.GetVertex(vertex) - points[vertex / 5]), 0);
    }
}

TEST_F(MeshFromHair, RibbonsFaceTheViewAndCanLieFlatAtTheRoot) {
    const TestMesh plane = TestMesh::Plane();
    TestHair hair = TestHair::OnMesh(plane, 1, 2);
    // Moves the tip sideways so that the strand leans. Its direction then differs from the plane's
    // normal, and the checks below can tell the two apart.
    hair.WriteVertices()[1] = {1, 1, 1};
    const Vector3f eye(7, -3, 2), tip = GetAllVertices(hair)[1];
    generator.ConformToSurface(Generator::SurfaceNormal);
    generator.setStrandTangentNormals_ = true;
    const TestMesh ribbon = Generate(hair, &plane, &eye);
    // Vertices 2 and 3 are the two sides of the ribbon at the tip. The line across them is at
    // right angles to the line of sight, which is what facing the eye means here.
    EXPECT_NEAR(Dot(ribbon.GetVertex(3) - ribbon.GetVertex(2), tip - eye), 0, 1e-5);
    // At the root the surface wins over the view: the ribbon's edge stays in the plane z = 0
    // instead of tilting towards the eye.
    EXPECT_NEAR(ribbon.GetVertex(0).z(), 0, 1e-6);

    Vector3f normal;
    ribbon.GetVertexNormals(1, 1, &normal);
    EXPECT_THAT(normal, IsNear((tip - GetAllVertices(hair)[0]).normalized()));
    EXPECT_EQ(Generate(hair).GetPolygonCount(), 1) << "Conforming needs no mesh";
}

TEST_F(MeshFromHair, ARepeatedPointRingsTheStrandAsIfItWereNotThere) {
    // Ribbons on the hair's frames and ribbons that face the view, with the strand's direction for normals: the rings
    // at a repeated point, in the middle or at the tip, are those of the point that it repeats on the same strand
    // without it, and so are its normals, which stop short of the last ring.
    const std::vector<Vector3f> bent = {{0, 0, 0}, {0, 0, 1}, {0.6f, 0.2f, 1.7f}, {1.5f, 0.1f, 2}, {2.2f, -0.8f, 2.1f}};
    const Vector3f eye(7, -3, 2);
    generator.crossSectionSegmentCount_ = 2;
    generator.setStrandTangentNormals_ = true;
    for (const int repeated : {2, 4})
        for (const bool facesView : {false, true}) {
            SCOPED_TRACE(testing::Message() << "repeating point " << repeated << (facesView ? ", facing" : ""));
            std::vector<Vector3f> points = bent;
            // The inserted value is a reference into the same vector. std::vector::insert has to
            // cope with that even when it moves or reallocates its elements, so no copy is needed
            // first.
            points.insert(points.begin() + repeated, points[repeated]);
            const TestMesh plain = Generate(TestHair::FromStrands({bent}), nullptr, facesView ? &eye : nullptr);
            const TestMesh ribbon = Generate(TestHair::FromStrands({points}), nullptr, facesView ? &eye : nullptr);
            // Two segments make three vertices a ring, and the repeated point adds one ring.
            ASSERT_EQ(ribbon.GetVertexCount(), plain.GetVertexCount() + 3);
            for (int ring = 0; ring < std::ssize(points); ++ring) {
                // Maps a ring to the one it should equal on the strand without the repeat. With
                // point 2 repeated, rings 0 to 5 map to 0, 1, 2, 2, 3, 4.
                const int plainRing = ring > repeated ? ring - 1 : ring;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_THAT(ribbon.GetVertex(ring * 3 + k), IsNear(plain.GetVertex(plainRing * 3 + k), 1e-6))
                        << ring;
                    // The plain strand's last ring is compared by position only. With the tip
                    // repeated, both rings 4 and 5 map to it, so neither has its normals checked.
                    if (plainRing + 1 == std::ssize(bent)) continue;
                    Vector3f normal, plainNormal;
                    ribbon.GetVertexNormals(ring * 3 + k, 1, &normal);
                    plain.GetVertexNormals(plainRing * 3 + k, 1, &plainNormal);
                    EXPECT_THAT(normal, IsNear(plainNormal, 1e-6)) << ring;
                }
            }
        }
}

TEST_F(MeshFromHair, EveryMappingGivesFacesTheirOwnStrandsCoordinatesAmongHiddenOnes) {
    // The widths matter to the normalized case: the last strand is 2 wide at the root and 1 at the
    // tip, so its tip spans the middle half, from 0.25 to 0.75, and the corner expected there is
    // 0.75.
    TestHair hair = TestHair::Uniform(3, 2).WithWidths({1, 1, 1, 1, 2, 1});
    hair.AddTextureChannel(IHair::PerStrand, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    hair.AddTextureChannel(IHair::PerVertex, {{}, {}, {}, {}, {8, 0, 0}, {9, 0, 0}});
    // With the middle strand hidden, face 1 belongs to strand 2. Reading the channels by face
    // index would give {2, 2, 0} instead of the expected {3, 3, 0}.
    hair.SetHiddenStrandIdSet(std::vector<StrandId>{1});
    generator.excludeHiddenStrands_ = true;
    generator.mappingChannelCount_ = 2;
    // Channel 1 is the one under test and has width 1. Without normalization its sides lie half of
    // that from the root's coordinate, 3 - 0.5 = 2.5 and 3 + 0.5 = 3.5.
    generator.mappingWidths_ = {0, 1};

    // The first and the third corner of the last face: its tip on one side, and its root on the other.
    const std::tuple<Generator::MappingCoordinatesMethod, bool, Vector3f, Vector3f> cases[] = {
        {Generator::PerMeshVertex, false, {3.5, 3, 1}, {2.5, 3, 0}},
        {Generator::PerMeshVertex, true, {0.75, 1, 0}, {0, 0, 0}},
        {Generator::PerStrandPoint, false, {3, 3, 0}, {3, 3, 0}},
        {Generator::PerStrandPoint, true, {0, 1, 0}, {0, 0, 0}},
        {Generator::PerStrandEdges, false, {2.5, 3, 0}, {3.5, 3, 0}},
        {Generator::PerStrandRoot, false, {3, 3, 0}, {3, 3, 0}},
        {Generator::StrandRootEncoding, false, {2, -1, 0}, {}},
        {Generator::HairChannel, false, {9, 0, 0}, {8, 0, 0}}};
    for (const auto& [method, isNormalized, first, third] : cases) {
        generator.MapChannelTypes({Generator::PerMeshVertex, method});
        generator.mappingNormalized_ = {false, isNormalized};
        const TestMesh ribbons = Generate(hair);
        ASSERT_EQ(ribbons.GetPolygonCount(), 2);
        EXPECT_THAT(ribbons.GetPolygonTextureCoordinates(1, 1), ElementsAre(first, testing::_, third, testing::_))
            << method;
    }

    // Opened only now, just before the call that warns, because the check expects this warning and
    // no other.
    const LogCapture log;
    generator.MapChannelTypes({Generator::MappingCoordinatesMethod{6}});
    EXPECT_THAT(log.Warnings(),
                ElementsAre("Mapping channel 0 did not have a valid value (6). Changing it to per-vertex."));
}

/// A digest of a mesh's vertices, faces, materials and first mapping channel, which changes with any of their bits.
std::uint64_t HashMesh(const TestMesh& mesh) {
    std::uint64_t hash = 14695981039346656037ull;
    // The multiplication after each xor makes the order of the words count, so the same vertices
    // or corners in another order give another digest. Overflow is intended and well defined, as
    // the type is unsigned.
    const auto add = [&](std::uint32_t word) { hash = (hash ^ word) * 1099511628211ull; };
    const auto addPoint = [&](const Vector3f& point) {
        // Takes the floats' bits and not their values, so even 0 and -0 differ.
        for (int axis = 0; axis < 3; ++axis) add(std::bit_cast<std::uint32_t>(point[axis]));
    };
    for (int vertex = 0; vertex < mesh.GetVertexCount(); ++vertex) addPoint(mesh.GetVertex(vertex));
    for (int polygon = 0; polygon < mesh.GetPolygonCount(); ++polygon) {
        const int cornerCount = mesh.GetPolygonVertexCount(polygon);
        std::vector<int> corners(cornerCount);
        mesh.GetPolygonVertexIndices(polygon, 0, cornerCount, corners.data());
        for (const int corner : corners) add(static_cast<std::uint32_t>(corner));
        add(static_cast<std::uint32_t>(mesh.GetFaceMaterialId(polygon)));
        // A mesh without mapping channels is digested without coordinates, so channel 0 is read
        // only where it exists.
        if (mesh.GetTextureChannelCount() > 0)
            for (const Vector3f& coordinate : mesh.GetPolygonTextureCoordinates(0, polygon)) addPoint(coordinate);
    }
    return hash;
}

TEST_F(MeshFromHair, GivesTheSameBitsOnAnyNumberOfThreads) {
    const TestMesh sphere = TestMesh::Sphere(5);
    TestHair hair = TestHair::OnMesh(sphere, 400, 9, 3);
    // Bent, with some repeated points, so that frames turn and meet segments without length.
    const Span<Vector3f> vertices = hair.WriteVertices();
    for (int vertex = 0; vertex < vertices.size(); ++vertex) {
        // Roots, at each ninth vertex, stay where they were planted on the sphere. Skipping them
        // also keeps the copy below from taking the tip of the strand before.
        if (vertex % 9 == 0) continue;
        const float phase = 0.37f * static_cast<float>(vertex);
        vertices[vertex] += Vector3f(std::sin(phase), std::cos(1.7f * phase), std::sin(0.3f * phase)) * 0.4f;
        // Copies the previous vertex after it has been moved, so the two are exactly equal and the
        // segment has no length. Vertex 28 copies 27, which is a root, so first segments are among
        // them.
        if (vertex % 23 == 5) vertices[vertex] = vertices[vertex - 1];
    }
    struct Case {
        Generator::MeshType type;
        bool facesView;
        bool conforms;
        std::uint64_t digest;
    };
    // The digests of the output meshes, which any change to the arithmetic of the generator changes.
    const Case cases[] = {
        {Generator::Ribbon, false, false, 0xeb09e745c81fa887ull},
        {Generator::Ribbon, true, false, 0x924d4125bc6efa82ull},
        {Generator::Ribbon, false, true, 0xc2eb6c1eb0cd89feull},
        {Generator::Cylindrical, false, false, 0xfa13a97db8c51523ull},
    };
    const Vector3f eye(20, -7, 12);
    for (const Case& c : cases) {
        generator.ResultGeometryType(c.type);
        generator.ribbonProfileCurve_ = c.type == Generator::Ribbon ? &flat : nullptr;
        generator.crossSectionSegmentCount_ = c.type == Generator::Ribbon ? 2 : 5;
        generator.isCrossSectionClosed_ = c.type == Generator::Cylindrical;
        generator.ConformToSurface(c.conforms ? Generator::SurfaceNormal : Generator::IgnoreSurface);
        const auto generate = [&] { return HashMesh(Generate(hair, &sphere, c.facesView ? &eye : nullptr)); };
        // The run on one thread is held against the stored digest and the run on eight against the
        // run on one. A change in the arithmetic thus fails the first check, and a dependence on
        // threads the second.
        const std::uint64_t digest = WithThreads(1, generate);
        EXPECT_EQ(digest, c.digest) << c.type << " " << c.facesView << " " << c.conforms;
        EXPECT_EQ(WithThreads(8, generate), digest);
    }
}

TEST_F(MeshFromHair, EveryWayToTheVerticesLeavesOutTheSameStrands) {
    // Strand 0 is hidden and strand 1 is in group 2, so strands 2 and 3 remain: 2 strands x 3
    // points x 2 sides = 12 vertices.
    TestHair hair = TestHair::Uniform(4, 3).WithGroups({1, 2, 1, 1});
    hair.SetHiddenStrandIdSet(std::vector<StrandId>{0});
    generator.excludeHiddenStrands_ = true;
    generator.strandGroupPattern_ = "1";
    TestMesh ribbons = Generate(hair);
    const std::vector<Vector3f> expected = ribbons.GetPositions();
    ASSERT_EQ(expected.size(), 12u);
    // The middle of the first ring is the root of strand 2, which shows that the right strands
    // were kept and not just the right number.
    EXPECT_THAT((expected[0] + expected[1]) / 2, IsNear(hair.GetStrandPoints(2, IHair::Object)[0]));

    // Clears the positions first. Otherwise an update that wrote nothing would still pass the
    // comparison.
    ribbons.SetVertices(0, 12, std::vector<Vector3f>(12).data());
    generator.UpdateVertices(ribbons, nullptr);
    EXPECT_EQ(ribbons.GetPositions(), expected);

    Generator copy;
    copy.strandGroupPattern_ = "1";
    copy.Copy(generator, hair, nullptr);
    // This way in takes the hidden strands as an argument, so the same id is passed by hand.
    const Generator::HiddenStrands hidden{0};
    std::vector<Vector3f> vertices, coordinates;
    copy.GenerateGeometry(vertices, coordinates, nullptr, nullptr, &hidden);
    EXPECT_EQ(vertices, expected);
    EXPECT_EQ(coordinates.size(), expected.size());
}

TEST_F(MeshFromHair, StripsSelectAndEncodeTheirRoots) {
    const TestMesh sphere = TestMesh::Sphere(5);
    const TestHair hair = TestHair::OnMesh(sphere, 2, 3);
    generator.isStripMode_ = true;
    const TestMesh strips = Generate(hair, &sphere);
    // Each strand has six vertices, two a point, and only the pair at its root is selected: 0 and
    // 1, then 6 and 7.
    for (int vertex = 0; vertex < 12; ++vertex) EXPECT_EQ(strips.IsVertexSelected(vertex), vertex % 6 < 2);
    const MeshSurfacePosition root = hair.ReadSurfaceDependencies()[1];
    // Three points make two faces a strand, so face 3 is the second strand's upper face. It still
    // carries the face index and barycentric coordinate of that strand's root.
    EXPECT_THAT(strips.GetPolygonTextureCoordinates(0, 3),
                ElementsAre(Vector3f(3, root.faceIndex, 0), root.barycentricCoordinate, testing::_, testing::_));
}

TEST_F(MeshFromHair, ThicknessFollowsThePropertiesOfTheStrandsGroup) {
    TestHair hair = TestHair::Uniform(2, 3).WithGroups({0, 1});
    // Strand 1 reads 0.25 from the map, and the flat curve halves, so its thickness is 16 x 0.5 x
    // 0.25 = 2. Strand 0 has no properties for its group and takes the default radius, 7.
    hair.AddTextureChannel(IHair::PerStrand, {{1, 0, 0}, {0.25, 0, 0}});
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); });
    OneGroupsProperties container;
    container.properties.SetStrandGroupIndex(1);
    container.properties.SetGlobalStrandRadius(16);
    container.properties.SetRadiusCurve(&flat);
    container.properties.SetRadiusMap(&map);
    generator.defaultRenderingProperties_.SetGlobalStrandRadius(7);

    // Starts again from Set each time, so that a changed hair or setting is taken up. The map
    // values are updated before a strand's evaluation is prepared.
    const auto thickness = [&](int strand) {
        generator.Set(hair, &container);
        generator.Initialize();
        generator.UpdateThicknessMapValuesByStrandGroupId(nullptr);
        Generator::StrandThicknessParameters parameters;
        generator.PrepareStrandThicknessEvaluation(strand, parameters);
        return generator.GetStrandPointThickness(strand, 1, parameters, nullptr);
    };
    for (const bool skipsMaps : {true, false}) {
        generator.skipGroupThicknessMaps_ = skipsMaps;
        EXPECT_EQ(thickness(0), 7);
        EXPECT_EQ(thickness(1), 2);
    }
    // Widths on the hair replace the radius of 7: point 1 of strand 0 is 3 wide, which gives 6.
    hair.WithWidths({1, 3, 1, 1, 1, 1});
    EXPECT_EQ(thickness(0), 6) << "Widths count double";
}

TEST_F(MeshFromHair, AtlasSeparatesStrandsOrOnlyGroups) {
    const TestHair hair = TestHair::Uniform(3, 2).WithGroups({1, 2, 1});
    generator.mappingNormalized_ = generator.mappingAtlas_ = {true};
    for (const bool byGroup : {false, true}) {
        generator.mappingAtlasByGroup_ = {byGroup};
        const TestMesh ribbons = Generate(hair);
        const auto bounds = [&](int face) {
            return Geometry::GetBoundsOfPoints(ribbons.GetPolygonTextureCoordinates(0, face));
        };
        EXPECT_FALSE(bounds(0).overlaps(bounds(1)));
        // Strands 0 and 2 share group 1. Their islands lie apart when strands are separated and
        // overlap when only groups are.
        EXPECT_EQ(bounds(0).overlaps(bounds(2)), byGroup);
    }
}

// A share of a hair's strands, meshed with the atlas of the whole, gives each of its strands the coordinates that the
// whole's strand of its id has; where one has none there, the share's islands are packed alone.
TEST_F(MeshFromHair, AShareTakesTheAtlasOfTheWholeHairByItsIds) {
    StrandPoints strands;
    // The middle point rises by 0.3 from strand to strand, so the strands differ in shape and
    // length and an island taken from the wrong strand can show up.
    for (int strand = 0; strand < 12; ++strand)
        strands.push_back({{0, 0, 0}, {0, 0, 1 + 0.3f * static_cast<float>(strand)}, {0, 0.5f, 2.5f}});
    const TestHair whole = TestHair::FromStrands(strands).WithIdsFrom(0);
    generator.mappingNormalized_ = generator.mappingAtlas_ = {true};
    // The coordinates of each strand's corners, by its id.
    const auto coordinates = [&](const TestHair& hair, const std::vector<StrandId>& ids) {
        const TestMesh ribbons = Generate(hair);
        std::map<StrandId, std::vector<Vector3f>> corners;
        // Three points make two faces, so face / 2 is the strand's place in the hair. With the ids
        // {10, 7, 4, 1}, faces 2 and 3 are filed under id 7.
        for (int face = 0; face < ribbons.GetPolygonCount(); ++face)
            for (const Vector3f& corner : ribbons.GetPolygonTextureCoordinates(0, face))
                corners[ids[face / 2]].push_back(corner);
        return corners;
    };
    // Taken while no atlas hair is set, so these are the coordinates of the whole hair packed by
    // itself.
    const auto all = coordinates(whole, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});

    const std::vector<StrandId> ids = {10, 7, 4, 1};
    StrandPoints shared;
    for (const StrandId id : ids) shared.push_back(strands[id]);
    const TestHair share = TestHair::FromStrands(shared).WithIds(ids);
    generator.atlasHair_ = &whole;
    for (const auto& [id, corners] : coordinates(share, ids)) EXPECT_EQ(corners, all.at(id)) << "strand " << id;

    // Without a strand of its id in the whole, a strand's island is as large as when the share is packed alone.
    const TestHair stranger = TestHair::FromStrands(shared).WithIds({10, 7, 4, 99});
    const auto alone = coordinates(stranger, {10, 7, 4, 99});
    // The run before this line still had the whole hair as its atlas, the next one has none. Their
    // equality shows that a single unknown id, 99, makes the entire share be packed alone.
    generator.atlasHair_ = nullptr;
    EXPECT_EQ(alone, coordinates(stranger, {10, 7, 4, 99}));
    // Id 10 does exist in the whole hair, yet its coordinates differ from those there. Without
    // this check the equality above could hold because both packings agree by chance.
    EXPECT_NE(alone.at(10), all.at(10));
}

TEST_F(MeshFromHair, TheLastSourceOfAMaterialWins) {
    TestHair hair = TestHair::Uniform(2, 2).WithGroups({7, 8});
    const auto materials = [&] {
        const TestMesh ribbons = Generate(hair);
        return std::pair(ribbons.GetFaceMaterialId(0), ribbons.GetFaceMaterialId(1));
    };
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); }, false);
    generator.materialCount_ = 1000;
    generator.materialIdMap_.Set(&map, false);
    EXPECT_EQ(materials(), std::pair(1, 1)) << "A map without coordinates is no source";
    // From here on each source is switched on while the earlier ones stay on, so each result shows
    // which one takes precedence.
    generator.useRandomMaterialIds_ = true;
    EXPECT_NE(materials().first, materials().second);
    // The channel gives the map its coordinates, which makes it a source that overrides the random
    // ids. Its values 0 and 1 span the ids 0 to 999, one less than the material count.
    hair.AddTextureChannel(IHair::PerStrand, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(materials(), std::pair(0, 999));
    // Channel values are ids in themselves, rounded to the nearest: 2.6 becomes 3.
    generator.materialIdChannel_ = {StrandChannelType::PerStrand,
                                    hair.AddChannel(IHair::PerStrand, L"Material", {2.6f, 4})};
    EXPECT_EQ(materials(), std::pair(3, 4));

    generator.useStrandGroupAsMaterialId_ = true;
    // With writing to the faces turned off, the ids are read from the generator's own list.
    generator.writeFaceMaterialIds_ = false;
    Generate(hair);
    EXPECT_THAT(generator.faceMaterialIds_, ElementsAre(7, 8));
}

TEST_F(MeshFromHair, ProxiesBendAlongTheirStrandsAndKeepTheirOwnFaces) {
    const TestMesh box = TestMesh::Box({1, 1, 2}).Triangulated(), card = TestMesh::Plane().Triangulated();
    TestHair hair = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 2}, {3, 0, 2}}, {{9, 0, 0}, {9, 0, 1}}});
    generator.ResultGeometryType(Generator::ProxyMesh);
    generator.proxyMeshes_ = {&card, &box};
    // The values count from one and are clamped to the proxies there are: 1 selects the card at
    // index 0, while 5 would be index 4 and ends at the last one, the box at index 1.
    generator.proxyIndexChannel_ = {StrandChannelType::PerStrand, hair.AddChannel(IHair::PerStrand, L"Proxy", {5, 1})};
    generator.proxyFollowStrand_ = generator.keepProxyMappingCoordinates_ = true;
    generator.IsProxyUniformScale(true);
    int reportedTransformCount = 0;
    generator.proxyInstanceCallback_ = [&](const auto& placement) {
        reportedTransformCount = placement.vertexTransforms.size();
    };

    const TestMesh result = Generate(hair);
    ASSERT_EQ(result.GetVertexCount(), 12);
    // Proxies that follow their strand bend, so a transform is reported for each of the 8 + 4
    // vertices and not one for each strand.
    EXPECT_EQ(reportedTransformCount, 12);
    for (int vertex = 0; vertex < 8; ++vertex) {
        const bool isAtTip = box.GetVertex(vertex).z() > 0;
        // The strand is 2 + 3 = 5 long, and uniform scaling enlarges the box across by as much. A
        // corner sqrt(0.5) off the box's axis thus ends 5 x sqrt(0.5) from the strand's root or
        // tip.
        EXPECT_NEAR(Distance(result.GetVertex(vertex), isAtTip ? Vector3f(3, 0, 2) : Vector3f()), 5 * std::sqrt(0.5),
                    1e-5);
    }
    EXPECT_NEAR(Distance(result.GetVertex(8), Vector3f(9, 0, 0)), std::sqrt(2), 1e-5)
        << "A flat proxy sits at the root";
    // The box fills vertices 0 to 7 and triangles 0 to 11, so triangle 13 is the card's second one
    // with its indices moved up by 8.
    EXPECT_EQ(result.GetTriangleVertexIndices(13), card.GetTriangleVertexIndices(1) + Geometry::Vector3i::Filled(8));
    EXPECT_EQ(result.GetPolygonTextureCoordinates(0, 13), card.GetPolygonTextureCoordinates(0, 1));
    EXPECT_EQ(result.GetFaceMaterialId(0), 1);
    EXPECT_EQ(result.GetFaceMaterialId(13), 0);
}

TEST_F(MeshFromHair, ProxiesAreChosenAtRandomOrByAMapAndCanTakeTheirRootsCoordinates) {
    const TestMesh card = TestMesh::Plane();
    TestHair hair = TestHair::Uniform(40, 2);
    std::vector<Vector3f> roots(40);
    roots[7] = {1, 0.5, 0};
    hair.AddTextureChannel(IHair::PerStrand, roots);
    generator.ResultGeometryType(Generator::ProxyMesh);
    generator.proxyMeshes_ = {&card, &card, &card};
    generator.mappingNormalized_ = {true};
    std::vector<int> choices;
    generator.proxyInstanceCallback_ = [&](const auto& placement) {
        choices.assign(placement.proxyIndices.begin(), placement.proxyIndices.end());
    };

    // The card is a single polygon, so face 7 belongs to strand 7, and all its corners take that
    // strand's root coordinate.
    EXPECT_THAT(Generate(hair).GetPolygonTextureCoordinates(0, 7), testing::Each(roots[7]));
    EXPECT_THAT(choices, testing::IsSupersetOf({0, 1, 2}));

    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); });
    generator.proxyIndexMap_ = &map;
    Generate(hair);
    // The map's 1 selects the last of the three proxies, and the 0 of the other 39 strands the
    // first.
    EXPECT_EQ(choices[7], 2);
    EXPECT_EQ(std::ranges::count(choices, 0), 39);
}

// A strand's proxy is its id's, whichever other strands are placed with it: the viewport places a share of the
// strands that a render places, in other places of the hair, and must show each strand with the render's proxy.
TEST_F(MeshFromHair, EachStrandTakesTheProxyOfItsIdAmongAnyOtherStrands) {
    const TestMesh card = TestMesh::Plane();
    generator.ResultGeometryType(Generator::ProxyMesh);
    generator.proxyMeshes_ = {&card, &card, &card, &card};
    std::vector<int> choices;
    generator.proxyInstanceCallback_ = [&](const auto& placement) {
        choices.assign(placement.proxyIndices.begin(), placement.proxyIndices.end());
    };
    Generate(TestHair::Uniform(200, 2));
    const std::vector<int> everyStrand = choices;
    // Makes the comparison below mean something: if the strands all had the same proxy, any share
    // would match.
    ASSERT_THAT(everyStrand, testing::IsSupersetOf({0, 1, 2, 3}));

    // Every seventh strand, last first, as a share may hold them.
    std::vector<StrandId> share;
    // StrandId is unsigned, so the loop ends by wrapping: after 199, 192 and so on down to 3,
    // subtracting 7 gives a huge value that fails id < 200. With a signed type it would run on
    // into negative ids.
    for (StrandId id = 199; id < 200; id -= 7) share.push_back(id);
    Generate(TestHair::Uniform(static_cast<int>(share.size()), 2).WithIds(share));
    ASSERT_EQ(choices.size(), share.size());
    int others = 0;
    // Compares by id and not by place: the first strand of the share has id 199 and is held
    // against entry 199 of the full run.
    for (std::size_t strand = 0; strand < share.size(); ++strand)
        others += choices[strand] != everyStrand[share[strand]];
    EXPECT_EQ(others, 0) << "of " << share.size();
}

}  // namespace
}  // namespace Quorvel::Plumara
