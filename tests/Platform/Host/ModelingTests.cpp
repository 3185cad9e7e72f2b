/*
 * Checks mesh building, modeling commands, ray hits, texture projection, constraints, OBJ import
 * and scene saving on small meshes whose results can be worked out by hand. The fixture gives each
 * test a fresh application, its active document and a temporary folder, so nothing carries over
 * from one test to the next. Objects placed in the document are evaluated by ExecutePasses, while
 * loose meshes go straight to the function under test. The OBJ tests write text to a file and
 * either import it as a mesh or merge it into the document, where the error text is checked too.
 */
#include <gmock/gmock.h>

#include <numbers>
#include <sstream>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/GeRayCollider.h"
#include "Platform/Host/Modeling/ModelingCommand.h"
#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Modeling/ObjLoader.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Tags/ConstraintTag.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Host/HostShapes.h"

using namespace testing;
using namespace Quorvel::Testing;

namespace {

class Modeling : public Test {
protected:
    // Gives the first object a command produced, or null when the command reports failure, so a
    // test can check success and result in one expectation. Ownership passes to the caller. A
    // command that succeeds with no result makes at(0) throw, which fails the test.
    static std::unique_ptr<BaseObject> Run(int command, BaseObject& object) {
        ModelingCommandData data{.doc = GetActiveDocument(), .op = &object};
        return SendModelingCommand(command, data) ? std::move(data.result.at(0)) : nullptr;
    }

    // Each call replaces the same mesh.obj, so a test must import one text before it writes the
    // next. The fixed name also shows up in the mesh's name and in error messages.
    Filename WriteFile(const std::string& text) const {
        const Filename file = folder.File("mesh.obj");
        Host::ReplaceFile(file, {text});
        return file;
    }

