// The brush tool's brush on the surface: where it lies and how wide it is.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Evaluate;
using testing::IsEmpty;
using Modifier = EditGuidesModifier;

/// How far the farthest point of one set of strands lies from the same point of the other; 1e30 where they differ in
/// strands or points.
float GetLargestMove(const Testing::StrandPoints& a, const Testing::StrandPoints& b) {
    if (a.size() != b.size()) return 1e30f;
    float largest = 0;
    for (std::size_t strand = 0; strand < a.size(); ++strand) {
        if (a[strand].size() != b[strand].size()) return 1e30f;
        for (std::size_t point = 0; point < a[strand].size(); ++point)
            largest = std::max(largest, Distance(a[strand][point], b[strand][point]));
    }
    return largest;
}

/// Forty guides 2 long on a strip 40 wide and 20 deep that stands far from the world's origin, seen from above and in
/// front, with the brush tool on their edit-guides modifier and a brush of 40 pixels.
class SurfaceBrushTest : public Testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        PolygonObject* strip = Testing::AddQuadStrip(2);
        for (Vector& point : strip->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
        strip->Message(MSG_UPDATE);
        strip->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3));
        groom_ = Testing::AddGroom(strip, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, 2.0);
        groom_[1]->SetParameter(Modifier::BrushSize, 40);
        Evaluate();
        Doc().SetActiveObject(groom_[1]);
        Testing::Press(groom_[1], Modifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        BaseDraw& view = Host::GetViewport();
        view.SetSize(400, 300);
        const Matrix& toWorld = strip->GetMg();
        view.LookAt(toWorld * Vector(0, 30, -40), toWorld * Vector(0, 0, 0));
        near_ = view.WS(toWorld * Vector(0, 0, -6));
        far_ = view.WS(toWorld * Vector(0, 0, 6));
    }

    static Quorvel::Plumara::Brushes::Base& Brush() { return *EditGuidesBrushTool::GetBrushParameters().GetBrush(); }

    /// The world width of the brush's pixels at its depth.
    static float GetRadiusAtDepth() {
        const auto& parameters = EditGuidesBrushTool::GetBrushParameters();
        const Quorvel::Plumara::IView3d& view = parameters.Get3dView();
        const float depth = Brush().GetBrushDepth();
        return Distance(view.GetViewCoordinate({parameters.GetBrushRadius(), 0}, depth),
                        view.GetViewCoordinate({0, 0}, depth));
    }

    /// How far the brush's centre lies from the eye.
    static float GetCentreDepth() {
        const auto& parameters = EditGuidesBrushTool::GetBrushParameters();
        return Distance(parameters.Get3dView().GetViewToWorldTransform().translation(),
                        Brush().GetBrushToWorldTransform().translation());
    }

    Testing::StrandPoints Output() const {
        return Testing::GetAllStrands(*Testing::GetPlugHair(groom_.operators.back(), PlugId::OutputStrands));
    }

    Testing::Groom groom_;
    Vector near_, far_;
};

// A brush placed on the surface by default is as wide as its pixels where it lies under the cursor, as it moves from
// a near part of the mesh to a far one, so a stroke depends on where it is drawn, not on the clock; one that Control
// puts there keeps the width that it took where Control was first held.
TEST_F(SurfaceBrushTest, ABrushOnTheSurfaceIsAsWideAsItsPixelsWhereItLies) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "with Control");
        Testing::Edit(groom_[1], Modifier::InvertSurfacePlacement, inverted);
        const int qualifiers = inverted ? 0 : QCTRL;
        ASSERT_TRUE(Host::MoveCursor(near_.x, near_.y, qualifiers));
        ASSERT_TRUE(Brush().IsSurfaceMode());
        const float nearRadius = Brush().GetRadius();
        EXPECT_FLOAT_EQ(nearRadius, GetRadiusAtDepth());
        for (const Vector& cursor : {far_, far_, near_, far_}) {
            ASSERT_TRUE(Host::MoveCursor(cursor.x, cursor.y, qualifiers));
            // Control keeps the width it took at the near part.
            EXPECT_FLOAT_EQ(Brush().GetRadius(), inverted ? GetRadiusAtDepth() : nearRadius);
            EXPECT_FLOAT_EQ(Brush().GetBrushDepth(), GetCentreDepth());
        }
        EXPECT_GT(GetRadiusAtDepth(), 1.2 * nearRadius) << "the far part of the mesh is not farther";
        Host::RemoveCursor();
    }
}

// A press on the surface leaves the brush at the depth of its hit, not at that of the world's origin: a click, a key
// that steps the size and a stroke pressed without a hover between them take the brush's width where it lies, and the
// stroke edits as one drawn after a hover, which an undo takes back and a save and a reopen keep.
TEST_F(SurfaceBrushTest, APressLeavesTheBrushAtTheDepthOfItsHit) {
    Testing::Edit(groom_[1], Modifier::InvertSurfacePlacement, true);
    Host::MouseGesture click;
    click.path = {{far_.x, far_.y}};
    ASSERT_TRUE(Host::DragMouse(click));
    EXPECT_FLOAT_EQ(Brush().GetBrushDepth(), GetCentreDepth());
    ASSERT_TRUE(Host::PressKey(']'));
    EXPECT_FLOAT_EQ(Brush().GetRadius(), GetRadiusAtDepth());

    Host::MouseGesture stroke;
    for (int i = 0; i <= 10; ++i) stroke.path.push_back({far_.x + 4 * i, far_.y});
    const Testing::StrandPoints before = Output();
    ASSERT_TRUE(Host::PressMouse(stroke));
    Evaluate();
    const Testing::StrandPoints pressed = Output();
    EXPECT_GT(GetLargestMove(pressed, before), 0.01);
    ASSERT_TRUE(Doc().DoUndo());
    groom_.operators.back() = groom_.hair->GetDownLast();
    Evaluate();
    EXPECT_EQ(GetLargestMove(Output(), before), 0);
    ASSERT_TRUE(Host::DragMouse(stroke));
    Evaluate();
    EXPECT_EQ(GetLargestMove(Output(), pressed), 0);

    // The stroke is kept as it was drawn over a save and a reopen.
    Doc().SetAction(0);
    SaveAndReload();
    groom_.hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    ASSERT_TRUE(groom_.hair);
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDownLast()};
    Evaluate();
    EXPECT_EQ(GetLargestMove(Output(), pressed), 0);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
