/*
 * Checks collision and distance queries between pairs of triangle meshes, each with its own
 * placement in the world. A mesh is opened with Init, filled from arrays or from a host mesh, and
 * only then answers queries; the placement can change afterwards without a rebuild. Distance
 * queries take a starting triangle for each mesh from a context and remember the triangle on which
 * they ended, which InitializeContext hands on to the next query. The helpers build squares and
 * strips whose triangle numbers and distances can be worked out by hand.
 */
#include "Plugins/CollisionMesh.h"

#include "Plugins/HostTriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins {
namespace {

using namespace testing;
using namespace Testing;
using Geometry::Vector3f;
using Geometry::Xform3f;

/// A square of side 2 in the XY plane around the origin, of two triangles.
CollisionMesh Square(const Xform3f& placement) {
    CollisionMesh mesh;
    mesh.Init();
    const Vector3f corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    EXPECT_TRUE(mesh.InitFromData(corners, std::vector{0, 1, 2, 0, 2, 3}, 2));
    mesh.placement = placement;
    return mesh;
}

Xform3f Moved(const Vector3f& offset) {
    Xform3f transform = Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

TEST(CollisionMeshTest, QueriesAnswerInWorldSpace) {
    // A quarter turn about Z and a lift: the second square lies 0.5 above the first wherever that is.
    const Xform3f turned =
        Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(10, 20, 30));
    const CollisionMesh floor = Square(turned);
    CollisionMesh lid = Square(Moved({10.5f, 20, 30.5f}));

    // Starts at neither a real triangle nor NoTriangle, to show that a miss between built meshes
    // writes both results.
    unsigned triangle = 5, otherTriangle = 5;
    EXPECT_FALSE(floor.Collide(lid, triangle, otherTriangle));
    EXPECT_EQ(triangle, CollisionMesh::NoTriangle);
    EXPECT_EQ(otherTriangle, CollisionMesh::NoTriangle);

    Vector3f point, otherPoint;
    float distance = 0;
    EXPECT_TRUE(floor.DistTolerance(lid, 1, &point, &otherPoint, &distance));
    EXPECT_NEAR(distance, 0.5f, 1e-5);
    // The first point belongs to the mesh that is asked and the second to the argument, so the
    // difference points from floor to lid.
    EXPECT_NEAR(point.z(), 30, 1e-5);
    EXPECT_NEAR(otherPoint.z(), 30.5f, 1e-5);
    EXPECT_THAT(otherPoint - point, IsNear(Vector3f(0, 0, 0.5f)));
    // The gap of 0.5 exceeds the tolerance, and null is accepted for each result that is not
    // wanted.
    EXPECT_FALSE(floor.DistTolerance(lid, 0.25f, nullptr, nullptr, nullptr));

    bool separated = false;
    int closest = -1, otherClosest = -1;
    // GetDistance is approximate, unlike DistTolerance above. The error allowed grows with the
    // distance, to a little over one percent: 0.006 at 0.5, 0.03 at 2 and 1 at 98.
    EXPECT_NEAR(floor.GetDistance(lid, {}, {}, &separated, &point, &otherPoint, &closest, &otherClosest), 0.5f, 0.006f);
    EXPECT_TRUE(separated);
    EXPECT_THAT(closest, AnyOf(0, 1));
    EXPECT_THAT(otherClosest, AnyOf(0, 1));
    EXPECT_NEAR(otherPoint.z() - point.z(), 0.5f, 0.006f);

    // Stood upright through the floor, the lid touches it.
    lid.placement =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(10, 20, 30));
    // The lid now fills the plane y = 20 from z = 29 to 31 and cuts the floor at z = 30.
    EXPECT_TRUE(floor.Collide(lid, triangle, otherTriangle));
    EXPECT_LT(triangle, 2u);
    EXPECT_LT(otherTriangle, 2u);
    EXPECT_EQ(floor.GetDistance(lid, {}, {}, &separated, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(separated);
}

/// A strip of `count` unit squares along X, two triangles each, at a placement.
CollisionMesh Strip(int count, const Xform3f& placement) {
    std::vector<Vector3f> vertices;
    std::vector<int> indices;
    for (int i = 0; i <= count; ++i) vertices.insert(vertices.end(), {Vector3f(i, 0, 0), Vector3f(i, 1, 0)});
    for (int i = 0; i < count; ++i)
        indices.insert(indices.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 1});
    CollisionMesh mesh;
    mesh.Init();
    EXPECT_TRUE(mesh.InitFromData(vertices, indices, 2 * count));
    mesh.placement = placement;
    return mesh;
}

TEST(CollisionMeshTest, ADistanceQueryStartsWhereTheContextsSayAndEndsWhereTheNextOneStarts) {
    // A long strip on the floor, and a short one 0.5 above its far end and turned across it.
    const CollisionMesh floor = Strip(20, Xform3f::Identity());
    const CollisionMesh lid = Strip(2, Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1),
                                                            Vector3f(19.5f, -0.5f, 0.5f)));
    CollisionMeshContext context, lidContext;
    floor.InitializeContext(context);
    // Before any distance query there is no last triangle to start from.
    EXPECT_EQ(context.lastTriangle, CollisionMeshContext::NoTriangle);

    // From no start, from where a search ended, from the far side, from the other end and from triangles that do
    // not exist: the same distance within its error, and the next context starts at the closest triangle found.
    int closest = -1, lidClosest = -1;
    const float expected =
        floor.GetDistance(lid, context, lidContext, nullptr, nullptr, nullptr, &closest, &lidClosest);
    EXPECT_NEAR(expected, 0.5f, 0.006f);
    // The lid covers x from 18.5 to 19.5, over squares 18 and 19 of the floor, and those own
    // triangles 36 to 39.
    EXPECT_GE(closest, 36) << "under the lid";
    // Copies the triangles found above before the loop overwrites them. The floor has triangles 0
    // to 39 and the lid 0 to 3, so {40, 4} is just past both ends.
    const std::pair<int, int> starts[] = {{-1, -1}, {closest, lidClosest}, {0, 3}, {39, 0}, {40, 4}, {-7, 99}};
    for (const auto& [start, lidStart] : starts) {
        SCOPED_TRACE(testing::PrintToString(std::pair(start, lidStart)));
        Vector3f point, lidPoint;
        bool separated = false;
        const float distance =
            floor.GetDistance(lid, {start}, {lidStart}, &separated, &point, &lidPoint, &closest, &lidClosest);
        EXPECT_NEAR(distance, expected, 0.006f);
        EXPECT_TRUE(separated);
        // The points may be slightly off the closest ones, but the distance returned is the length
        // between exactly these two, hence the tighter bound.
        EXPECT_NEAR((lidPoint - point).length(), distance, 1e-5f);
        EXPECT_GT(point.x(), 18.4f) << "in world space";
        // Although the query is const, the mesh keeps where it ended, so the contexts have to be
        // read after the query and before another one.
        floor.InitializeContext(context);
        lid.InitializeContext(lidContext);
        EXPECT_EQ(context.lastTriangle, closest);
        EXPECT_EQ(lidContext.lastTriangle, lidClosest);
    }

    // Started at a pair that touches, the query ends there, with its points in world space.
    const CollisionMesh raised = Strip(20, Moved({0, 0, 3}));
    // Stands upright at y = 0.5, from x = 5.25 to 6.25 and z = 2.5 to 3.5, and so cuts the raised
    // strip at z = 3.
    const CollisionMesh through = Strip(
        1, Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(5.25f, 0.5f, 2.5f)));
    Vector3f point(9, 9, 9), throughPoint(9, 9, 9);
    EXPECT_EQ(raised.GetDistance(through, {10}, {0}, nullptr, &point, &throughPoint, nullptr, nullptr), 0);
    EXPECT_NEAR(point.z(), 3, 1e-5f);
    EXPECT_NEAR(throughPoint.y(), 0.5f, 1e-5f);
    // A touching pair may report any point of the upright strip, which reaches 0.5 above and below
    // z = 3.
    EXPECT_NEAR(throughPoint.z(), 3, 0.51f);

    // The crossing strip touches four pairs of triangles. Each one that the contexts name is the pair that the query
    // ends on, so the search does start there, and the next contexts start there again.
    const std::pair<int, int> touching[] = {{10, 0}, {13, 0}, {10, 1}, {11, 1}};
    for (const auto& [start, throughStart] : touching) {
        SCOPED_TRACE(testing::PrintToString(std::pair(start, throughStart)));
        int closest = -1, throughClosest = -1;
        EXPECT_EQ(
            raised.GetDistance(through, {start}, {throughStart}, nullptr, nullptr, nullptr, &closest, &throughClosest),
            0);
        EXPECT_EQ(std::pair(closest, throughClosest), std::pair(start, throughStart));
        CollisionMeshContext context, throughContext;
        raised.InitializeContext(context);
        through.InitializeContext(throughContext);
        EXPECT_EQ(std::pair(context.lastTriangle, throughContext.lastTriangle), std::pair(start, throughStart));
    }
}

