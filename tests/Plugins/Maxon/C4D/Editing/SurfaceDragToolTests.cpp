// The tools that place partings and sinks by pressing on the distribution mesh and dragging.

#include <gmock/gmock.h>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Platform/Host/View/ViewportSelect.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PartingTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/SurfaceCombSinkTool.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using testing::IsEmpty;

/// One of the tools with the operator that it places things for.
struct DragCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int tool;
    /// In the groom.
    int op;
    // The plug whose hair must change when a component is added.
    PlugId output;
    // Parameter id that holds the number of components.
    int count;
    /// The world point of the component's root on the mesh.
    Vector (*root)(BaseObject* op);
    /// What follows the cursor.
    GeData (*shape)(BaseObject* op);
};

// Sums the triangle's corners by their weights and takes the result from mesh space to world
// space: weights (0.5, 0.5, 0) give the middle of the edge between corners 0 and 1. The operator
// must be one that surface drag tools can use, and must have its mesh, as it does after an
// evaluation.
Vector TriangleWeightsToWorld(BaseObject* op, int triangle, const Vector& weights) {
    auto* user = dynamic_cast<IPlumaraSurfaceDragToolUser*>(PlOperator::FromObject(op));
    TriangleMeshAccess* mesh = user->GetSurfaceToolMeshAccessHandle();
    const double corners[3] = {weights.x, weights.y, weights.z};
    Vector point;
    for (int corner = 0; corner < 3; ++corner)
        point += Vector(GetVertex(mesh, GetFaceVertex(mesh, triangle, corner))) * corners[corner];
    return mesh->GetMatrix(op->GetDocument()) * point;
}

// Reads index 0, the only component that these tests create. If there is none, the expectation
// fails the test and an empty value is returned.
GeData Element(BaseObject* op, int typeId, int id) {
    GeData element;
    EXPECT_TRUE(GetNodeArrayElement(op, typeId, id, 0, element));
    return element;
}

// The parameter ids are template arguments, so each instantiation is a plain function that fits
// DragCase::root.
template <int faces, int weights>
Vector PlaceToWorld(BaseObject* op) {
    return TriangleWeightsToWorld(op, Element(op, IntegerArrayData::TypeId, faces).GetInt32(),
                                  Element(op, VectorArrayData::TypeId, weights).GetVector());
}

// Gives the raw value, so that two states of a drag can be compared without knowing what the tool
// stores.
template <int id>
GeData Direction(BaseObject* op) {
    return Element(op, VectorArrayData::TypeId, id);
}

using Partings = HairFromGuidesModifier;
using Sinks = SurfaceCombModifier;

// The numbers 1 and 2 are positions in the operator list that SetUp passes to AddGroom, so both
// places must change together.
const DragCase Cases[] = {
    {"partings", PluginId::PartingTool, 1, PlugId::OutputHair, Partings::PartingCount,
     PlaceToWorld<Partings::PartingFaces, Partings::PartingCenters>, Direction<Partings::PartingHalves>},
    {"sinks", PluginId::SurfaceCombSinkTool, 2, PlugId::OutputStrands, Sinks::SinkCount,
     PlaceToWorld<Sinks::SinkFaces, Sinks::SinkCoordinates>, Direction<Sinks::SinkDirections>},
};

/// Guides and hair on a strip of two squares, combed, seen from above; the strip is moved off the origin so that
/// its matrix counts.
class SurfaceDragToolTest : public PluginTest, public testing::WithParamInterface<DragCase> {
protected:
    // The operator is made active before its tool is chosen, since the tool refuses to start on
    // any other operator. The camera looks at the middle of the moved strip.
    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = AddQuadStrip(2);
        mesh_->SetRelPos(Offset);
        groom_ = AddGroom(
            mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::SurfaceCombModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        Evaluate();
        Doc().SetActiveObject(Op());
        Doc().SetAction(GetParam().tool);
        view_ = &Host::GetViewport();
        view_->SetSize(400, 300);
        view_->LookAt(Offset + Vector(1, 20, 0.5), Offset + Vector(1, 0, 0.5));
        // Drops what the set-up logged, so a later check for an empty console covers only the
        // test's own actions.
        Host::TakeConsoleLines();
    }

