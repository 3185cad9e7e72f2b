/*
 * Checks the host's viewport: how it converts between world, camera and pixel space, what it
 * picks, which draw calls it records and how those become a bitmap. The fixture gives each test a
 * host application and points its viewport at the origin, once per projection. Drawing tests
 * record calls on the view and then have Rasterize turn them into pixels, while picture tests fill
 * a document, run its passes and leave the drawing to TakePicture. Most expected pixels follow
 * from the fixture's view size and camera position.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/GeRayCollider.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/View/GlVertexBuffer.h"
#include "Platform/Host/View/Rasterizer.h"
#include "Platform/Host/View/Viewport.h"
#include "Platform/Host/View/ViewportSelect.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Host/HostShapes.h"

using namespace testing;
using namespace Quorvel::Testing;

namespace {

constexpr Vector Red(1, 0, 0), Green(0, 1, 0);

/// Runs with each projection.
class View : public TestWithParam<int> {
protected:
    // Pixels run from 0 to 80 and from 0 to 60, so the origin shows at pixel (40, 30). The camera
    // looks along positive z, which makes smaller z nearer: a sphere of radius 100 at the origin
    // begins 500 ahead of it. Changing the size or the position shifts the numbers expected by the
    // tests below.
    View() {
        view.SetSize(81, 61);
        view.GetSceneCamera()->SetProjection(GetParam());
        view.LookAt({0, 0, -600}, {});
    }

    // Takes a point in camera space, not world space. Each component sums the same component of
    // the matrix's four vectors, weighted by x, y, z and 1, and the division by w then gives
    // coordinates that run from -1 to 1 across the view.
    Vector Project(const Vector& p) const {
        const Matrix4d m = view.GetViewMatrix(DRAW_GET_VIEWMATRIX_PROJECTION);
        const auto row = [&](double Vector4d::*r) { return m.v0.*r * p.x + m.v1.*r * p.y + m.v2.*r * p.z + m.v3.*r; };
        return Vector(row(&Vector4d::x), row(&Vector4d::y), row(&Vector4d::z)) / row(&Vector4d::w);
    }

    // Must stay the first member: members are initialised in order of declaration, and the two
    // references below are fetched from the running host.
    Host::Application application;
    BaseDocument& doc = *GetActiveDocument();
    BaseDraw& view = Host::GetViewport();
};

INSTANTIATE_TEST_SUITE_P(Host, View, Values(Pperspective, Pparallel));

TEST_P(View, ConversionsAgreeWithTheProjectionMatrix) {
    const Vector right = view.WS({50, 20, 0});
    EXPECT_TRUE(right.x > 40 && right.y < 30);
    // The z of a pixel position is the depth ahead of the camera, here from z = -600 to z = 0, and
    // not a normalised value.
    EXPECT_DOUBLE_EQ(right.z, 600);

    view.LookAt({300, 200, -400}, {10, 0, 0});
    const Vector point(40, -25, 60), pixel = view.WS(point), camera = view.GetMi() * point;
    EXPECT_THAT(view.SW(pixel), IsNearVector(point));
    // Maps -1 to pixel 0 and 1 to pixel 80. Rows count downwards, so y is flipped before it is
    // scaled.
    EXPECT_NEAR((Project(camera).x + 1) / 2 * 80, pixel.x, 1e-9);
    EXPECT_NEAR((1 - Project(camera).y) / 2 * 60, pixel.y, 1e-9);

    // Brushes look down the negative z axis, with y downwards, and expect a perspective view mirrored.
    const Vector turned = Project({camera.x, -camera.y, -camera.z});
    // Turning the point about the x axis negates its depth. In perspective the division by that
    // depth mirrors both axes, so column 50 becomes 30; in parallel projection nothing is divided
    // and the pixel stays the same.
    EXPECT_NEAR((turned.x + 1) / 2 * 80, view.IsPerspective() ? 80 - pixel.x : pixel.x, 1e-9);
    EXPECT_NEAR((turned.y + 1) / 2 * 60, view.IsPerspective() ? 60 - pixel.y : pixel.y, 1e-9);
    EXPECT_TRUE(view.PointInRange(point, int(pixel.x) + 3, int(pixel.y)));
    EXPECT_FALSE(view.PointInRange(point, int(pixel.x) + 20, int(pixel.y)));
}

TEST_P(View, APickingRayMeetsTheSideThatShows) {
    const bool isPerspective = view.GetParameterData(BASEDRAW_DATA_PROJECTION).GetInt32() == 0;
    const Vector start = view.SW({42, 31, isPerspective ? 0.0 : 200000.0});
    const Vector end = view.SW({42, 31, isPerspective ? 1.0 : -200000.0});
    GeRayCollider collider;
    GeRayColResult hit;
    collider.Init(Host::MakeSphere(100, 32).get());
    ASSERT_TRUE(collider.Intersect(start, end - start, 400000) && collider.GetNearestIntersection(&hit));
    // The side facing the camera lies near z = -100. A ray that met the far side first would hit
    // near z = 100.
    EXPECT_LT(hit.hitpos.z, -90);
    EXPECT_THAT(view.WS(hit.hitpos).z, AllOf(Gt(0), Lt(10000)));
}

TEST_P(View, PickObjectListsVisibleObjectsNearestFirst) {
    BaseObject* front = doc.InsertObject(BaseObject::Alloc(Osphere));
    BaseObject* back = doc.InsertObject(BaseObject::Alloc(Osphere));
    // The second sphere stands straight behind the first, so one pixel covers both and only depth
    // can order them.
    back->SetRelPos({0, 0, 300});
    doc.ExecutePasses();
    C4DObjectList list;
    ASSERT_TRUE(ViewportSelect::PickObject(&view, &doc, 40, 30, 1, &list));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetObject(0), front);
    // The nearest point of the front sphere is at z = -100, which is 500 ahead of the camera. The
    // list reports that depth as projected, not in world units.
    EXPECT_NEAR(list.GetZ(0), Project({0, 0, 500}).z, 1e-9);

    // No passes run between this change and the next pick, so picking has to look at the editor
    // mode itself.
    front->SetEditorMode(MODE_OFF);
    ViewportSelect::PickObject(&view, &doc, 40, 30, 1, &list);
    EXPECT_EQ(list.GetObject(0), back);
    EXPECT_FALSE(ViewportSelect::PickObject(&view, &doc, 0, 0, 3, &list));
}

TEST_P(View, VertexBuffersRestartAtIndexZeroAndLastUntilRemoved) {
    const auto object = BaseObject::Alloc(Onull);
    GlVertexBuffer& buffer = *GlVertexBuffer::GetVertexBuffer(&view, object.get(), 0);
    // A buffer without vertices has nothing to draw and says so.
    EXPECT_FALSE(buffer.DrawSubBuffer(&view, GlPrimitive::Points));
    buffer.AllocSubBuffer(5)[3].position = {1, 2, 3};
    // An index of 0 ends a strip and never names a vertex. The list gives {1, 2}, then an empty
    // strip that is dropped, then {3, 4, 1}; 99 is left out because there are only 5 vertices.
    // Index 3 is element 3 of the array, the one whose position was set above.
    buffer.AllocIndexSubBuffer({1, 2, 0, 0, 3, 4, 1, 99});
    buffer.SetDirty(false);
    ASSERT_TRUE(buffer.DrawSubBuffer(&view, GlPrimitive::LineStrips) &&
                buffer.DrawSubBuffer(&view, GlPrimitive::Points, 1) &&
                buffer.DrawSubBuffer(&view, GlPrimitive::Points));
    // Replacing the vertices after drawing must not alter the calls already recorded, which are
    // checked below with their old sizes.
    buffer.AllocSubBuffer(1);

    EXPECT_THAT(view.GetDrawCalls()[0].GetStrips(), ElementsAre(SizeIs(2), SizeIs(3)));
    EXPECT_EQ(view.GetDrawCalls()[0].GetStrips()[1][0].position, Vector32(1, 2, 3));
    // Points ignore the indices. Starting at vertex 1 leaves 4 of the 5 vertices, and starting at
    // 0 draws them all.
    EXPECT_THAT(view.GetDrawCalls()[1].GetStrips(), ElementsAre(SizeIs(4)));
    EXPECT_THAT(view.GetDrawCalls()[2].GetStrips(), ElementsAre(SizeIs(5)));
    // The clean flag shows that the same buffer came back. After RemoveObject the same request
    // yields a new buffer, which starts dirty.
    EXPECT_FALSE(GlVertexBuffer::GetVertexBuffer(&view, object.get(), 0)->IsDirty());
    GlVertexBuffer::RemoveObject(object.get(), 0);
    EXPECT_TRUE(GlVertexBuffer::GetVertexBuffer(&view, object.get(), 0)->IsDirty());
}

TEST_P(View, PictureHidesWhatLiesBehindAndSmoothsLines) {
    const auto sphere = Host::MakeSphere(100, 24);
    view.DrawPolygonObject(sphere.get(), Green);
    view.SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 2);
    view.SetPen(Red);
    // Runs behind the sphere and far past both edges of the view, so it shows beside the sphere
    // but not through it.
    view.DrawLine({-1e5, 0, 150}, {1e5, 0, 150});
    // Passes the camera's own depth at z = -600, so part of it lies behind the camera.
    view.DrawLine({0, 50, -150}, {0, 50, -5000});
    // Coordinates that are not finite or are huge must leave the rest of the picture intact.
    view.DrawLine({NAN, 0, 0}, {1e30, 0, 0});
    // Both handles lie at the same place. The blue one is drawn first and still shows, because the
    // offset brings it nearer than the red one drawn after it.
    view.LineZOffset(2);
    view.SetPen({0, 0, 1});
    view.DrawHandle({0, -60, -150}, DRAWHANDLE::BIG);
    view.LineZOffset(0);
    view.SetPen(Red);
    view.DrawHandle({0, -60, -150}, DRAWHANDLE::BIG);
    view.SetMatrix_Screen();
    // Screen coordinates are pixels and lie over the scene: column 45 stays red although the
    // sphere is behind it.
    view.DrawLine({45, 0, 0}, {45, 60, 0});
    view.DrawHUDText(0, 0, "I");
    const BaseBitmap picture = Host::Rasterize(view);

    EXPECT_EQ(picture.GetColor(5, 30), Red);
    // The line is 2 wide, so it covers row 30 fully and row 31 only in part, which gives a red
    // between none and full.
    EXPECT_THAT(picture.GetPixel(5, 31).r, AllOf(Gt(100), Lt(230)));
    EXPECT_TRUE(picture.GetPixel(40, 30).g > 100 && picture.GetPixel(40, 30).r < 50);
    // The light comes from the upper left, so that side of the sphere is brighter than the lower
    // right.
    EXPECT_GT(picture.GetPixel(32, 22).g, picture.GetPixel(50, 38).g + 50);
    EXPECT_EQ(picture.GetColor(45, 30), Red);
    const Vector handle = view.WS({0, -60, -150});
    EXPECT_EQ(picture.GetColor(int(handle.x), int(handle.y)), Vector(0, 0, 1));
    EXPECT_TRUE(
        std::ranges::any_of(std::array{0, 1, 2, 3}, [&](int x) { return picture.GetColor(x, 6) == Vector(1); }));
}

TEST_P(View, DenseLinesShadeEachOtherAlikeOnAnyNumberOfThreads) {
    for (int i = 0; i < 1600; ++i) {
        const Vector root(i % 40 * 5 - 100, -100, i / 40 * 5 - 100);
        view.DrawLine(root, root + Vector(0, 200, 0));
    }
    const auto getColumn = [&] {
        const BaseBitmap picture = Host::Rasterize(view);
        std::vector<int> reds;
        for (int y = 0; y < picture.GetBh(); ++y) reds.push_back(picture.GetPixel(40, y).r);
        return reds;
    };
    const std::vector<int> reds = WithThreads(1, getColumn);
    EXPECT_EQ(reds, WithThreads(8, getColumn));
    // A line on its own would keep its full brightness; among so many neighbours it is darkened.
    EXPECT_LT(reds[30], 250);
}

TEST_P(View, PictureFramesAllThatPluginsDrawUnlessTheCameraIsSet) {
    struct Pole : ObjectData {
        DRAWRESULT Draw(BaseObject* op, DRAWPASS, BaseDraw* view, BaseDrawHelp* help) override {
            // Makes the line's points relative to the object, so that it moves with the pole.
            view->SetMatrix_Matrix(op, help->GetMg());
            view->DrawLine({}, {0, 900, 0});
            return DRAWRESULT::OK;
        }
    };
    constexpr int PoleId = 1000001;
    RegisterObjectPlugin(
        PoleId, "Pole", 0, [] { return std::make_unique<Pole>(); }, "");
    doc.InsertObject(BaseObject::Alloc(Osphere));
    BaseObject* pole = doc.InsertObject(BaseObject::Alloc(PoleId));
    doc.ExecutePasses();

    BaseDraw framing(&doc);
    framing.SetSize(81, 61);
    // Setting the size and projection does not count as setting the camera; TakePicture still
    // frames this view by itself.
    framing.GetSceneCamera()->SetProjection(GetParam());
    Host::TakePicture(framing);
    // The scene reaches from the sphere's bottom at y = -100 to the pole's tip at y = 900. Both
    // ends must land just inside rows 0 and 60, which fails if only the sphere is measured.
    EXPECT_THAT(framing.WS({0, 900, 0}).y, AllOf(Gt(0), Lt(8)));
    EXPECT_THAT(framing.WS({0, -100, 0}).y, AllOf(Gt(50), Lt(60)));

    pole->SetEditorMode(MODE_OFF);
    Host::TakePicture(view);
    // The fixture called LookAt on this view, so its camera stays where it was put.
    EXPECT_EQ(view.GetMg().off, Vector(0, 0, -600));
    EXPECT_THAT(view.GetDrawCalls(), ElementsAre(Field(&Host::DrawCall::kind, Host::DrawCall::Kind::Mesh)));
}

// A picture without what could not be drawn would pass for the scene. What failed says why when it can, and a modifier
// is named with the object that it modifies.
TEST_P(View, APictureSaysWhichObjectCouldNotBeDrawnAndWhy) {
    struct Broken : ObjectData {
        String reason;
        DRAWRESULT Draw(BaseObject*, DRAWPASS pass, BaseDraw*, BaseDrawHelp*) override {
            // Fails in the object pass alone, so one broken object is reported once and not for
            // each pass.
            return pass == DRAWPASS::OBJECT ? DRAWRESULT::FAILURE : DRAWRESULT::OK;
        }
        bool Message(GeListNode* node, int type, void* data) override {
            // An empty reason is passed on to the base class, so that the failure text ends
            // without a colon and a reason.
            if (type != MSG_GETDRAWFAILURE || reason.IsEmpty()) return ObjectData::Message(node, type, data);
            *static_cast<String*>(data) = reason;
            return true;
        }
    };
    constexpr int BrokenId = 1000002, BrokenModifierId = 1000003;
    RegisterObjectPlugin(
        BrokenId, "Broken", 0, [] { return std::make_unique<Broken>(); }, "");
    RegisterObjectPlugin(
        BrokenModifierId, "Broken Modifier", OBJECT_MODIFIER, [] { return std::make_unique<Broken>(); }, "");
    BaseObject* sphere = doc.InsertObject(BaseObject::Alloc(Osphere));
    sphere->SetName("Ball");
    doc.ExecutePasses();
    // Starts with text in it to show that a successful picture clears the string.
    String failure = "stale";
    Host::TakePicture(view, &failure);
    EXPECT_EQ(failure, "");

    struct Case {
        int type;
        bool isChild, isActive;
        const char* reason;
        const char* failure;
    };
    // The owner's name comes first only for a modifier placed under an object. An ordinary child,
    // or a modifier at the top level, is named alone, and being active changes nothing.
    for (const Case& test :
         {Case{BrokenId, false, false, "", "Fur could not be drawn"},
          Case{BrokenId, false, true, "out of memory", "Fur could not be drawn: out of memory"},
          Case{BrokenId, true, false, "no room", "Fur could not be drawn: no room"},
          Case{BrokenModifierId, true, true, "out of memory", "Ball: Fur could not be drawn: out of memory"},
          Case{BrokenModifierId, true, false, "", "Ball: Fur could not be drawn"},
          Case{BrokenModifierId, false, false, "no room", "Fur could not be drawn: no room"}}) {
        SCOPED_TRACE(test.failure);
        BaseObject* broken = test.isChild ? sphere->InsertChild(BaseObject::Alloc(test.type))
                                          : doc.InsertObject(BaseObject::Alloc(test.type));
        broken->SetName("Fur");
        broken->GetNodeData<Broken>()->reason = test.reason;
        if (test.isActive) broken->SetBit(BIT_ACTIVE);
        doc.ExecutePasses();
        Host::TakePicture(view, &failure);
        EXPECT_EQ(failure.Utf8(), test.failure);
        broken->Delete();
        doc.ExecutePasses();
        Host::TakePicture(view, &failure);
        EXPECT_EQ(failure, "");
    }
}

}  // namespace