    // Members are initialized in the order they are declared: the application has to stand before
    // the next line asks for its active document, and it is destroyed last.
    Host::Application application;
    BaseDocument& doc = *GetActiveDocument();
    TemporaryFolder folder;
};

TEST_F(Modeling, PhongNormalsSmoothOnlyWithinTheAngleLimit) {
    // The strip runs along x: point 2i lies at (i, 0, 0), point 2i + 1 at (i, 0, 1), and quad i is
    // (2i, 2i + 1, 2i + 3, 2i + 2). Raising points 2 and 3 makes two slopes of 45 degrees that
    // meet in a ridge. Without a phong setting there are no normals at all.
    const auto roof = MakeQuadStrip(2);
    for (const int ridge : {2, 3}) roof->GetPointW()[ridge].y = 1;
    EXPECT_THAT(CreatePhongNormals(*roof), IsEmpty());

    // Normals come four to a polygon, so entry 2 is corner c of quad 0, which is point 3 on the
    // ridge. With no angle limit the two slopes average to straight up.
    roof->SetPhong(true, false, 0);
    EXPECT_THAT(Vector(CreatePhongNormals(*roof)[2]), IsNearVector(Vector(0, 1, 0)));
    // The slopes' normals stand 90 degrees apart, more than the limit of 60, so the ridge corner
    // keeps the normal of its own face.
    roof->SetPhong(true, true, std::numbers::pi / 3);
    EXPECT_THAT(Vector(CreatePhongNormals(*roof)[2]), IsNearVector(Vector(-1, 1, 0).GetNormalized()));

    // Index 99 lies beyond the six points. The polygon is passed over and its corners, entries 4
    // to 7, are expected to stay zero rather than be read out of range; entry 4 stands for them.
    roof->GetPolygonW()[1].c = 99;
    EXPECT_EQ(CreatePhongNormals(*roof)[4], Vector32());
}

TEST_F(Modeling, SphereFacesOutwardsAndFollowsItsRadius) {
    BaseObject* sphere = doc.InsertObject(BaseObject::Alloc(Osphere));
    sphere->MakeTag(Tphong);
    // The first pass builds the mesh with the default radius, so the second one shows that a
    // changed parameter rebuilds a cache that already exists.
    doc.ExecutePasses();
    sphere->SetParameter(PRIM_SPHERE_RAD, 50.0);
    doc.ExecutePasses();

    // The cache is fetched after the second pass, because a rebuild may put another object in its
    // place.
    const PolygonObject& mesh = *sphere->GetCache()->As<PolygonObject>();
    EXPECT_TRUE(mesh.GetTag(Tphong) && mesh.GetTag(Tuvw));
    for (const Vector& point : mesh.GetPointR()) ASSERT_NEAR(point.GetLength(), 50, 1e-9);
    // The dot product of a face's unit normal with one of its corners is the distance of the
    // face's plane from the centre. It is positive when the face looks outwards and a little under
    // 50, since flat faces cut inside the sphere.
    for (const CPolygon& polygon : mesh.GetPolygonR())
        ASSERT_GT(Dot(CalcFaceNormal(mesh.GetPointR(), polygon), mesh.GetPointR()[polygon.a]), 49);
    // With nothing changed, a further pass must leave the very same cache object in place, not
    // build an equal one.
    doc.ExecutePasses();
    EXPECT_EQ(sphere->GetCache(), &mesh);
}

TEST_F(Modeling, JoinBakesMatricesAndMergesTags) {
    const auto root = MakeQuadStrip(1);
    root->SetMl(MatrixMove({0, 5, 0}));
    root->MakeTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->Select(0);
    // The child follows the root in the joined mesh, so its point indices shift by the root's 4
    // points and its polygon indices by the root's 1 polygon.
    PolygonObject* child = root->AppendChild(MakeQuadStrip(2));
    child->SetMl(MatrixScale(Vector(2)));
    child->MakeTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->Select(1);
    child->MakeTag(Tvertexmap)->As<VertexMapTag>()->GetDataAddressW()[5] = 0.5f;

    const auto joined = NodeCast<PolygonObject>(Run(MCOMMAND_JOIN, *root));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetMg(), Matrix());
    // The child's last point (2, 0, 1) is doubled by its own matrix to (4, 0, 2), then raised 5 by
    // the root's. The joined object has an identity matrix, so this is where the points themselves
    // must end up.
    EXPECT_EQ(joined->GetPointR().back(), Vector(4, 5, 2));
    // The child's second quad is (2, 3, 5, 4), and adding 4 to each index gives (6, 7, 9, 8).
    EXPECT_EQ(joined->GetPolygonR().back(), CPolygon(6, 7, 9, 8));
    // Both objects carry a polygon selection, and these merge into one tag: the root's polygon 0
    // stays 0 and the child's polygon 1 becomes 2.
    const BaseSelect& selection = *joined->GetTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect();
    EXPECT_TRUE(selection.IsSelected(0) && !selection.IsSelected(1) && selection.IsSelected(2));
    // The child's point 5 becomes 4 + 5 = 9. The root has no vertex map, so its points must still
    // take up room in the merged one.
    EXPECT_EQ(joined->GetTag(Tvertexmap)->As<VertexMapTag>()->GetDataAddressR()[9], 0.5f);
    EXPECT_EQ(joined->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressR()[2].c, Vector(1, 1, 0));

    // A parametric sphere has no points of its own but can be turned into a mesh and joined,
    // whereas a null object on its own gives nothing to join.
    EXPECT_TRUE(Run(MCOMMAND_JOIN, *BaseObject::Alloc(Osphere)));
    EXPECT_FALSE(Run(MCOMMAND_JOIN, *BaseObject::Alloc(Onull)));
}

TEST_F(Modeling, DeleteKeepsTagsInStepWithWhatIsLeft) {
    const auto mesh = MakeQuadStrip(3);
    mesh->MakeTag(Tvertexmap)->As<VertexMapTag>()->GetDataAddressW()[7] = 1;
    mesh->MakeTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->Select(2);
    // Selects quads 0 and 1 for deletion: the range 0 to 2 is taken whole and 2 is then removed
    // from it.
    mesh->GetPolygonS()->SelectAll(0, 2);
    mesh->GetPolygonS()->Deselect(2);
    ModelingCommandData data{.op = mesh.get(), .mode = MODELINGCOMMANDMODE::POLYGONSELECTION};
    ASSERT_TRUE(SendModelingCommand(MCOMMAND_DELETE, data));

    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // Quad 2 was (4, 5, 7, 6). Points 0 to 3 belong to no remaining polygon and go with the
    // deleted ones, so the rest move down by 4.
    EXPECT_EQ(mesh->GetPolygonR()[0], CPolygon(0, 1, 3, 2));
    EXPECT_EQ(mesh->GetPointR()[0], Vector(2, 0, 0));
    const std::span<const float> weights = mesh->GetTag(Tvertexmap)->As<VertexMapTag>()->GetDataAddressR();
    // The weight set on point 7 moves to 7 - 4 = 3, and the selected polygon 2 becomes polygon 0.
    // Tags left at their old indices would point past the end of the mesh.
    EXPECT_THAT(std::vector(weights.begin(), weights.end()), ElementsAre(0, 0, 0, 1));
    EXPECT_TRUE(mesh->GetTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->IsSelected(0));
    EXPECT_EQ(mesh->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressR()[0].c, Vector(1, 1, 0));
}