    // The strip lies flat, so its world height is y = 1; a result still in mesh space would show y
    // = 0.
    static constexpr Vector Offset{2, 1, 0};

    BaseObject* Op() const { return groom_[GetParam().op]; }
    int Count() const { return GetNodeInt32(Op(), GetParam().count); }
    // A stamp that changes with the output hair; comparing two of them shows a change without
    // comparing strands.
    std::uint32_t OutputStamp() const { return GetPlugHair(Op(), GetParam().output)->GetDirty(); }
    Host::MouseGesture::Point Pixel(const Vector& world) const {
        const Vector pixel = view_->WS(world);
        return {pixel.x, pixel.y};
    }

    PolygonObject* mesh_ = nullptr;
    Groom groom_;
    BaseDraw* view_ = nullptr;
};

TEST_P(SurfaceDragToolTest, ADragAddsOneComponentAtThePressUpdatesItAndUndoRemovesIt) {
    const DragCase& tool = GetParam();
    const std::uint32_t before = OutputStamp();
    const int undos = Doc().GetUndoCount();
    const Vector pressed = Offset + Vector(1.5, 0, 0.5);
    const auto press = Pixel(pressed);
    // Steps of a pixel each: only their sum from the press makes the sink a directional one.
    Host::MouseGesture gesture;
    // 31 points: the press and 30 moves to the right, which end 30 pixels from the press.
    for (int i = 0; i <= 30; ++i) gesture.path.push_back({press.x + i, press.y});
    std::vector<GeData> shapes;
    gesture.afterMove = [&](int point) {
        // Point 0 is the press itself, and the component comes only with the first movement.
        if (point == 0) return;
        // Later moves must update the component that the first one added, not add more.
        EXPECT_EQ(Count(), 1) << point;
        shapes.push_back(tool.shape(Op()));
    };
    ASSERT_TRUE(Host::DragMouse(gesture));
    Evaluate();

    ASSERT_EQ(Count(), 1);
    ASSERT_EQ(shapes.size(), 30u);
    // The shape has to follow the cursor during the drag, and the release must leave it as the
    // last move set it.
    EXPECT_FALSE(shapes.front() == shapes.back());
    EXPECT_EQ(shapes.back(), tool.shape(Op()));
    // Within the pixel that the cursor was in.
    const Vector root = tool.root(Op()), rootPixel = view_->WS(root);
    // The press is known only to a whole pixel, so the root may lie up to one pixel away, with a
    // little slack for rounding.
    EXPECT_NEAR(rootPixel.x, press.x, 1.01);
    EXPECT_NEAR(rootPixel.y, press.y, 1.01);
    EXPECT_NEAR(root.y, Offset.y, 1e-4);
    EXPECT_NE(OutputStamp(), before);
    // One undo step for the whole drag, however many updates it made.
    EXPECT_EQ(Doc().GetUndoCount(), undos + 1);
    // The drag point follows the cursor in the plane of the pressed triangle: 30 pixels from the press.
    const double pixelsPerUnit = (view_->WS(pressed + Vector(1, 0, 0)) - view_->WS(pressed)).GetLength();
    // The stored vector is in units of the mesh, so it is scaled to pixels first: at 15 pixels per
    // unit, a length of 2 would give the 30 pixels dragged.
    EXPECT_NEAR(tool.shape(Op()).GetVector().GetLength() * pixelsPerUnit, 30, 1.01);
    if (tool.tool == PluginId::SurfaceCombSinkTool) {
        EXPECT_EQ(Element(Op(), IntegerArrayData::TypeId, Sinks::SinkTypes).GetInt32(),
                  int(Quorvel::Plumara::SinkType::Directional));
    }

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(Count(), 0);
    // The undo has used up the drag's step, so the count is back where it began.
    EXPECT_EQ(Doc().GetUndoCount(), undos);
    EXPECT_THAT(Host::TakeConsoleLines(), IsEmpty());
}

