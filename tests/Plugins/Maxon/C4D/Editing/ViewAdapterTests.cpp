/*
 * Checks the adapters through which brushes see and draw into a host viewport: coordinates,
 * projection, drawing and hit tests. The fixture sets one viewport to a fixed size and camera, and
 * the tests wrap it in a view or drawable. Expected positions come from the host's own projection
 * and pass through GetViewPos, so both sides are compared in the brushes' coordinates, which are
 * mirrored in perspective. What the drawable emits is read back from the viewport's list of draw
 * calls.
 */
#include <gmock/gmock.h>

#include "Platform/Host/View/CameraObject.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DDrawable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DView3d.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector2f;
using Geometry::Vector3f;
using Testing::Evaluate;
using testing::IsEmpty;
using testing::SizeIs;

Geometry::Xform3f Shifted(const Vector3f& offset) {
    Geometry::Xform3f transform = Geometry::Xform3f::Identity();
    transform.setTranslation(offset);
    return transform;
}

class ViewAdapterTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // The fixture only points at the host's viewport and does not own it.
        view_ = &Host::GetViewport();
        view_->SetSize(800, 600);
        // The camera stands off all three axes, so a swapped or flipped axis changes the resulting
        // pixels.
        view_->LookAt(Vector(30, 40, -300), Vector(0, 0, 0));
    }
    void SetProjection(int projection) { view_->GetSceneCamera()->SetProjection(projection); }

    BaseDraw* view_ = nullptr;
};

TEST_F(ViewAdapterTest, PerspectiveViewCoordinatesAreMirroredAndParallelOnesAreNot) {
    C4DView3d view(view_);
    EXPECT_TRUE(view.IsPerspectiveView());
    // The host's size of a view of 800 by 600 pixels counts the distance between the outer pixels.
    EXPECT_EQ(view.GetWidth(), 799u);
    EXPECT_EQ(view.GetHeight(), 599u);
    // Mirroring subtracts from the outer pixel: 799 - 10 = 789 and 599 - 20 = 579.
    EXPECT_EQ(view.GetViewPos(10, 20), Vector2f(789, 579));
    EXPECT_FALSE(view.IsNegativeZCoordinateAllowed());

    SetProjection(Pparallel);
    // The view is handed over again after the projection has changed, so the expectations do not
    // depend on the adapter noticing the change by itself.
    view.SetImplementation(view_);
    EXPECT_FALSE(view.IsPerspectiveView());
    EXPECT_EQ(view.GetViewPos(10, 20), Vector2f(10, 20));

    // Without a view the adapter still answers: size zero, an identity matrix and zero points.
    view.SetImplementation(nullptr);
    EXPECT_EQ(view.GetWidth(), 0u);
    EXPECT_EQ(view.GetProjectionMatrix(), Geometry::Matrix4f::Identity());
    EXPECT_EQ(view.GetViewCoordinate({1, 2}, 3), Vector3f::Zero());
}

// The brushes project with the view's own matrices; what they find must be the pixel that the host shows, in the
// brushes' coordinates, and a point that they place under a pixel must project back onto it.
TEST_F(ViewAdapterTest, TheBrushesProjectionAgreesWithTheHostsPixels) {
    for (const int projection : {Pperspective, Pparallel}) {
        SCOPED_TRACE(projection);
        SetProjection(projection);
        C4DView3d view(view_);
        for (const Vector world : {Vector(0, 0, 0), Vector(20, -10, 15), Vector(-40, 25, -30)}) {
            // The host's pixel is not mirrored yet; GetViewPos turns it into the coordinates that
            // GetScreenCoordinate returns.
            const Vector pixel = view_->WS(world);
            const Vector2f expected = view.GetViewPos(pixel.x, pixel.y);
            const Vector2f found = view.GetScreenCoordinate(Vector3f(world.x, world.y, world.z));
            // One pixel of slack is allowed against the host's projection, whereas the round trip
            // below, which stays within the adapter, must close to a hundredth.
            EXPECT_NEAR(found.x(), expected.x(), 1.0);
            EXPECT_NEAR(found.y(), expected.y(), 1.0);
        }
        const Vector2f screen(300, 200);
        const Vector3f placed = view.GetViewCoordinate(screen, 250);
        // The point placed is in view space and has to be taken to world space first, since
        // GetScreenCoordinate expects world positions.
        const Vector2f back = view.GetScreenCoordinate(view.GetViewToWorldTransform() * placed);
        EXPECT_NEAR(back.x(), screen.x(), 1e-2);
        EXPECT_NEAR(back.y(), screen.y(), 1e-2);
    }
}