TEST_F(Modeling, CurrentStateOfADeformedSplineIsASpline) {
    struct Lift : ObjectData {
        bool ModifyObject(BaseObject*, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, double, int,
                          BaseThread*) override {
            // Works on the points alone and treats the object as a PointObject, so the same
            // deformer serves splines as well as meshes.
            for (Vector& point : op->As<PointObject>()->GetPointW()) point.y += 3;
            return true;
        }
    };
    constexpr int LiftId = 1000001;
    // The type has to be registered before an object with this id can be allocated below.
    RegisterObjectPlugin(
        LiftId, "Lift", OBJECT_MODIFIER, [] { return std::make_unique<Lift>(); }, "");
    const auto spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    spline->GetPointW()[1] = {4, 0, 0};
    spline->SetMl(MatrixMove({0, 0, 7}));
    // A deformer acts on the object it is a child of.
    spline->AppendChild(BaseObject::Alloc(LiftId));

    const auto state = NodeCast<SplineObject>(Run(MCOMMAND_CURRENTSTATETOOBJECT, *spline));
    ASSERT_TRUE(state);
    // Halfway along the line from (0, 0, 0) to (4, 0, 0) is (2, 0, 0). The deformer adds 3 in y
    // and the object's matrix 7 in z, which shows that the result keeps its matrix while the
    // deformation goes into the points.
    EXPECT_THAT(state->GetMg() * state->GetSplinePoint(0.5), IsNearVector(Vector(2, 3, 7)));
    // The deformer is already baked into the points, so a copy of it below the result would lift
    // them a second time.
    EXPECT_FALSE(state->GetDown());
}

TEST_F(Modeling, RayColliderTellsAQuadsTrianglesApartFromFarAway) {
    const auto mesh = MakeQuadStrip(2);
    GeRayCollider collider;
    GeRayColResult hit;
    // A collider that has not been given a mesh reports no hit.
    EXPECT_FALSE(collider.Intersect({}, {0, 1, 0}, 1));
    ASSERT_TRUE(collider.Init(mesh.get()));

    // Within quad 1 the ray meets x 0.2 and z 0.7, in the half with corners a, b, c. The great
    // height checks that the position stays exact after a long way.
    ASSERT_TRUE(collider.Intersect({1.2, 200000, 0.7}, {0, -2, 0}, 400000) && collider.GetNearestIntersection(&hit));
    // The triangle id is the face index plus one, positive for the half a, b, c and negative for
    // the half a, c, d. Face 1 gives 2 here, and face 0 gives -1 below.
    EXPECT_THAT(std::pair(hit.face_id, hit.tri_id), Pair(1, 2));
    // These are the weights of a, b and c: 0.3 * (1, 0, 0) + 0.5 * (1, 0, 1) + 0.2 * (2, 0, 1) =
    // (1.2, 0, 0.7).
    EXPECT_THAT(hit.barrycoords, IsNearVector(Vector(0.3, 0.5, 0.2)));
    EXPECT_THAT(hit.hitpos, IsNearVector(Vector(1.2, 0, 0.7)));

    // This ray comes from below, so faces are hit from behind as well.
    ASSERT_TRUE(collider.Intersect({0.7, -5, 0.2}, {0, 1, 0}, 10) && collider.GetNearestIntersection(&hit));
    EXPECT_THAT(std::pair(hit.face_id, hit.tri_id), Pair(0, -1));
    // In the second half the weights run c, d, a: 0.2 * (1, 0, 1) + 0.5 * (1, 0, 0) + 0.3 * (0, 0,
    // 0) = (0.7, 0, 0.2).
    EXPECT_THAT(hit.barrycoords, IsNearVector(Vector(0.2, 0.5, 0.3)));

    // The mesh is 5 away and the ray 4.9 long. The second call runs after the miss and must not
    // hand back the hit of the ray before.
    EXPECT_FALSE(collider.Intersect({0.7, -5, 0.2}, {0, 1, 0}, 4.9) || collider.GetNearestIntersection(&hit));
    EXPECT_FALSE(collider.Intersect({NAN, -5, 0.2}, {0, 1, 0}, 10));
    // An empty mesh is accepted and replaces the former one, so later rays meet nothing.
    EXPECT_TRUE(collider.Init(PolygonObject::Alloc(0, 0).get()));
    EXPECT_FALSE(collider.Intersect({}, {0, 1, 0}, 1));
}