TEST(CollisionMeshTest, MeshesThatAreNotBuiltAnswerNeutrallyAndWriteNothing) {
    const CollisionMesh square = Square(Xform3f::Identity());
    // Four ways to have nothing to query: never opened, opened but not filled, filled with no
    // triangles, and freed.
    CollisionMesh never, open, empty, freed = Square(Xform3f::Identity());
    open.Init();
    empty.Init();
    EXPECT_TRUE(empty.InitFromData({}, {}, 0));
    // A mesh of no triangles counts as built, so IsBuilt alone does not promise that a query has
    // something to measure.
    EXPECT_TRUE(empty.IsBuilt());
    freed.Free();

    for (const CollisionMesh* mesh : {&never, &open, &empty, &freed}) {
        // Asks in both directions, since either side may be the one without triangles.
        for (const auto& [a, b] : {std::pair{mesh, &square}, std::pair{&square, mesh}}) {
            unsigned triangle = 7, otherTriangle = 7;
            Vector3f point(9, 9, 9);
            float distance = 9;
            bool separated = false;
            int closest = 7;
            EXPECT_FALSE(a->Collide(*b, triangle, otherTriangle));
            EXPECT_FALSE(a->DistTolerance(*b, 100, &point, &point, &distance));
            // Touching meshes also give 0, so the number alone does not tell contact from a mesh
            // with nothing to measure.
            EXPECT_EQ(a->GetDistance(*b, {}, {}, &separated, &point, &point, &closest, &closest), 0);
            EXPECT_EQ(triangle, 7u);
            EXPECT_EQ(otherTriangle, 7u);
            EXPECT_EQ(point, Vector3f(9, 9, 9));
            EXPECT_EQ(distance, 9);
            EXPECT_EQ(closest, 7);
        }
        // Unlike the queries, InitializeContext does write here: the old 3 is replaced, so no
        // stale triangle is carried along.
        CollisionMeshContext context{3};
        mesh->InitializeContext(context);
        EXPECT_EQ(context.lastTriangle, CollisionMeshContext::NoTriangle);
    }
}