TEST_F(ViewAdapterTest, PolylinesAreScreenStripsAndEmptyTextDrawsNothing) {
    // Empties the list so that the indices below count only this test's calls.
    view_->ClearDrawCalls();
    C4DDrawable drawable(view_);
    EXPECT_EQ(drawable.GetDimensions(), Vector2f(799, 599));
    drawable.SetLineColor({1, 0, 0});
    const Vector2f corners[] = {{10, 10}, {50, 10}, {50, 40}};
    drawable.DrawPolyline(corners, 3, true);
    drawable.DrawPolyline(corners, 3, false);
    // One point makes no line. Together with the empty text this leaves four recorded calls out of
    // the six made.
    drawable.DrawPolyline(corners, 1, false);
    drawable.DrawText({5, 6}, L"");
    drawable.DrawText({5, 6}, L"Comb");
    const Vector3f line[] = {{0, 0, 0}, {10, 0, 0}};
    // Set only now, before the line in space; the strips above are given in screen coordinates.
    drawable.SetTransform(Shifted({0, 5, 0}));
    drawable.DrawPolyline(line, 2, false);

    const auto& calls = view_->GetDrawCalls();
    ASSERT_THAT(calls, SizeIs(4));
    const auto closed = calls[0].GetStrips().at(0);
    // Closing the strip repeats the first corner at the end, so three corners become four points.
    ASSERT_THAT(closed, SizeIs(4));
    EXPECT_EQ(closed.back().position, closed.front().position);
    // The corner (10, 10) is mirrored in perspective: 799 - 10 = 789 and 599 - 10 = 589.
    EXPECT_EQ(closed.front().position, Vector32(789, 589, 0));
    EXPECT_EQ(closed.front().color, Vector32(1, 0, 0));
    EXPECT_TRUE(calls[0].isScreenSpace);
    EXPECT_THAT(calls[1].GetStrips().at(0), SizeIs(3));
    EXPECT_EQ(calls[2].text, "Comb");
    // The line starts at the origin and the transform lifts it by 5, so its first point must
    // appear where the host shows (0, 5, 0).
    const Vector start = view_->WS(Vector(0, 5, 0));
    EXPECT_NEAR(calls[3].GetStrips().at(0).front().position.y, start.y, 1e-3);
}

TEST_F(ViewAdapterTest, TheHitFollowsTheHostsMeshAndOnlyIt) {
    const Groom groom = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier});
    Evaluate();
    const auto guides = GetPlugHair(groom[0], PlugId::OutputGuides);
    ASSERT_TRUE(guides);
    // The engine's mesh that the guides carry, not the host's object itself, is what the hit test
    // is given.
    const auto mesh = guides->GetDistributionMeshSA();
    ASSERT_TRUE(mesh);

    view_->LookAt(Vector(1, 100, -1), Vector(1, 0, 0.5));
    C4DView3d view(view_);
    // Picks a known point on the strip and aims at the pixel where the host shows it; the hit has
    // to lead back to this point.
    const Vector pixel = view_->WS(Vector(1.5, 0, 0.5));
    const Vector2f screen = view.GetViewPos(pixel.x, pixel.y);
    unsigned triangle = 99;
    Vector3f weights;
    ASSERT_TRUE(view.HitTest(*mesh, Geometry::Xform3f::Identity(), screen, triangle, weights));
    EXPECT_NEAR(weights.x() + weights.y() + weights.z(), 1, 1e-4);
    Geometry::Vector3i corners;
    mesh->GetTriangleVerticesIndices(static_cast<int>(triangle), 1, &corners);
    // The weights are barycentric: the sum of the corners, each times its weight, is the point
    // hit. They have to add up to 1 for that, as checked above.
    Vector3f hit = Vector3f::Zero();
    for (int i = 0; i < 3; ++i) {
        Vector3f corner;
        mesh->GetVertices(corners[i], 1, &corner);
        hit += weights[i] * corner;
    }
    EXPECT_NEAR(hit.x(), 1.5, 0.06);
    EXPECT_NEAR(hit.z(), 0.5, 0.06);

    // Starts at a value other than the triangle found, so that an index left unwritten would fail
    // the comparison.
    unsigned moved = 99;
    Vector3f movedWeights;
    // Shifting by 50 would carry the mesh away from the pixel if the transform counted. The same
    // triangle is still hit, because the host's mesh is tested where it stands.
    EXPECT_TRUE(view.HitTest(*mesh, Shifted({50, 0, 0}), screen, moved, movedWeights));
    EXPECT_EQ(moved, triangle);

    const TestMesh plane = TestMesh::Plane(10, 10);
    // A mesh that does not come from the host is not hit, even with the same view and pixel.
    EXPECT_FALSE(view.HitTest(plane, Geometry::Xform3f::Identity(), screen, triangle, weights));
    view.SetImplementation(nullptr);
    EXPECT_FALSE(view.HitTest(*mesh, Geometry::Xform3f::Identity(), screen, triangle, weights));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