TEST_F(Modeling, RayColliderMeetsNothingBeyondTheReachOfRays) {
    const auto mesh = MakeQuadStrip(2);
    GeRayCollider collider;
    GeRayColResult hit;
    ASSERT_TRUE(collider.Init(mesh.get()));
    for (const double far : {1e16, 1e17, 1.7e18, 1.9e18, 2e18, 1e29}) {
        SCOPED_TRACE(far);
        EXPECT_FALSE(collider.Intersect({far, 1, far}, {0, -1, 0}, 10));
        EXPECT_FALSE(collider.Intersect({0.7, far, 0.2}, {0, -1, 0}, 10));
        // A huge direction and length are no reason to miss: the ray starts close to the mesh, and
        // the hit must be as exact as with a unit direction.
        ASSERT_TRUE(collider.Intersect({0.7, 5, 0.2}, {0, -far, 0}, far) && collider.GetNearestIntersection(&hit));
        EXPECT_THAT(hit.hitpos, IsNearVector(Vector(0.7, 0, 0.2)));
    }

    for (const double far : {1e17, 2e18, 1e29}) {
        SCOPED_TRACE(far);
        const auto huge = MakeQuadStrip(2);
        // Pulls one corner of quad 0 far away. Quad 1 does not use point 0, so a ray through it
        // must still hit at the right place although the mesh's extent has become enormous.
        huge->GetPointW()[0] = Vector(far, 0, far);
        ASSERT_TRUE(collider.Init(huge.get()));
        ASSERT_TRUE(collider.Intersect({1.2, 5, 0.7}, {0, -1, 0}, 10) && collider.GetNearestIntersection(&hit));
        EXPECT_THAT(hit.hitpos, IsNearVector(Vector(1.2, 0, 0.7)));
        // No result is expected of these two rays near the stretched quad; the calls merely have
        // to return.
        collider.Intersect({0.5, 5, 0.5}, {0, -1, 0}, 10);
        collider.Intersect({0.5, 5, 0.5}, {1, -1, 1}, far);
    }
}

TEST_F(Modeling, ProjectionsGiveTextureCoordinates) {
    const auto sphere = Host::MakeSphere(100, 16);
    const auto texture = TextureTag::Alloc();
    // A new texture tag uses the mesh's own coordinates, so there is nothing to generate until a
    // projection is chosen.
    EXPECT_FALSE(GenerateUVW(sphere.get(), {}, texture.get(), {}));

    texture->SetParameter(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_SPHERICAL);
    const auto spherical = GenerateUVW(sphere.get(), {}, texture.get(), {});
    const UVWTag& own = *sphere->GetTag(Tuvw)->As<UVWTag>();
    // Compares polygons 16 to 111 and leaves out the rows at the poles, where a projection cannot
    // tell the longitude of a point on the axis.
    for (int polygon = 16; polygon < 7 * 16; ++polygon)
        ASSERT_THAT(spherical->GetDataAddressR()[polygon].b, IsNearVector(own.GetDataAddressR()[polygon].b));

    texture->SetParameter(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_FLAT);
    // The object is moved 50 along x, so a corner on its axis lies 50 from the middle of a texture
    // 200 wide: 0.5 + 50 / 200 = 0.75.
    EXPECT_EQ(GenerateUVW(sphere.get(), MatrixMove({50, 0, 0}), texture.get(), {})->GetDataAddressR()[0].a,
              Vector(0.75, 0, 0));
}