TEST(CollisionMeshTest, ABuiltMeshIsNotFilledAgainAndBadIndicesBuildNothing) {
    CollisionMesh mesh = Square(Xform3f::Identity());
    const Vector3f far[] = {{0, 0, 100}, {1, 0, 100}, {0, 1, 100}};
    // Filling a built mesh succeeds but keeps the old triangles: the distance below is 2 from the
    // square, not 98 from the new triangle.
    EXPECT_TRUE(mesh.InitFromData(far, std::vector{0, 1, 2}, 1));
    const CollisionMesh other = Square(Moved({0, 0, 2}));
    EXPECT_NEAR(mesh.GetDistance(other, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr), 2, 0.03f);

    // Init on a built mesh drops its contents and opens it again.
    mesh.Init();
    EXPECT_FALSE(mesh.IsBuilt());
    // Index 3 is out of range for three vertices.
    EXPECT_FALSE(mesh.InitFromData(far, std::vector{0, 1, 3}, 1));
    EXPECT_FALSE(mesh.IsBuilt());
    EXPECT_FALSE(mesh.InitFromData(far, std::vector{0, 1, 2}, 2)) << "more triangles than indices";
    EXPECT_FALSE(mesh.InitFromData(far, std::vector{0, 1, 2}, -1));
    EXPECT_FALSE(mesh.IsBuilt());
    // The failed attempts left the mesh open, so valid data can follow without another Init.
    EXPECT_TRUE(mesh.InitFromData(far, std::vector{0, 1, 2, 7}, 1)) << "indices past the count are not read";
    EXPECT_NEAR(mesh.GetDistance(other, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr), 98, 1);
}

