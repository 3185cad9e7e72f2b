/*
 * Checks how geometry passes between host objects and the hair engine, in both directions. For
 * reading, MakePolygon evaluates an object into one polygon object, the wrapper's Make turns that
 * into a triangle mesh in the object's own space, and TriangleMeshAccess and PolygonMeshC4D
 * present it to the host side and to the engine. For writing, a mesh is built through an editing
 * handle and reaches the host's polygon object when the last handle closes. Other tests pick
 * points on such meshes, read splines as curves and check matrix and selection helpers.
 */
#include <random>

#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/TriangleDistance.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/GuidesObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/ElementSelection.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/C4DCurveWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/MemoryHoard.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

using Geometry::Vector3f;
using Quorvel::Plumara::MeshFromHairGenerator;

/// Raises every point by one unit.
class Lift : public ObjectData {
public:
    static constexpr int Type = 999002;

    bool ModifyObject(BaseObject*, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, double, int,
                      BaseThread*) override {
        // The points are in the object's own space, so the shift follows its own y axis, however
        // the object is turned.
        for (Vector& point : op->As<PointObject>()->GetPointW()) point.y += 1;
        return true;
    }
};

// Shares the Lift deformer, the reading path in Wrap and one placement that moves and turns, so
// that a result left in the wrong space does not match by chance.
class Meshes : public PluginTest {
protected:
    // The fixture is built anew for each test, so the registration is repeated, and it comes
    // before SetUp.
    Meshes() {
        RegisterObjectPlugin(
            Lift::Type, "Lift", OBJECT_MODIFIER, [] { return std::make_unique<Lift>(); }, "");
    }

    // Runs the document's passes first, since generators and deformers give their present shape
    // only after them. The polygon object lives only inside this method while callers go on using
    // the wrapper. A selectionIndex of -1 takes the whole object, 0 its first polygon selection. A
    // failed MakePolygon fails the test but does not stop it.
    static PolygonObjectWrapper Wrap(BaseObject* object, int selectionIndex = -1) {
        Doc().ExecutePasses();
        const auto polygon = PolygonObject::Alloc(0, 0);
        EXPECT_TRUE(MakePolygon(&Doc(), object, polygon.get(), selectionIndex));
        PolygonObjectWrapper wrapper;
        wrapper.Make(polygon.get(), object);
        return wrapper;
    }

    PolygonObject* AddPlacedStrip(int quadCount) const {
        PolygonObject* strip = Doc().InsertObject(MakeQuadStrip(quadCount));
        strip->SetMl(placement_);
        return strip;
    }

    static std::vector<std::string> ChannelNames(const PolygonObjectWrapper& wrapper) {
        std::vector<std::string> names;
        for (const HostTextureChannel& channel : wrapper.GetTriangleMesh()->textureChannels_)
            names.push_back(channel.name);
        return names;
    }

    // Factors apply from right to left: a point is turned about x by 0.3, then about z by 0.7, and
    // moved last.
    const Matrix placement_ = MatrixMove({100, 20, 30}) * MatrixRotZ(0.7) * MatrixRotX(0.3);
};

TEST_F(Meshes, ARotatedObjectIsReadInItsOwnSpace) {
    PolygonObject* strip = AddPlacedStrip(2);
    for (const bool hasPhong : {false, true}) {
        strip->SetPhong(hasPhong, false, 1);
        TriangleMeshAccess mesh(Wrap(strip), true);
        ASSERT_EQ(mesh.GetTriangleFaceCount(), 4);
        EXPECT_THAT(mesh.GetVertex(5), IsNearVector(Vector(2, 0, 1)));
        EXPECT_THAT(mesh.GetVertexNormal(2), IsNearVector(Vector(0, 1, 0))) << hasPhong;
        EXPECT_THAT(mesh.GetTriangleNormal(3), IsNearVector(Vector(0, 1, 0)));
        EXPECT_THAT(Vector(GetHostValue(mesh.GetBoundingBox().dim())), IsNearVector(Vector(3, 2, 2)));
        // The placement is kept beside the mesh and not worked into its points, which is why the
        // vertices above are still those of the strip at the origin.
        EXPECT_EQ(mesh.GetMatrix(&Doc()), placement_);

        // The adapter is given a pointer to the mesh, so the mesh is declared first and outlives
        // it.
        const PolygonMeshC4D adapter(&mesh);
        // The second quad has the points 2, 3, 5, 4 and is split from 2 to 5, so triangles 2 and 3
        // are (2, 3, 5) and (2, 5, 4). Texture coordinates run as (x / 2, z), hence (0.5, 0), (1,
        // 1) and (1, 0) below.
        EXPECT_EQ(adapter.GetTriangleVertexIndices(3), Geometry::Vector3i(2, 5, 4));
        EXPECT_THAT(adapter.GetTriangleTextureCoordinates(0, 3),
                    ElementsAre(Vector3f(0.5, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)));
    }
}

// The engine reads vertices as floats, and in double where it compares differences far below their rounding: those
// are the host's own points, and the triangles' corners are the same points.
TEST_F(Meshes, TheHostsPointsReachTheEngineUnroundedWhereItAsksInDouble) {
    PolygonObject* strip = Doc().InsertObject(MakeQuadStrip(2));
    // 1/3 and 0.1 have no exact float, so each point differs from its rounded form in at least one
    // coordinate. Around 100 neighbouring floats lie about 8e-6 apart.
    for (Vector& point : strip->GetPointW()) point = point * 0.01 + Vector(1.0 / 3, 0.1, 100);
    // The points were written directly, so the object has to be told that they changed.
    strip->Message(MSG_UPDATE);
    TriangleMeshAccess mesh(Wrap(strip), true);
    const PolygonMeshC4D adapter(&mesh);
    for (int triangle = 0; triangle < adapter.GetTriangleCount(); ++triangle) {
        const std::array<Geometry::Vector3d, 3> corners = adapter.GetTriangleVerticesInDouble(triangle);
        const std::array<Vector3f, 3> rounded = adapter.GetTriangleVertices(triangle);
        for (int corner = 0; corner < 3; ++corner) {
            const Vector point = mesh.GetVertex(adapter.GetTriangleVertexIndices(triangle)[corner]);
            EXPECT_EQ(corners[corner], Geometry::Vector3d(point.x, point.y, point.z));
            EXPECT_EQ(rounded[corner], Vector3f(corners[corner]));
            // Guards the test itself: if a corner were exact as a float, the comparison in double
            // would prove nothing.
            EXPECT_NE(Geometry::Vector3d(rounded[corner]), corners[corner]);
        }
    }
}