TEST_F(Modeling, ConstraintFollowsItsTargetAndComesToRest) {
    BaseObject* target = doc.InsertObject(BaseObject::Alloc(Onull));
    BaseObject* parent = doc.InsertObject(BaseObject::Alloc(Onull));
    BaseObject* follower = doc.InsertObject(BaseObject::Alloc(Onull), parent);
    // The turned and shifted parent makes the follower's local matrix differ from its global one,
    // so a constraint that wrote the target's matrix as a local one would show up here.
    parent->SetMl(MatrixMove({9, 0, 0}) * MatrixRotY(1));
    target->SetMl(MatrixMove({1, 2, 3}) * MatrixRotZ(0.5) * MatrixScale(Vector(2)));
    BaseTag* tag = follower->MakeTag(Tconstraint);
    tag->SetParameter(ID_CA_CONSTRAINT_TAG_PSR, true);
    tag->SetParameter(ID_CA_CONSTRAINT_TAG_TARGET, BaseLink(target));
    doc.ExecutePasses();
    // The target's axes have length 2. The follower takes the rotation but not the scale at first,
    // hence the division.
    EXPECT_THAT(follower->GetMg().v1, IsNearVector(target->GetMg().v1 / 2));

    tag->SetParameter(ID_CA_CONSTRAINT_TAG_FOLLOW_S, true);
    ASSERT_TRUE(tag->SetParameter({DescLevel(ID_CA_CONSTRAINT_TAG_OFFSET), DescLevel(ID_CA_CONSTRAINT_OFFSET_P)},
                                  Vector(0, 1, 0)));
    doc.ExecutePasses();
    // Once scale is followed, the offset counts in the target's own axes: the follower's origin
    // sits at the target's (0, 1, 0), so its (1, 0, 1) falls on the target's (1, 1, 1).
    EXPECT_THAT(follower->GetMg() * Vector(1, 0, 1), IsNearVector(target->GetMg() * Vector(1, 1, 1)));
    // The next pass recomputes the same matrix and must not mark it as changed, or the scene would
    // never settle.
    const unsigned dirty = follower->GetDirty(DIRTYFLAGS::MATRIX);
    doc.ExecutePasses();
    EXPECT_EQ(follower->GetDirty(DIRTYFLAGS::MATRIX), dirty);
}