class CollisionMeshFromHostTest : public PluginTest {};

TEST_F(CollisionMeshFromHostTest, TakesTheTrianglesOfAHostMesh) {
    const auto strip = MakeQuadStrip(3);
    PolygonObjectWrapper wrapper;
    wrapper.Make(strip.get(), nullptr);
    const HostTriangleMeshAccess access(wrapper);

    CollisionMesh mesh;
    EXPECT_TRUE(mesh.InitFromMesh(*access.GetAccessHandle()));  // Not opened: nothing to do.
    EXPECT_FALSE(mesh.IsBuilt());
    mesh.Init();
    ASSERT_TRUE(mesh.InitFromMesh(*access.GetAccessHandle()));
    ASSERT_TRUE(mesh.IsBuilt());

    // The strip lies in the XZ plane from x = 0 to 3; a square at y = 1 over its middle is 1 away.
    CollisionMesh square =
        Square(Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1.5f, 1, 0.5f)));
    // Scales the square before it is placed, from side 2 to 0.5. It then spans x from 1.25 to 1.75
    // and z from 0.25 to 0.75, well inside the middle quad, so only that quad can be reported.
    square.placement = square.placement * Xform3f::FromColumns(Vector3f(0.25f, 0, 0), Vector3f(0, 0.25f, 0),
                                                               Vector3f(0, 0, 1), Vector3f());
    Vector3f point, otherPoint;
    ASSERT_TRUE(mesh.DistTolerance(square, 2, &point, &otherPoint, nullptr));
    EXPECT_NEAR(point.y(), 0, 1e-5);
    EXPECT_NEAR(otherPoint.y(), 1, 1e-5);
    unsigned triangle = 0, otherTriangle = 0;
    // Replaces the position and keeps the turn and scale. The square now lies in the strip's own
    // plane, so this also covers triangles that touch while coplanar.
    square.placement.setTranslation({1.5f, 0, 0.5f});
    ASSERT_TRUE(mesh.Collide(square, triangle, otherTriangle));
    EXPECT_THAT(triangle, AllOf(Ge(2u), Le(3u)));  // On the middle quad.

    const auto bare = PolygonObject::Alloc(0, 0);
    PolygonObjectWrapper empty;
    empty.Make(bare.get(), nullptr);
    const HostTriangleMeshAccess emptyAccess(empty);
    CollisionMesh none;
    none.Init();
    // A host mesh without geometry is a failure, whereas InitFromData accepts empty arrays.
    EXPECT_FALSE(none.InitFromMesh(*emptyAccess.GetAccessHandle()));
    EXPECT_FALSE(none.IsBuilt());
    EXPECT_FALSE(none.InitFromMesh(nullptr));
}

}  // namespace
}  // namespace Quorvel::Plugins