TEST_F(Meshes, DeformedAndGeneratedObjectsGiveTheirPresentShape) {
    PolygonObject* strip = AddPlacedStrip(1);
    // A deformer acts on its parent, so Lift is put below the strip. Point 3 moves from (1, 0, 1)
    // to (1, 1, 1) in the strip's own space.
    AddObject(Lift::Type, strip);
    EXPECT_THAT(Wrap(strip).GetTriangleMesh()->vertices_.at(3), IsNearVector(Vector(1, 1, 1)));

    BaseObject* sphere = AddObject(Osphere);
    sphere->SetMl(placement_);
    SetNodeFloat(sphere, PRIM_SPHERE_RAD, 5);
    // The wrapper is kept in a variable because the reference to its mesh is used over several
    // statements; a temporary would be gone by then.
    const PolygonObjectWrapper generated = Wrap(sphere);
    const TriangleMesh& mesh = *generated.GetTriangleMesh();
    ASSERT_THAT(mesh.vertices_, Not(IsEmpty()));
    // On a sphere about the origin a point times its unit normal is the radius, 5. Points or
    // normals that carried the placement would break this.
    for (std::size_t i = 0; i < mesh.vertices_.size(); ++i)
        ASSERT_NEAR(Dot(mesh.vertices_[i], mesh.vertexNormals_[i]), 5, 0.05);
    EXPECT_THAT(ChannelNames(generated), ElementsAre("Cached"));
    // A flat projection replaces the sphere's cached coordinates with projected ones, which shows
    // in the channel's name.
    SetNodeInt32(sphere->MakeTag(Ttexture), TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_FLAT);
    EXPECT_THAT(ChannelNames(Wrap(sphere)), ElementsAre("Projection"));
}

TEST_F(Meshes, SmoothedNormalsAreThoseOfTheObjectInItsOwnSpaceWhateverItsMatrix) {
    BaseObject* sphere = AddObject(Osphere);
    SetNodeFloat(sphere, PRIM_SPHERE_RAD, 5);
    ASSERT_TRUE(sphere->MakeTag(Tphong));
    sphere->SetMl(placement_);
    const PolygonObjectWrapper placed = Wrap(sphere);
    const TriangleMesh& expected = *placed.GetTriangleMesh();
    ASSERT_THAT(expected.vertexNormals_, Not(IsEmpty()));
    for (std::size_t i = 0; i < expected.vertices_.size(); ++i)
        ASSERT_NEAR(Dot(expected.vertices_[i], expected.vertexNormals_[i]), 5, 0.05);

    // A scale that differs between axes changes the normals in the world, but not on the sphere itself.
    for (const Matrix& scale : {MatrixScale(Vector(2)), MatrixScale(Vector(1.5, 0.8, 1))}) {
        // The scale stands on the right, so it acts along the sphere's own axes before the sphere
        // is placed.
        sphere->SetMl(placement_ * scale);
        const PolygonObjectWrapper scaled = Wrap(sphere);
        const TriangleMesh& mesh = *scaled.GetTriangleMesh();
        // The loop indexes both lists, so a difference in length must end the test here.
        ASSERT_EQ(mesh.vertexNormals_.size(), expected.vertexNormals_.size());
        for (std::size_t i = 0; i < mesh.vertexNormals_.size(); ++i)
            ASSERT_THAT(mesh.vertexNormals_[i], IsNearVector(expected.vertexNormals_[i])) << i;
    }
}

/// A bumpy sheet of size 1 about its origin whose cells have a corner halfway along the side they share with the next
/// row, which that row leaves as a T: half of the cells are fans of triangles from their first corner, of which the one
/// along that side has no area, the other half quads with that corner along a side beside a triangle.
/// The sheet's cells along each side; its points halfway along a side follow those of the grid.
constexpr int Cells = 24, GridPoints = (Cells + 1) * (Cells + 1);

// With 24 cells along a side there are 625 grid points and 576 points halfway along a side. Half
// of the 576 cells give three polygons and the other half two, 1440 in all.
std::unique_ptr<PolygonObject> MakeSheetWithFlatFaces() {
    const auto place = [](int i, int j) {
        const double x = double(i) / Cells - 0.5, z = double(j) / Cells - 0.5;
        return Vector(x, 0.1 * std::sin(7 * x) * std::cos(5 * z), z);
    };
    // Makes room for three polygons a cell, 1728, the most that could be needed; the final resize
    // cuts this to the number written.
    auto sheet = PolygonObject::Alloc(GridPoints + Cells * Cells, 3 * Cells * Cells);
    const auto at = [](int i, int j) { return j * (Cells + 1) + i; };
    for (int j = 0; j <= Cells; ++j)
        for (int i = 0; i <= Cells; ++i) sheet->GetPointW()[at(i, j)] = place(i, j);
    int polygon = 0;
    for (int j = 0; j < Cells; ++j)
        for (int i = 0; i < Cells; ++i) {
            // The corners go round the cell: a and b on row j, c and d on the next one.
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const int middle = GridPoints + j * Cells + i;
            // The point is the mean of its neighbours and not a point of the curved surface, so it
            // lies on the line from a to b and the triangle (a, middle, b) has no area.
            sheet->GetPointW()[middle] = (sheet->GetPointR()[a] + sheet->GetPointR()[b]) / 2;
            if ((i + j) % 2 == 0) {
                sheet->GetPolygonW()[polygon++] = CPolygon(a, middle, b);
                sheet->GetPolygonW()[polygon++] = CPolygon(a, b, c);
                sheet->GetPolygonW()[polygon++] = CPolygon(a, c, d);
            } else {
                // The same three points on a line, but within a quad whose fourth corner gives it
                // an area, so this polygon does have a normal.
                sheet->GetPolygonW()[polygon++] = CPolygon(a, middle, b, c);
                sheet->GetPolygonW()[polygon++] = CPolygon(a, c, d);
            }
        }
    sheet->ResizeObject(sheet->GetPointCount(), polygon);
    return sheet;
}