TEST_P(SurfaceDragToolTest, APressOffTheMeshAStillPressOrEscapeLeavesNoComponent) {
    // The first point is on the right square; the second, at z = 5 from the offset, is beyond the
    // strip's far edge.
    const auto hit = Pixel(Offset + Vector(1.5, 0, 0.5)), miss = Pixel(Offset + Vector(1, 0, 5));
    const int undos = Doc().GetUndoCount();

    // What counts is where the cursor was last shown, not where the press event says.
    ASSERT_TRUE(Host::MoveCursor(miss.x, miss.y));
    EXPECT_EQ(Host::GetStatusText(), "Click over the mesh and drag");
    // The path starts on the mesh, yet the press is refused because the cursor was last moved to
    // the miss. A refused press opens no undo step.
    EXPECT_FALSE(Host::PressMouse({.path = {hit, {hit.x + 20, hit.y}}}));
    EXPECT_EQ(Host::GetStatusText(), "Click inside the distribution mesh");
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Doc().GetUndoCount(), undos);

    // Without a movement the operator is never asked; the step stays, empty.
    ASSERT_TRUE(Host::DragMouse({.path = {hit}}));
    // This is the step of the press without movement. The counts below stay at the same number, so
    // neither the escaped drag nor the middle press leaves a step of its own.
    EXPECT_EQ(Doc().GetUndoCount(), undos + 1);

    // Escape takes back the component with all its updates.
    int added = 0;
    // The highest count seen during the moves proves that a component was there for Escape to
    // remove; a final count of 0 alone would also fit a drag that never began.
    ASSERT_TRUE(Host::DragMouse({.path = {hit, {hit.x + 10, hit.y}, {hit.x + 20, hit.y}},
                                 .escapes = true,
                                 .afterMove = [&](int) { added = std::max(added, Count()); }}));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Doc().GetUndoCount(), undos + 1);

    // A middle press is the tool's, once the operator has its mesh again after the undo, and does nothing.
    Evaluate();
    EXPECT_TRUE(Host::DragMouse({.path = {hit, {hit.x + 20, hit.y}}, .button = BFM_INPUT_MOUSEMIDDLE}));
    Evaluate();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Doc().GetUndoCount(), undos + 1);

    ASSERT_TRUE(Host::RemoveCursor());
    EXPECT_EQ(Host::GetStatusText(), "");
}

TEST_P(SurfaceDragToolTest, TheToolIsOnlyForItsOperator) {
    // Positions 1 and 2 hold the two operators with such tools, so this picks the one that belongs
    // to the other tool.
    const int other = GetParam().op == 1 ? 2 : 1;
    Doc().SetActiveObject(groom_[other]);
    const auto plugin = FindPlugin(GetParam().tool, PLUGINTYPE::TOOL);
    ASSERT_NE(plugin, nullptr);
    auto& tool = dynamic_cast<PlumaraTool&>(*plugin->instance);
    BaseContainer data;
    // With the wrong operator active, the tool refuses to start and its command reports no enabled
    // state.
    EXPECT_FALSE(tool.InitTool(&Doc(), data, nullptr));
    EXPECT_EQ(tool.GetState(&Doc()), 0);
    EXPECT_EQ(PlumaraTool::GetOperatorPluginIds(GetParam().tool),
              std::vector<int>{static_cast<int>(GetParam().op == 1 ? PluginId::HairFromGuidesModifier
                                                                   : PluginId::SurfaceCombModifier)});
    const auto hit = Pixel(Offset + Vector(1.5, 0, 0.5));
    EXPECT_FALSE(Host::DragMouse({.path = {hit, {hit.x + 20, hit.y}}}));
    Evaluate();
    // A drag that the tool wrongly accepted could have placed a component on the active operator,
    // so that operator's own counter is checked.
    EXPECT_EQ(GetNodeInt32(groom_[other], GetParam().op == 1 ? int(SurfaceCombModifier::SinkCount)
                                                             : int(HairFromGuidesModifier::PartingCount)),
              0);

    // The same tool instance accepts its operator as soon as that is active, so the refusal
    // depended on the active object alone.
    Doc().SetActiveObject(Op());
    EXPECT_TRUE(tool.InitTool(&Doc(), data, nullptr));
    EXPECT_EQ(tool.GetState(&Doc()), CMD_ENABLED);
}