TEST_F(Modeling, ObjKeepsQuadsAndCutsLargerFacesWithinTheirOutline) {
    // The last face is concave at point 4, and a fan from its first corner would begin with the
    // triangle 3, 4, 5, which lies outside the outline. The face before it counts back from the
    // last point, so -5 -4 -3 means 1 2 3.
    const auto mesh = Host::ImportObj(WriteFile(R"(
        v 0 0 1
        v 2 0 1
        v 2 2 1
        v 1 0.5 1
        v 0 2 1
        vt 0.25 0.25
        f 1/1 2/1 3/1 5/1
        f -5 -4 -3
        f 3 4 5 1 2)"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetName(), "mesh");
    // One quad stays whole, one triangle stays as it is, and the five-cornered face becomes three
    // triangles: 1 + 1 + 3 = 5.
    ASSERT_EQ(mesh->GetPolygonCount(), 5);
    EXPECT_EQ(mesh->GetPointR()[1], Vector(2, 0, -1));
    EXPECT_FALSE(mesh->GetPolygonR()[0].IsTriangle());
    // The import negates z and turns the corner order with it, so faces towards +z in the file
    // look towards -z here. A triangle cut outside the outline would look the other way.
    for (const CPolygon& polygon : mesh->GetPolygonR())
        EXPECT_THAT(CalcFaceNormal(mesh->GetPointR(), polygon), IsNearVector(Vector(0, 0, -1)));
    // The texture's v runs the other way as well: 0.25 in the file becomes 1 - 0.25 = 0.75.
    EXPECT_EQ(mesh->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressR()[0].d, Vector(0.25, 0.75, 0));
}

/// Points on a plane turned out of the axes and offset, scaled in double.
struct TiltedPlane {
    Vector At(double u, double v) const {
        // The scale applies to the offset too, so a scaled plane is a true copy of the whole
        // figure, rounded differently.
        return scale * (offset + u * Vector(0.8, 0.36, -0.48) + v * Vector(0.28, 0.48, 0.83));
    }
    Vector offset;
    double scale = 1;
};

// A triangle with a corner halfway along the side between the other two has no area: its cross product is rounding,
// which would give it any normal, and another one at another size or place. A thin sliver keeps its own.
TEST_F(Modeling, FacesWithoutAreaHaveNoNormalAtAnySize) {
    for (const Vector offset : {Vector(), Vector(300, -50, 120)})
        for (const double scale : {1.0, 0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset.x);
            const TiltedPlane plane{offset, scale};
            const Vector normal =
                Cross(plane.At(1, 0) - plane.At(0, 0), plane.At(0, 1) - plane.At(0, 0)).GetNormalized();
            int flats = 0;
            for (int k = 1; k <= 40; ++k) {
                const double u = 0.3 * k, v = 0.7 * k, length = 1.3 + 0.1 * k;
                // The sliver's third corner is off the side by about a millionth of its length,
                // small but well above rounding, so its normal must still be that of the plane.
                const Vector a = plane.At(u, v), b = plane.At(u + length, v + 0.2),
                             sliver = plane.At(u + length / 2 - 2e-7, v + 0.1 + 1e-6 * length);
                const Vector points[] = {a, b, (a + b) / 2, sliver};
                const Vector flat = CalcFaceNormal(points, CPolygon(0, 2, 1));
                flats += flat == Vector();
                EXPECT_EQ(flat, Vector()) << k << ": " << flat.x << ' ' << flat.y << ' ' << flat.z;
                EXPECT_THAT(CalcFaceNormal(points, CPolygon(0, 1, 3)), IsNearVector(normal)) << k;
            }
            EXPECT_EQ(flats, 40);
        }

    // Smoothing takes nothing from a face without area.
    const TiltedPlane plane{Vector(300, -50, 120), 0.37};
    // Both faces share points 0 and 1, and the second is flat because point 3 is the middle of
    // that side. The limit of pi lets neighbours at any angle take part in the smoothing.
    const auto sheet = PolygonObject::Alloc(4, 2);
    const Vector corners[] = {plane.At(0, 0), plane.At(3, 0), plane.At(0, 2), (plane.At(0, 0) + plane.At(3, 0)) / 2};
    std::ranges::copy(corners, sheet->GetPointW().begin());
    sheet->GetPolygonW()[0] = CPolygon(0, 1, 2);
    sheet->GetPolygonW()[1] = CPolygon(0, 3, 1);
    const Vector normal = CalcFaceNormal(sheet->GetPointR(), sheet->GetPolygonR()[0]);
    const std::vector<Vector32> smoothed = Host::CreateCornerNormals(*sheet, std::numbers::pi);
    for (int corner = 0; corner < 3; ++corner) EXPECT_THAT(Vector(smoothed[corner]), IsNearVector(normal));
}

// A face with corners along its sides, as a finer neighbour leaves them, is cut into triangles with area, and alike
// when its file is scaled, also where its faces are small beside their distance from the origin.
TEST_F(Modeling, ObjCutsFacesWithCornersAlongTheirSidesAlikeAtAnySize) {
    for (const auto& [offset, faceSize] : {std::pair(Vector(300, -50, 120), 1.0), {Vector(3e4, -5e3, 1.2e4), 1e-4}}) {
        SCOPED_TRACE(testing::Message() << "faces of " << faceSize << " at " << offset.x);
        const TiltedPlane plane{offset};
        std::ostringstream text;
        // Seventeen significant digits bring a double back unchanged from text, so the importer
        // sees the same rounding as the scaled points have here.
        text.precision(17);
        constexpr int Faces = 60;
        for (const double scale : {1.0, 0.01, 0.37, 7.3, 100.0}) {
            for (int k = 0; k < Faces; ++k) {
                // A square with a corner halfway along two of its sides, the first of them from its first corner.
                const double u = 1.1 * k * faceSize, v = 0.3 * k * faceSize, size = (0.5 + 0.05 * k) * faceSize;
                const Vector a = plane.At(u, v), b = plane.At(u + size, v), c = plane.At(u + size, v + size),
                             d = plane.At(u, v + size);
                for (const Vector& point : {a, (a + b) / 2, b, (b + c) / 2, c, d})
                    text << "v " << scale * point.x << ' ' << scale * point.y << ' ' << scale * point.z << '\n';
            }
        }
        const std::string points = text.str();
        std::vector<std::vector<CPolygon>> cuts;
        for (int file = 0; file < 5; ++file) {
            std::ostringstream faces;
            for (int k = 0; k < Faces; ++k) {
                // Each file holds the points of all five sizes but the faces of one. OBJ indices
                // count from 1 and each face takes 6 points, so the first face of file 1 starts at
                // 1 * 6 * 60 + 0 + 1 = 361.
                const int first = file * 6 * Faces + 6 * k + 1;
                faces << "f " << first << ' ' << first + 1 << ' ' << first + 2 << ' ' << first + 3 << ' ' << first + 4
                      << ' ' << first + 5 << '\n';
            }
            const auto mesh = Host::ImportObj(WriteFile(points + faces.str()));
            ASSERT_TRUE(mesh);
            std::vector<CPolygon>& cut = cuts.emplace_back();
            for (const CPolygon& polygon : mesh->GetPolygonR()) {
                // Takes off the points of the sizes before, so that equal cuts have equal indices
                // whichever size they come from.
                const int shift = 6 * Faces * file;
                cut.emplace_back(polygon.a - shift, polygon.b - shift, polygon.c - shift, polygon.d - shift);
                EXPECT_NE(CalcFaceNormal(mesh->GetPointR(), polygon), Vector())
                    << "file " << file << ", triangle " << cut.size() - 1;
            }
        }
        for (int file = 1; file < 5; ++file) EXPECT_EQ(cuts[file], cuts[0]) << "file " << file;
    }
}

// As the host keeps its own: a float would round them by a part in ten million, and otherwise in a scaled copy.
TEST_F(Modeling, ObjPointsKeepTheirDigitsInDouble) {
    const auto mesh =
        Host::ImportObj(WriteFile("v 0.37 12345.678901234567 -1e-9\nv 7.3 0 0\nv 0 100.0000001 0\nf 1 2 3"));
    ASSERT_TRUE(mesh);
    const Vector expected[] = {{0.37, 12345.678901234567, 1e-9}, {7.3, 0, 0}, {0, 100.0000001, 0}};
    for (int point = 0; point < 3; ++point)
        EXPECT_LE((mesh->GetPointR()[point] - expected[point]).GetLength(), 1e-12 * expected[point].GetLength())
            << point;
}

TEST_F(Modeling, MalformedObjIsRefusedWithOneLine) {
    const std::string points = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (const std::string& text : {std::string("not a mesh"), points}) {
        String error;
        EXPECT_FALSE(MergeDocument(&doc, WriteFile(text), &error)) << text;
        EXPECT_THAT(error.Utf8(), EndsWith("mesh.obj: it has no faces"));
    }
    // A face that the file does not describe is refused with its line and corner, in whichever group it is.
    std::string many = "f";
    // The corners cycle through the existing points 1, 2, 3, which leaves their number as the one
    // fault.
    for (int corner = 0; corner < 256; ++corner) many += " " + std::to_string(1 + corner % 3);
    const std::pair<std::string, std::string> faces[] = {
        {"f 1 2 4", "line 4: the face corner \"4\" names a point that the file lacks"},
        {"f 1 2 3\ng two\nl 1 2\nf 3 -9 1", "line 7: the face corner \"-9\" names a point that the file lacks"},
        {"vt 0 0\nf 1/1 2/2 3/1", "line 5: the face corner \"2/2\" names a texture coordinate that the file lacks"},
        {"f 0 1 2", "line 4: the face corner \"0\" names nothing: an index counts from 1, or back from -1"},
        {"f 1/0 2 3", "line 4: the face corner \"1/0\" names nothing: an index counts from 1, or back from -1"},
        {"l 1 0", "line 4: the polyline corner \"0\" names nothing: an index counts from 1, or back from -1"},
        {"p x", "line 4: the point index \"x\" is not whole numbers"},
        {"f 1 2 3 x", "line 4: the face corner \"x\" is not whole numbers"},
        {many, "line 4: a face has 256 corners, more than 255"},
    };
    for (const auto& [face, fault] : faces) {
        String error;
        EXPECT_FALSE(MergeDocument(&doc, WriteFile(points + face), &error)) << face;
        EXPECT_THAT(error.Utf8(), EndsWith("mesh.obj: " + fault)) << face;
    }
    // A carriage return alone ends a line, as the reader takes it.
    for (const char* end : {"\r", "\r\n"}) {
        String error;
        EXPECT_FALSE(MergeDocument(
            &doc,
            WriteFile(std::string("v 0 0 0") + end + "v 1 0 0" + end + "v 0 1 0" + end + "v abc 0 0" + end + "f 1 2 5"),
            &error));
        EXPECT_THAT(error.Utf8(), EndsWith("mesh.obj: line 4: the point number \"abc\" is not a number"));
    }
    // The reader would take the words for 0, the number at the start of a field for the field, and "1.#INF" for 1,
    // and put the point where the file does not.
    const std::pair<const char*, std::string> faults[] = {
        {"v nan nan nan", "the point number \"nan\" is not a number"},
        {"  v\t0 -NaN 0", "the point number \"-NaN\" is not a number"},
        {"v 0 0 inf", "the point number \"inf\" is not a number"},
        {"v 0 0 -Infinity", "the point number \"-Infinity\" is not a number"},
        {"v +nan 0 0", "the point number \"+nan\" is not a number"},
        {"v 0 +inf 0", "the point number \"+inf\" is not a number"},
        {"v 0x1p2000 0 0", "the point number \"0x1p2000\" is not a number"},
        {"v 0x10 0 0", "the point number \"0x10\" is not a number"},
        {"v abc 0 0", "the point number \"abc\" is not a number"},
        {"v 1.#INF 0 0", "the point number \"1.#INF\" is not a number"},
        {"v 5abc 0 0", "the point number \"5abc\" is not a number"},
        {"v 0 0", "a point has 2 of its 3 numbers"},
        {"vt 0.5 5abc", "the texture coordinate number \"5abc\" is not a number"},
        {"vt", "a texture coordinate has 0 of its 1 numbers"},
        // A corner's index is read as far as it is a number.
        {"f 1 2 3abc", "the face corner \"3abc\" is not whole numbers"},
        {"f 1 2.5 3", "the face corner \"2.5\" is not whole numbers"},
        {"f 1/1x 2 3", "the face corner \"1/1x\" is not whole numbers"},
        // 1e308 is finite, but no float: out of range, as 1e999 is.
        {"v 1e308 0 0", "the point number \"1e308\" is out of range"},
        {"v 1e999 0 0", "the point number \"1e999\" is out of range"},
        {"v 0 -1e39 0", "the point number \"-1e39\" is out of range"},
    };
    for (const auto& [point, fault] : faults) {
        String error;
        // The face relies on a fourth point that the faulty line fails to supply, yet the message
        // must be about the line itself.
        EXPECT_FALSE(MergeDocument(&doc, WriteFile(points + point + "\nf 1 2 4"), &error)) << point;
        EXPECT_THAT(error.Utf8(), EndsWith("mesh.obj: line 4: " + fault)) << point;
    }
    // After all these refusals the document is still empty: a failed merge leaves no partial mesh
    // behind.
    EXPECT_FALSE(doc.GetFirstObject());
    // A number too small to tell from zero is zero; normals and a point's weight are not read.
    for (const char* point : {"v 1e-999 0 0", "vn nan 0 0\nv 0 0 +1 nan", "v 0.5 0 1", "v 3.4028235e38 -1E+3 .5"}) {
        EXPECT_TRUE(MergeDocument(&doc, WriteFile(points + point + "\nf 1 2 4"))) << point;
    }
    // A corner counts back from the last point, may leave out its texture coordinate, and ends at a line's end.
    for (const char* face :
         {"vn 0 0 1\nf -1//1 -2//1 -3//1", "vt 0 0\r\nf +1/1 2/1 3/1\r\n", "vt 0 0\rf 1/1 2/1 3/1\r", "f 1 2\nf 1 2 3"})
        EXPECT_TRUE(MergeDocument(&doc, WriteFile(points + face))) << face;
}

TEST_F(Modeling, TagsSurviveSavingAndLoading) {
    PolygonObject* mesh = doc.InsertObject(MakeQuadStrip(2));
    mesh->MakeTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->Select(1);
    const Filename file = folder.File("scene.c4d");
    // The document goes through the file and comes back as a separate one, so the tags checked
    // below were read from disk and not shared with the mesh above.
    ASSERT_TRUE(SaveDocument(&doc, file));
    const auto loaded = LoadDocument(file);
    const BaseObject& copy = *loaded->GetFirstObject();
    EXPECT_EQ(copy.GetTag(Tpolygonselection)->As<SelectionTag>()->GetBaseSelect()->GetCount(), 1);
    EXPECT_EQ(copy.GetTag(Tuvw)->As<UVWTag>()->GetDataAddressR()[1].c, Vector(1, 1, 0));
}

}  // namespace