// Faces without area have no normal wherever the object stands: the mesh is the one at the origin, moved or turned
// by its matrix, in its own space, normal for normal and point for point.
TEST_F(Meshes, FacesWithoutAreaHaveNoNormalWhereverTheObjectIsPlaced) {
    PolygonObject* sheet = Doc().InsertObject(MakeSheetWithFlatFaces());
    // Recognises the faces without area by how they were built: triangles whose second corner is a
    // halfway point. The quads with such a corner have four vertices and do not count.
    const auto isFlat = [](const TriangleMesh& mesh, int polygon) {
        return mesh.polygonVertexCounts_[polygon] == 3 &&
               mesh.cornerVertexIndices_[mesh.polygonFirstCorners_[polygon] + 1] >= GridPoints;
    };
    for (const bool hasPhong : {false, true}) {
        SCOPED_TRACE(hasPhong ? "smoothed" : "not smoothed");
        sheet->SetPhong(hasPhong, false, 1);
        sheet->SetMl(Matrix());
        const PolygonObjectWrapper atOrigin = Wrap(sheet);
        const TriangleMesh& expected = *atOrigin.GetTriangleMesh();
        int flats = 0;
        for (int polygon = 0; polygon < std::ssize(expected.polygonNormals_); ++polygon) {
            flats += isFlat(expected, polygon);
            EXPECT_EQ(expected.polygonNormals_[polygon] == Vector(), isFlat(expected, polygon)) << polygon;
        }
        // 288 of the cells have such a face. The count makes sure that the comparison above saw
        // both kinds.
        ASSERT_EQ(flats, Cells * Cells / 2);

        // Far from the origin a coordinate keeps fewer digits for the small sheet. Read through
        // the world, a face without area could gain a tiny one and with it a normal of arbitrary
        // direction.
        for (const double distance : {100.0, 1000.0})
            for (const Matrix& turn : {Matrix(), MatrixRotY(0.7) * MatrixRotX(0.3)}) {
                sheet->SetMl(MatrixMove(Vector(distance, -0.37 * distance, 0.61 * distance)) * turn);
                const PolygonObjectWrapper placed = Wrap(sheet);
                const TriangleMesh& mesh = *placed.GetTriangleMesh();
                // Differences are counted and compared once, so a failure gives four numbers
                // instead of a message for each of hundreds of elements. The comparisons are
                // exact, without tolerance.
                int withNormal = 0, otherNormals = 0, otherPoints = 0, otherVertexNormals = 0;
                for (std::size_t polygon = 0; polygon < mesh.polygonNormals_.size(); ++polygon) {
                    withNormal += isFlat(expected, int(polygon)) && mesh.polygonNormals_[polygon] != Vector();
                    otherNormals += mesh.polygonNormals_[polygon] != expected.polygonNormals_[polygon];
                }
                for (std::size_t vertex = 0; vertex < mesh.vertices_.size(); ++vertex) {
                    otherPoints += mesh.vertices_[vertex] != expected.vertices_[vertex];
                    otherVertexNormals += mesh.vertexNormals_[vertex] != expected.vertexNormals_[vertex];
                }
                EXPECT_EQ(std::tuple(withNormal, otherNormals, otherPoints, otherVertexNormals), std::tuple(0, 0, 0, 0))
                    << "(flat faces with a normal, other face normals, other points, other vertex normals) at "
                    << distance << (turn == Matrix() ? "" : ", turned");
            }
    }
}