TEST_P(SurfaceDragToolTest, TheStatusNamesTheObjectAndTheWorldPointUnderTheCursor) {
    PlumaraTool& tool = dynamic_cast<PlumaraTool&>(*FindPlugin(GetParam().tool, PLUGINTYPE::TOOL)->instance);
    const Vector point = Offset + Vector(0.5, 0, 0.5);
    const auto pixel = Pixel(point);
    // The tool takes whole pixels, so the fraction is cut off. The point found then differs
    // slightly from the one projected, which is why the checks below project it back and compare
    // pixels.
    const int x = static_cast<int>(pixel.x), y = static_cast<int>(pixel.y);
    C4DObjectList objects;
    Vector position;
    // Returns the object under the pixel and fills in the world position of the hit, which the
    // expected status text below is built from.
    ASSERT_EQ(tool.GetTopmostObject(&Doc(), view_, x, y, objects, position), mesh_);
    const Vector back = view_->WS(position);
    EXPECT_NEAR(back.x, x, 1e-6);
    EXPECT_NEAR(back.y, y, 1e-6);
    // The hit lies on the strip's surface, not merely somewhere along the line of sight.
    EXPECT_NEAR(position.y, Offset.y, 1e-6);
    tool.MouseStatus(&Doc(), view_, x, y);
    EXPECT_EQ(Host::GetStatusText(), String("Mouse (") + String::IntToString(x) + ", " + String::IntToString(y) +
                                         ") : Object [" + mesh_->GetName() + "] World (" +
                                         String::VectorToString(position) + ")");

    // A pixel in the corner of the 400 by 300 view, off the strip, which stands around the middle.
    tool.MouseStatus(&Doc(), view_, 10, 20);
    EXPECT_EQ(Host::GetStatusText(), "Mouse (10, 20) : Mouse is not over any object");
}

TEST_P(SurfaceDragToolTest, UnprojectingThroughASingularProjectionFallsBackOnTheIdentity) {
    // A singular projection leaves the device coordinates as they are, in camera space.
    int left = 0, top = 0, right = 0, bottom = 0;
    view_->GetFrame(&left, &top, &right, &bottom);
    // All columns are zero, so the matrix has no inverse.
    const Matrix4d singular{{}, {}, {}, {}};
    // Three quarters across is 2 * 0.75 - 1 = 0.5 in device coordinates, and a quarter down is 1 -
    // 2 * 0.25 = 0.5, as pixels count downwards. With the depth of 0.3 this gives the camera space
    // point below, which the view's matrix takes to the world.
    const double x = left + (right - left) * 0.75, y = top + (bottom - top) * 0.25;
    const Vector expected = view_->GetMg() * Vector(0.5, 0.5, 0.3);
    const Vector point = PlumaraTool::GetWorldCoordinates(view_, singular, x, y, 0.3);
    EXPECT_NEAR((point - expected).GetLength(), 0, 1e-9);
}

// Runs each test once per entry of Cases, with the entry's name as the suffix.
INSTANTIATE_TEST_SUITE_P(Tools, SurfaceDragToolTest, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