// An object with children, a generator and a deformed object are each read in their own space, point for point and
// normal for normal, wherever their matrix puts them: far out, turned, mirrored or scaled unevenly.
TEST_F(Meshes, HierarchiesGeneratorsAndDeformedObjectsAreReadInTheirOwnSpaceWhereverPlaced) {
    PolygonObject* sheet = Doc().InsertObject(MakeSheetWithFlatFaces());
    // The strip is a child of the sheet, so reading the sheet takes in both, and the child's own
    // matrix has to be applied. That matrix mirrors it along y.
    PolygonObject* child = Doc().InsertObject(MakeQuadStrip(3), sheet);
    child->SetMl(MatrixMove(Vector(0.3, 0.2, 0.1)) * MatrixRotZ(0.4) * MatrixScale(Vector(1, -1.5, 0.7)));
    BaseObject* sphere = AddObject(Osphere);
    SetNodeFloat(sphere, PRIM_SPHERE_RAD, 0.5);
    ASSERT_TRUE(sphere->MakeTag(Tphong));
    PolygonObject* lifted = Doc().InsertObject(MakeSheetWithFlatFaces());
    AddObject(Lift::Type, lifted);

    for (BaseObject* object : std::initializer_list<BaseObject*>{sheet, sphere, lifted}) {
        SCOPED_TRACE(object->GetName());
        object->SetMl(Matrix());
        const PolygonObjectWrapper atOrigin = Wrap(object);
        const TriangleMesh& expected = *atOrigin.GetTriangleMesh();
        ASSERT_THAT(expected.vertices_, Not(IsEmpty()));
        const Matrix far = MatrixMove(Vector(1000, -370, 610));
        // The second and third placements mirror the object. Neither the winding nor the normals
        // in its own space may turn over because of that.
        for (const Matrix& placement : {far * MatrixRotY(0.7) * MatrixRotX(0.3), far * MatrixScale(Vector(-1, 1, 1)),
                                        far * MatrixRotZ(0.2) * MatrixScale(Vector(3, 0.5, -1.25))}) {
            object->SetMl(placement);
            const PolygonObjectWrapper placed = Wrap(object);
            const TriangleMesh& mesh = *placed.GetTriangleMesh();
            // Compares whole lists exactly: the placement may appear in GetMatrix alone.
            EXPECT_EQ(mesh.vertices_, expected.vertices_);
            EXPECT_EQ(mesh.polygonNormals_, expected.polygonNormals_);
            EXPECT_EQ(mesh.vertexNormals_, expected.vertexNormals_);
            EXPECT_EQ(TriangleMeshAccess(placed, true).GetMatrix(&Doc()), object->GetMg());
        }
    }
}

// A mesh whose object has left the scene stays where the object stood when it was read.
TEST_F(Meshes, AMeshWhoseObjectIsGoneStaysWhereTheObjectStood) {
    PolygonObject* strip = AddPlacedStrip(2);
    const PolygonObjectWrapper wrapper = Wrap(strip);
    const Vector corner = wrapper.GetTriangleMesh()->vertices_.at(5);
    // Remove hands over the ownership and reset ends the object. The corner was copied before, and
    // the access below is made only afterwards, so it has just the wrapper to go by.
    strip->Remove().reset();
    const TriangleMeshAccess mesh(wrapper, true);
    EXPECT_EQ(mesh.GetMatrix(&Doc()), placement_);
    EXPECT_EQ(mesh.GetVertex(5), corner);
}

TEST_F(Meshes, ASelectionKeepsItsPolygonsAndTheirCoordinates) {
    PolygonObject* strip = AddPlacedStrip(8);
    strip->SetName("Scalp");
    // Selects quads 3 and 4 of the eight. It is the strip's first polygon selection, so Wrap finds
    // it under index 0.
    strip->MakeTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->SelectAll(3, 4);
    TriangleMeshAccess mesh(Wrap(strip, 0), true);
    EXPECT_EQ(mesh.GetFaceCount(), 2);
    EXPECT_THAT(mesh.GetTriangleVertex(0, 0), IsNearVector(Vector(3, 0, 0)));
    // The first kept quad begins at x = 3 and keeps its coordinate 3 / 8; coordinates are not
    // spread anew over the part that remains.
    EXPECT_EQ(mesh.GetTextureCoordinate(0, 0).x, 3 / 8.0);
    EXPECT_EQ(mesh.GetPolygon()->GetName(), "Scalp_joined");
}

TEST_F(Meshes, UnsuitableObjectsGiveNoMesh) {
    const auto polygon = PolygonObject::Alloc(0, 0);
    for (const int type : {Ospline, Ohair, Ocamera, Lift::Type}) {
        EXPECT_FALSE(MakePolygon(&Doc(), AddObject(type), polygon.get()));
        EXPECT_THAT(TakeConsole(), ElementsAre("MakePolygon:: Invalid object type"));
        // The newly added object is the document's first. Splines and hair give no mesh, but they
        // are accepted as input curves.
        EXPECT_EQ(ValidateInputCurvesObjectType(Doc().GetFirstObject()), type == Ospline || type == Ohair);
    }
    EXPECT_FALSE(MakePolygon(&Doc(), AddObject(Onull), polygon.get()));

    const auto broken = MakeQuadStrip(1);
    // Point 99 does not exist among the strip's four. One such index makes the whole mesh empty,
    // and the conversion then reports failure.
    broken->GetPolygonW()[0].b = 99;
    PolygonObjectWrapper wrapper;
    wrapper.Make(broken.get(), nullptr);
    EXPECT_TRUE(wrapper.IsEmpty());
    Geometry::PolygonMesh converted;
    EXPECT_FALSE(GetCommonValue(wrapper, converted, true, true, true, true, false));
}

TEST_F(Meshes, MixedPolygonsBecomeTrianglesWithTheirOwnNormals) {
    const auto strip = MakeQuadStrip(2);
    // Replaces the second quad by a triangle wound the other way, so it faces down. Point 4 is
    // left without a polygon.
    strip->GetPolygonW()[1] = {2, 5, 3};
    PolygonObjectWrapper wrapper;
    wrapper.Make(strip.get(), nullptr);
    Geometry::PolygonMesh polygons, triangles;
    ASSERT_TRUE(GetCommonValue(wrapper, polygons, true, true, true, false, false));
    ASSERT_TRUE(GetCommonValue(wrapper, triangles, true, true, true, true, true));
    EXPECT_EQ(polygons.GetFaceCount(), 2);
    // The quad gives triangles 0 and 1, so the separate triangle (2, 5, 3) becomes face 2, and its
    // corner 1 is point 5 at (2, 0, 1).
    EXPECT_EQ(triangles.GetFaceVertex(2, 1), Vector3f(2, 0, 1));
    EXPECT_THAT(triangles.GetVertexNormals(), SizeIs(6));

    // Splits the wrapper's mesh in place, so the access made next sees three triangles instead of
    // a quad and a triangle.
    wrapper.GetTriangleMesh()->ConvertToTriangles();
    TriangleMeshAccess mesh(wrapper, true);
    EXPECT_EQ(mesh.GetFaceCount(), 3);
    // Triangle 1 is the quad's second half, (0, 3, 2): corner 2 is point 2, and corner 1 is point
    // 3 with the coordinate (0.5, 1).
    EXPECT_EQ(mesh.GetPolygonPointIndex(1, 2), 2);
    EXPECT_EQ(mesh.GetTextureCoordinate(0, mesh.GetFaceTextureCoordinateIndex(0, 1, 1)), Vector(0.5, 1, 0));
    EXPECT_EQ(mesh.GetTriangleNormal(1).y, 1);
    EXPECT_EQ(mesh.GetTriangleNormal(2).y, -1);
    // No face touches point 4, so there is nothing to average, and it gets the upward normal.
    EXPECT_EQ(mesh.GetVertexNormal(4), Vector(0, 1, 0));
}

// Blends the triangle's corners in their stored order; the weights add up to 1, so (1, 0, 0) gives
// the first corner.
Vector3f GetPoint(const PolygonMeshC4D& mesh, const Geometry::MeshSurfacePosition& position) {
    const auto [a, b, c] = mesh.GetTriangleVertices(position.faceIndex);
    const Vector3f& weights = position.barycentricCoordinate;
    return a * weights.x() + b * weights.y() + c * weights.z();
}

TEST_F(Meshes, ClosestPointsAreThoseOfAScanInOrderOnMeshesOfAnySize) {
    // Radii a thousand times apart would expose a fixed tolerance in the search that suits only
    // one size.
    for (const float radius : {0.05f, 0.5f, 50.f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        PolygonObjectWrapper wrapper;
        wrapper.Make(Host::MakeSphere(radius, 12).get(), nullptr);
        const HostTriangleMeshAccess access(wrapper);
        const PolygonMeshC4D mesh(*access.GetAccessHandle());

        // Vertices touch several triangles, and points above them are equally far from several. Points on the
        // triangles, anywhere, must come back to where they are.
        std::vector<Vector3f> points = {Vector3f()};
        std::vector<Geometry::MeshSurfacePosition> onSurface;
        // A fixed seed makes a failing point turn up again in the next run.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> coordinate(-2 * radius, 2 * radius), share(0, 1);
        for (int v = 0; v < mesh.GetVertexCount(); ++v) {
            for (const float scale : {1.f, 1.005f, 3.f}) points.push_back(mesh.GetVertex(v) * scale);
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        }
        for (int t = 0; t < mesh.GetTriangleCount(); ++t) {
            // Because u is drawn from what s leaves over, the weights (1 - s - u, s, u) are not
            // negative and the point stays within its triangle.
            const float s = share(random), u = share(random) * (1 - s);
            onSurface.push_back({t, {1 - s - u, s, u}});
        }
        // Remembers where the points on the surface begin, since only they must come back to where
        // they are.
        const std::size_t firstOnSurface = points.size();
        for (const auto& position : onSurface) points.push_back(GetPoint(mesh, position));
        std::vector<Geometry::MeshSurfacePosition> found;
        mesh.GetSurfaceDependenciesFromPositions(points, found, nullptr);

        for (std::size_t i = 0; i < points.size(); ++i) {
            Geometry::MeshSurfacePosition expected;
            float best = INFINITY;
            for (int t = 0; t < mesh.GetTriangleCount(); ++t) {
                const auto [a, b, c] = mesh.GetTriangleVertices(t);
                Geometry::Vector2f st;
                const float distance = GetDistanceToTriangleSquared(points[i], a, b, c, &st);
                // Only a strictly smaller distance wins, so of equally near triangles the one with
                // the lowest index stays. This line compares with the old best and must come
                // before the next one.
                if (distance < best) expected = {t, {1 - st.x() - st.y(), st.x(), st.y()}};
                best = std::min(best, distance);
            }
            // Face and weights must be equal exactly, so a faster search has to settle ties just
            // as the scan does.
            ASSERT_EQ(found[i], expected) << points[i];
            if (i >= firstOnSurface) {
                // The bound grows with the radius, as the rounding does: 1e-6 for 0.05 and 1e-3
                // for 50.
                ASSERT_LT(Distance(GetPoint(mesh, found[i]), points[i]), 2e-5f * radius) << points[i];
            }
        }
    }
}

TEST_F(Meshes, ABuiltMeshReachesTheHostWhenItsLastHandleCloses) {
    PolygonObjectWrapper wrapper;
    HostTriangleMeshAccessHandle handle = nullptr;
    BeginEditing(handle, wrapper, false);
    PolygonMeshC4D mesh(handle);
    mesh.SetVertexCount(6);
    mesh.SetPolygonCount(3, 5);
    mesh.SetTextureChannelCount(2);
    mesh.SetTextureCoordinateCount(1, 2);
    const Vector3f value(1, 2, 3);
    const int corners[] = {1, 2, 3, 4, 5};
    mesh.SetVertices(4, 1, &value);
    mesh.SetTextureCoordinates(1, 1, 1, &value);
    // The host's polygons hold four corners, so of the five given here the polygon object keeps 1,
    // 2, 3, 4.
    mesh.SetPolygonVertexIndices(2, 0, 5, corners);
    mesh.SetPolygonTextureVertexIndices(1, 2, 0, 5, corners);
    // The id is kept in 16 bits: 70000 - 65536 = 4464, which is the number in the selection's name
    // below.
    mesh.SetFaceMaterialId(2, 70000);
    const AssertionCounter assertions;
    // Starting at a corner other than 0 trips an assertion, which the counter records instead of
    // ending the test. The call still sets the polygon, to (5, 0, 0, 0).
    mesh.SetPolygonVertexIndices(0, 1, 1, &corners[4]);
    EXPECT_EQ(assertions.LastExpression(), "firstIndex == 0");

    const PolygonObject& object = *wrapper.GetPolygon();
    // With a second holder the first EndEditing only gives up one share, and the host's object
    // stays empty. The last one writes the mesh.
    handle->Retain();
    EndEditing(handle);
    EXPECT_EQ(object.GetPolygonCount(), 0);
    EndEditing(handle);
    EXPECT_FALSE(IsBeingEdited(handle));

    EXPECT_EQ(object.GetPointR()[4], Vector(1, 2, 3));
    EXPECT_THAT(object.GetPolygonR()[0], CPolygon(5, 0, 0, 0));
    EXPECT_THAT(object.GetPolygonR()[2], CPolygon(1, 2, 3, 4));
    std::vector<String> names;
    for (const BaseTag& tag : object.Tags()) names.push_back(tag.GetName());
    EXPECT_THAT(names, ElementsAre("channel1", "channel2", "Strand Selection.0", "Strand Selection.4464"));
    // Of the indices 1, 2, 3, 4 only 1 lies within the channel's two coordinates; the others are
    // past its end and come out as zero.
    EXPECT_EQ(object.GetTag(Tuvw, 1)->As<UVWTag>()->GetDataAddressR()[2], (UVWStruct{{1, 2, 3}, {}, {}, {}}));
    // Polygons 0 and 1 have the id 0, so the last selection holds polygon 2 alone.
    const BaseSelect& last = *object.GetLastTag()->As<SelectionTag>()->GetBaseSelect();
    EXPECT_TRUE(last.GetCount() == 1 && last.IsSelected(2));
}

TEST_F(Meshes, EachProxyFaceIsShiftedOnceToItsStrand) {
    PolygonObjectWrapper proxy;
    proxy.Make(MakeQuadStrip(2).get(), nullptr);
    const HostTriangleMeshAccess proxyAccess(proxy);
    const PolygonMeshC4D proxyMesh(*proxyAccess.GetAccessHandle());
    const TestHair hair = TestHair::Uniform(3, 4);

    // The face count may be set before or during the generation, and the result has to be the
    // same.
    for (const bool isPresized : {false, true}) {
        MeshFromHairGenerator generator;
        generator.ResultGeometryType(MeshFromHairGenerator::ProxyMesh);
        // The generator holds a pointer, so the proxy mesh and the access behind it have to
        // outlive it.
        generator.proxyMeshes_ = {&proxyMesh};
        generator.setProxyFaceCount_ = isPresized;
        generator.Set(hair);
        ASSERT_TRUE(generator.Initialize());
        PolygonObjectWrapper result;
        {
            // The access ends with this block, and only then does the result hold the polygons
            // that are checked below.
            const HostTriangleMeshAccess access(result);
            PolygonMeshC4D mesh(*access.GetAccessHandle());
            generator.GenerateProxyMesh(mesh, nullptr);
        }
        const PolygonObject& object = *result.GetPolygon();
        ASSERT_EQ(object.GetPolygonCount(), 12);
        for (int face = 0; face < 12; ++face) {
            const Geometry::Vector3i own = proxyMesh.GetTriangleVertexIndices(face % 4);
            // Three strands each get a copy of the strip's 4 triangles and 6 points. Face 7 is
            // triangle 3 of strand 1: (2, 5, 4) shifted by 6 gives (8, 11, 10).
            const int first = face / 4 * 6;
            EXPECT_EQ(object.GetPolygonR()[face], CPolygon(first + own[0], first + own[1], first + own[2])) << face;
        }
        // Texture coordinates are taken over unshifted: face 11 has those of the strip's triangle
        // 3.
        EXPECT_EQ(object.GetTag(Tuvw)->As<UVWTag>()->GetDataAddressR()[11],
                  (UVWStruct{{0.5, 0, 0}, {1, 1, 0}, {1, 0, 0}, {}}));
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(Meshes, WhatCannotBeDoneIsSaidAndChangesNothing) {
    TriangleMeshAccess parsed(Wrap(AddPlacedStrip(1)), false), quads(PolygonObjectWrapper(), true);
    quads.SetFaceCount(1, 4);
    quads.CopyMeshData(parsed, 1);
    parsed.SetFaceVertex(0, 0, 3);
    // The mesh has four vertices, so 4 is the first index past the end.
    parsed.SetVertex(4, {});
    // Four calls, but the console below holds a single message about them.
    for (int vertex = 0; vertex < 4; ++vertex) SelectVertex(&parsed, vertex, true);
    EXPECT_FALSE(IsFaceSelected(&parsed, 0));
    EXPECT_EQ(quads.GetFaceCount(), 1);
    // The refused SetFaceVertex would have put 3 here.
    EXPECT_EQ(parsed.GetTrianglePointIndex(0, 0), 0);
    EXPECT_THAT(TakeConsole(),
                ElementsAre(EndsWith("Incompatible face vertex count"), EndsWith("NOT IMPLEMENTED for polygons"),
                            EndsWith("bad index [4] to [4/4]"), HasSubstr("SetVertexSelection"),
                            StartsWith("NOT IMPLEMENTED::IsFaceSelected")));
}

// A mesh that an error leaves half-built is not handed to the host.
TEST_F(Meshes, AnErrorWhileAMeshIsBuiltHandsTheHostNothing) {
    PolygonObjectWrapper result;
    EXPECT_THROW(
        {
            const HostTriangleMeshAccess access(result);
            TriangleMeshAccess& built = **access.GetAccessHandle();
            built.SetVertexCount(3);
            built.SetFaceCount(1, 3);
            built.SetFaceVertices(0, std::vector{0, 1, 2});
            throw std::runtime_error("stopped");
        },
        std::runtime_error);
    EXPECT_EQ(result.GetPolygon()->GetPolygonCount(), 0);
    {
        // The same steps without the error, on the same result: the mesh arrives, so the wrapper
        // was left usable.
        const HostTriangleMeshAccess access(result);
        TriangleMeshAccess& built = **access.GetAccessHandle();
        built.SetVertexCount(3);
        built.SetFaceCount(1, 3);
        built.SetFaceVertices(0, std::vector{0, 1, 2});
    }
    EXPECT_EQ(result.GetPolygon()->GetPolygonCount(), 1);
}

// The address sanitizer ends the program where an allocation fails, so this runs in the release build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
// An out-of-memory error while a mesh is built reaches the caller as it is: the access that it leaves ends without
// memory and hands the host no half-built mesh. Memory runs out in a process of its own.
TEST_F(Meshes, AnOutOfMemoryErrorWhileAMeshIsBuiltReachesTheCaller) {
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement below, so the parent's memory is not touched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [&] {
        PolygonObjectWrapper result;
        bool caught = false;
        {
            // Stands outside the try and before the access, so memory is still used up while the
            // access is destroyed.
            MemoryHoard hoard;
            try {
                const HostTriangleMeshAccess access(result);
                TriangleMeshAccess& built = **access.GetAccessHandle();
                built.SetVertexCount(3);
                built.SetFaceCount(1, 3);
                // An access that fails to begin would throw the same error, so the memory is used
                // up only after the mesh is half-built.
                ASSERT_TRUE(LeaveLittleMemory());
                hoard.Fill();
            } catch (const std::bad_alloc&) {
                // Just sets a flag, since a check that has to allocate could fail here. The checks
                // come after the block, when the hoard is gone.
                caught = true;
            }
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(result.GetPolygon()->GetPolygonCount(), 0);
        EXPECT_THAT(TakeConsole(), IsEmpty());
    };
    // Failed expectations in the child do not reach the parent by themselves, so they are passed
    // on as the exit code.
    EXPECT_EXIT((run(), std::exit(HasFailure())), ExitedWithCode(0), "");
}
#endif

TEST_F(Meshes, ListedObjectsAreFilteredAndPlaced) {
    BaseObject* node = AddObject(Onull);
    InExcludeData list;
    // Flag 0 lists the strip as not enabled. The null object that follows has no mesh and drops
    // out of both results.
    list.InsertObject(AddPlacedStrip(1), 0);
    list.InsertObject(node);
    PolygonObject* strip = AddPlacedStrip(2);
    list.InsertObject(strip);
    SetNodeInExcludeData(node, 2001, &list);

    LinkedMeshes all, enabled;
    const Matrix shift = MatrixMove({1, 0, 0});
    GetLinkedMeshesWithTransform(node, 2001, all, shift, &Doc());
    GetLinkedMeshesWithTransform(node, 2001, enabled, shift, &Doc(), IN_EXCLUDE_ENABLED);
    EXPECT_THAT(all.meshesWithTransform, SizeIs(2));
    ASSERT_THAT(enabled.meshesWithTransform, SizeIs(1));
    EXPECT_EQ(enabled.meshesWithTransform[0].mesh->GetPolygonCount(), 2);
    // The shift is applied after the object's own placement, and the product is rounded to floats
    // only once, at the end.
    EXPECT_EQ(enabled.meshesWithTransform[0].transform, GetCommonValue(shift * placement_));

    // A mesh beside a hair object far out stands beside it in the hair's space as it would at the origin: the distance
    // that both matrices share is not rounded into the placement, as floats would round it.
    const Matrix beside = MatrixMove(Vector(0.25, 0.5, -0.125)) * MatrixRotZ(0.2);
    const Geometry::Xform3f expected = GetCommonValue(beside);
    for (const double distance : {100.0, 1000.0, 1e5}) {
        const Matrix hair = MatrixMove(distance * Vector(1, -0.37, 0.61)) * MatrixRotY(0.7) * MatrixRotX(0.3);
        // In the hair's space the strip's matrix is the inverse of hair times hair times beside,
        // so beside is left over. At 1e5 neighbouring floats are about 0.008 apart, far more than
        // the 1e-6 allowed below, so the product has to be formed in double.
        strip->SetMl(hair * beside);
        LinkedMeshes placed;
        GetLinkedMeshesWithTransform(node, 2001, placed, hair.GetInverse(), &Doc(), IN_EXCLUDE_ENABLED);
        ASSERT_THAT(placed.meshesWithTransform, SizeIs(1));
        const Geometry::Xform3f& placement = placed.meshesWithTransform[0].transform;
        float worst = 0;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                worst = std::max(worst, std::abs(placement(row, column) - expected(row, column)));
        EXPECT_LE(worst, 1e-6f) << distance;
    }
}

TEST_F(Meshes, APixelPicksThePointThatItShows) {
    TriangleMeshAccess mesh(Wrap(AddPlacedStrip(3)), true);
    BaseDraw view(&Doc());
    view.LookAt(placement_ * Vector(5, 4, 0.5), placement_ * Vector(1.5, 0, 0.5));
    int triangle = 0;
    Vector weights, position;
    // Gives the picked point in the strip's own space, from the triangle and weights that the last
    // pick wrote.
    const auto picked = [&] {
        return Vector(BlendCorners(weights, [&](int c) { return mesh.GetTriangleVertex(triangle, c); }));
    };

    // The pixel at the corner of the view misses the strip. With the last argument false that is
    // no hit; with true the answer is a point on the strip's end, (3, 0, 0.5).
    ASSERT_FALSE(GetMeshIntersection(&Doc(), &view, &mesh, 0, 0, triangle, weights, false));
    ASSERT_TRUE(GetMeshIntersection(&Doc(), &view, &mesh, 0, 0, triangle, weights, true));
    EXPECT_THAT(picked(), IsNearVector(Vector(3, 0, 0.5)));

    for (const int projection : {Pparallel, Pperspective}) {
        view.GetSceneCamera()->SetProjection(projection);
        // The points lie in the two different triangles of the middle quad.
        for (const Vector& point : {Vector(1.2, 0, 0.7), Vector(1.9, 0, 0.3)}) {
            // Goes from the strip's space to the world and on to the screen; the picks then have
            // to find the way back.
            const Vector pixel = view.WS(placement_ * point);
            ASSERT_TRUE(GetMeshIntersection(&Doc(), &view, &mesh, pixel.x, pixel.y, triangle, weights, false));
            EXPECT_LT((picked() - point).GetLength(), 1e-4);
            // This form answers in world space, so the expected point is placed first, unlike the
            // one for the weights above.
            ASSERT_TRUE(GetMeshIntersection(&Doc(), &view, &mesh, pixel.x, pixel.y, position));
            EXPECT_LT((position - placement_ * point).GetLength(), 1e-4);
            // The strip lies in the plane through its own origin with its y axis as normal, so the
            // plane gives the same point, here with a wider tolerance.
            ASSERT_TRUE(GetPlaneIntersection(&view, pixel.x, pixel.y, placement_, placement_.off, {0, 1, 0}, position));
            EXPECT_LT((position - placement_ * point).GetLength(), 1e-2);
        }
    }
}

TEST_F(Meshes, AStrandIsLaidIntoTheSurfaceAtItsFullLength) {
    TriangleMeshAccess mesh(Wrap(AddPlacedStrip(3)), true);
    int triangle = 0;
    Vector weights;
    Vector3f direction;
    // In the strip's space the strand goes from (1.2, 0, 0.7) by (3, 4, 0), which has the length
    // 5.
    ASSERT_TRUE(GetFaceAndDirectionFromWorldCoordinates(&Doc(), &mesh, placement_ * Vector(1.2, 0, 0.7),
                                                        placement_ * Vector(4.2, 4, 0.7), triangle, weights,
                                                        direction));
    EXPECT_EQ(triangle, 2);
    const auto frame =
        Quorvel::Plumara::GetFaceToObjectTransform(PolygonMeshC4D(&mesh), triangle, GetCommonValue(weights));
    // Laid into the surface, the strand keeps the part of its direction along x and its whole
    // length, so (3, 4, 0) becomes (5, 0, 0) and not (3, 0, 0).
    EXPECT_LT(Distance(TransformVector(frame, direction), Vector3f(5, 0, 0)), 1e-4);
}

TEST_F(Meshes, EachSegmentOfASplineIsACurve) {
    BaseObject* parent = AddObject(Onull);
    parent->SetMl(placement_);
    for (const auto& [type, isLifted] : {std::pair(Ospline, false), {Ospline, true}, {Ohair, false}}) {
        auto* object = AddObject(type, parent)->As<SegmentedObject>();
        object->ResizeObject(4, 2);
        for (int i = 0; i < 4; ++i) object->GetPointW()[i] = Vector(i, 0, 0);
        // Two segments of two points each: the second has the points at x = 2 and 3, with its
        // middle at 2.5.
        std::ranges::fill(object->GetSegmentW(), Segment{2});
        if (isLifted) AddObject(Lift::Type, object);
        Doc().ExecutePasses();

        C4DCurveWrapper::List curves;
        ASSERT_TRUE(C4DCurveWrapper::FromC4DObject(object, curves, {}));
        ASSERT_THAT(curves, SizeIs(2));
        // Curves are given relative to their start, so the start transform has to be undone to
        // reach the world. The flag isLifted serves as y: 1 with the deformer, otherwise 0.
        EXPECT_THAT(curves[1].GetStartTransform().GetInverse() * EvaluateSpline(curves[1], 0, 0.5, false),
                    IsNearVector(placement_ * Vector(2.5, isLifted, 0)));
        // Each curve holds one segment, number 0; asking for number 1 gives the zero vector.
        EXPECT_EQ(Vector(EvaluateSpline(curves[1], 1, 0.5, false)), Vector());
    }

    C4DCurveWrapper::List curves;
    // A spline without points is valid and adds no curves, while an empty hair object and a sphere
    // are refused. In neither case is the list touched.
    EXPECT_TRUE(C4DCurveWrapper::FromC4DObject(AddObject(Ospline), curves, {}));
    for (const int type : {Ohair, Osphere}) EXPECT_FALSE(C4DCurveWrapper::FromC4DObject(AddObject(type), curves, {}));
    EXPECT_THAT(curves, IsEmpty());
}

TEST(Conversions, AHostColumnBecomesARow) {
    Matrix4d matrix;
    matrix.v3.x = 5;
    // The host's column v3 becomes row 3, so its x is found at (3, 0). The way back must restore
    // the matrix exactly.
    EXPECT_EQ(GetCommonValue(matrix)(3, 0), 5);
    EXPECT_EQ(GetHostValue(GetCommonValue(matrix)), matrix);
}

TEST(ElementSelection, ShorterOperandsLeaveTheRestAlone) {
    HostElementSelection selection = {true, false, true, true, false};
    // Takes out elements 1 and 3. The fifth lies past the end of the operand and stays, which
    // leaves elements 0, 2 and 4.
    DeleteElementSelection(selection, {false, true, false, true});
    EXPECT_THAT(selection, ElementsAre(true, true, false));
    IntersectElementSelectionWith(selection, {false});
    EXPECT_THAT(selection, ElementsAre(false, true, false));
    // The operand is longer here: its fourth element has no counterpart, and the selection does
    // not grow.
    UnionElementSelectionWith(selection, {false, false, true, true});
    EXPECT_THAT(selection, ElementsAre(false, true, true));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
