// Hand edits of guides replayed after what comes into them changes: at another size, on guides planted anew, behind a
// viewport share.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using Brush = Quorvel::Plumara::Brushes::Parameters;
using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;
using Geometry::Vector3f;

const Matrix Turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
constexpr int Fps = 30;

/// How far each point of each strand lies from that of the same id in the other, times a factor.
StrandsById GetOffsets(const StrandsById& to, const StrandsById& from, float factor) {
    StrandsById offsets;
    for (const auto& [id, points] : to) {
        std::vector<Vector3f>& offset = offsets[id];
        for (std::size_t point = 0; point < points.size(); ++point)
            offset.push_back((points[point] - from.at(id).at(point)) * factor);
    }
    return offsets;
}

/// Forty guides on a strip 40 wide and 20 deep placed by `Turned`, 10 long, edited by a comb, a cut and a grab, and
/// 2000 strands grown from them of which the viewport shows a tenth.
class EditReplayTest : public PluginTest {
protected:
    static constexpr double Length = 10;

    void SetUp() override {
        PluginTest::SetUp();
        strip_ = AddQuadStrip(2);
        for (Vector& point : strip_->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20;
        strip_->Message(MSG_UPDATE);
        strip_->SetMg(Turned);
        groom_ = AddGroom(
            strip_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier, PluginId::HairFromGuidesModifier});
        groom_.hair->SetName("Edited");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, Length);
        groom_[2]->SetParameter(HairFromGuidesModifier::RenderCount, 2000);
        groom_[2]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        Evaluate();
    }

    /// Strokes the guides along `path`, in pixels from where the strip's point `across` along it and `height` of the
    /// guides' length above it shows, in a view that looks at the strip as it stands.
    void Stroke(int brush, const std::vector<Vector>& path, double height, double across) {
        groom_[1]->SetParameter(EditGuidesModifier::BrushType, brush);
        groom_[1]->SetParameter(EditGuidesModifier::BrushSize, 60);
        Doc().SetActiveObject(groom_[1]);
        if (groom_[1]->GetParameter(EditGuidesModifier::EditingMode).GetInt32() != 3)
            Press(groom_[1], EditGuidesModifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        BaseDraw& view = Host::GetViewport();
        view.SetSize(400, 300);
        const Matrix meshToWorld = strip_->GetMg();
        const Vector middle = meshToWorld * Vector(across, height * Length, 0);
        view.LookAt(middle + meshToWorld.TransformVector(Vector(0, 0, -3 * Length)), middle);
        const Vector start = view.WS(middle);
        Host::MouseGesture gesture;
        for (const Vector& step : path) gesture.path.push_back({start.x + step.x, start.y + step.y});
        EXPECT_TRUE(Host::DragMouse(gesture));
        Doc().SetAction(0);
        Doc().SetActiveObject(nullptr);
        Evaluate();
    }

    /// A comb across, a cut, and a grab down; the guides after each, in the strip's space at scale 1 when it stands at
    /// `scale`.
    std::vector<StrandsById> StrokeAll(double scale = 1) {
        std::vector<Vector> down, across;
        for (int step = 0; step <= 10; ++step) {
            down.emplace_back(0, 6 * step, 0);
            across.emplace_back(8 * step, 0, 0);
        }
        std::vector<StrandsById> steps;
        Stroke(Brush::Move, across, 0.6, 1);
        steps.push_back(Guides(scale));
        Stroke(Brush::Cut, {Vector()}, 0.7, -8);
        steps.push_back(Guides(scale));
        Stroke(Brush::Grab, down, 0.5, 9);
        steps.push_back(Guides(scale));
        return steps;
    }

    /// The strands of a hair of this groom in the strip's space as it stands at scale 1.
    StrandsById InStrip(const std::shared_ptr<Quorvel::Plumara::IHair>& hair, double scale = 1) const {
        const Matrix toStrip = (Turned * MatrixScale(Vector(scale))).GetInverse() * groom_.hair->GetMg();
        StrandsById strands;
        for (const auto& [id, points] : GetStrandsById(hair)) {
            std::vector<Vector3f>& placed = strands[id];
            for (const Vector3f& point : points) placed.push_back(GetCommonValue(toStrip * GetHostValue(point)));
        }
        return strands;
    }

    StrandsById Guides(double scale = 1) const { return InStrip(GetPlugHair(groom_[1], PlugId::OutputStrands), scale); }
    StrandsById GuidesBeforeTheEdits(double scale = 1) const {
        return InStrip(GetPlugHair(groom_[1], PlugId::InputStrands), scale);
    }

    /// Scales the strip's points about its origin from one scale to another.
    void ScalePoints(double from, double to) {
        for (Vector& point : strip_->GetPointW()) point = point * (to / from);
        strip_->Message(MSG_UPDATE);
        Evaluate();
    }

    Strays CompareWithRender(float size = 1) const {
        const auto shown = GetStrandsById(GetPublishedHair(groom_.hair));
        EXPECT_GT(shown.size(), 100u);
        return FindStrays(shown, Render("Edited"), 1e-5f * size);
    }

    void FindGroomAgain() {
        groom_.hair = Doc().SearchObject("Edited");
        ASSERT_TRUE(groom_.hair);
        strip_ = static_cast<PolygonObject*>(Doc().GetFirstObject());
        groom_.operators.clear();
        for (BaseObject* op = groom_.hair->GetDown(); op; op = op->GetNext()) groom_.operators.push_back(op);
    }

    PolygonObject* strip_ = nullptr;
    Groom groom_;
};

// A stroke is kept as offsets of a guide's points in the frame of its root, in the scene's units. Scaled by the mesh's
// or the hair object's matrix the edited guides are the edited guides scaled, to a float's rounding; scaled by the
// mesh's points, as an import at another unit does, each guide takes the offsets that the strokes gave it, whether
// its length is scaled with the mesh or not.
TEST_F(EditReplayTest, StrokesScaleByMatrixAndKeepTheirOffsetsByPoints) {
    const StrandsById plain = Guides();
    const StrandsById edited = StrokeAll().back();
    const StrandsById offsets = GetOffsets(edited, plain, 1);
    ASSERT_GT(GetLargestMove(plain, edited), 2) << "the strokes did not edit the guides";
    for (const double scale : {0.37, 7.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const auto size = static_cast<float>(40 * scale);
        strip_->SetMg(Turned * MatrixScale(Vector(scale)));
        Evaluate();
        EXPECT_LT(GetLargestMove(edited, Guides(scale)), 1e-6f * 40) << "by the mesh's matrix";
        EXPECT_EQ(CompareWithRender(size).count, 0) << "by the mesh's matrix";
        strip_->SetMg(Turned);
        groom_.hair->SetMg(MatrixScale(Vector(scale)));
        Evaluate();
        EXPECT_LT(GetLargestMove(edited, Guides()), 1e-6f * 40) << "by the hair object's matrix";
        EXPECT_EQ(CompareWithRender(size).count, 0) << "by the hair object's matrix";
        groom_.hair->SetMg(Matrix());
        ScalePoints(1, scale);
        for (const double length : {Length, Length * scale}) {
            Edit(groom_[0], GuidesFromMeshModifier::Length, length);
            const StrandsById replayed =
                GetOffsets(Guides(scale), GuidesBeforeTheEdits(scale), static_cast<float>(scale));
            EXPECT_LT(GetLargestMove(offsets, replayed), 1e-6f * size) << "by the mesh's points, length " << length;
            EXPECT_EQ(CompareWithRender(size).count, 0) << "by the mesh's points, length " << length;
        }
        Edit(groom_[0], GuidesFromMeshModifier::Length, Length);
        ScalePoints(scale, 1);
        EXPECT_EQ(GetLargestMove(edited, Guides()), 0) << "back at scale 1";
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Strokes find their guides by id, and a guide's id is its face's and its place among the candidates that the face
// draws. Guides planted anew with another Count keep the strokes of those that stand where they stood and take none
// of the others'; another Seed draws each face's candidates elsewhere, and each id takes its strokes there. Going back
// gives every stroke back as it was.
TEST_F(EditReplayTest, StrokesStayWithTheIdsOfTheirGuidesWhenTheGuidesArePlantedAnew) {
    const StrandsById plain = Guides();
    const StrandsById edited = StrokeAll().back();
    const StrandsById offsets = GetOffsets(edited, plain, 1);
    const auto check = [&](const std::string& what, bool standsAsBefore) {
        SCOPED_TRACE(what);
        const StrandsById before = GuidesBeforeTheEdits(), after = Guides();
        ASSERT_EQ(before.size(), after.size());
        int edits = 0;
        for (const auto& [id, points] : after) {
            const auto recorded = offsets.find(id);
            std::vector<Vector3f> expected(points.size());
            if (recorded != offsets.end()) {
                expected = recorded->second;
                edits += GetLargestMove({{id, expected}}, {{id, std::vector<Vector3f>(points.size())}}) > 1e-4f;
                if (standsAsBefore) EXPECT_EQ(before.at(id), plain.at(id)) << "guide " << id << " moved";
            }
            EXPECT_LT(GetLargestMove({{id, expected}}, GetOffsets({{id, points}}, before, 1)), 1e-5f) << "guide " << id;
        }
        EXPECT_GT(edits, 0);
    };
    for (const int count : {60, 30}) {
        Edit(groom_[0], GuidesFromMeshModifier::Count, count);
        check("count " + std::to_string(count), true);
    }
    Edit(groom_[0], GuidesFromMeshModifier::Count, 40);
    EXPECT_EQ(GetLargestMove(Guides(), edited), 0);
    Edit(groom_[0], GuidesFromMeshModifier::Seed, 7);
    check("another seed", false);
    EXPECT_EQ(CompareWithRender().count, 0);
    Edit(groom_[0], GuidesFromMeshModifier::Seed, 0);
    EXPECT_EQ(GetLargestMove(Guides(), edited), 0);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Strokes drawn at a share and at another size, above a Curl, show in the viewport as in a render through keyed
// changes before and after them, an undo of each stroke, a reopen and any number of threads.
TEST_F(EditReplayTest, StrokesAtAShareAndAnotherSizeShowAsInARender) {
    constexpr double Scale = 7.3;
    constexpr auto Size = static_cast<float>(40 * Scale);
    strip_->SetMg(Turned * MatrixScale(Vector(Scale)));
    BaseObject* curl = groom_.hair->InsertChild(BaseObject::Alloc(PluginId::CurlModifier), groom_[0]);
    Evaluate();
    const StrandsById plain = Guides(Scale);
    std::vector<StrandsById> steps = StrokeAll(Scale);
    steps.insert(steps.begin(), plain);
    EXPECT_GT(GetLargestMove(plain, steps.back()), 2);
    EXPECT_EQ(CompareWithRender(Size).count, 0) << "stroked";

    ASSERT_TRUE(Host::SetAnimation(*curl, DescID(CurlModifier::Magnitude),
                                   {{BaseTime(0, Fps), 0.5}, {BaseTime(10, Fps), 3.0}}));
    ASSERT_TRUE(Host::SetAnimation(*groom_[0], DescID(GuidesFromMeshModifier::Length),
                                   {{BaseTime(0, Fps), 8.0}, {BaseTime(10, Fps), 14.0}}));
    ASSERT_TRUE(Host::SetAnimation(*groom_[2], DescID(HairFromGuidesModifier::ViewportFraction),
                                   {{BaseTime(0, Fps), 0.05}, {BaseTime(10, Fps), 0.6}}));
    const auto shownAt = [&](int frame, int threads) {
        return WithThreads(threads, [&] {
            Doc().SetTime(BaseTime(frame, Fps));
            Evaluate();
            return GetStrandsById(GetPublishedHair(groom_.hair));
        });
    };
    for (const int frame : {2, 9}) {
        const auto shown = shownAt(frame, 1);
        EXPECT_EQ(FindStrays(shown, Render("Edited"), 1e-5f * Size).count, 0) << "at frame " << frame;
        EXPECT_TRUE(shown == shownAt(frame, 8)) << "at frame " << frame;
    }
    const auto keyed = shownAt(5, 1);

    SaveAndReload();
    FindGroomAgain();
    EXPECT_TRUE(shownAt(5, 8) == keyed) << "reopened";
    EXPECT_EQ(CompareWithRender(Size).count, 0) << "reopened";
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Undoing the strokes drawn at a share and at another size one by one gives the guides as each left them, and the
// viewport the render's strands.
TEST_F(EditReplayTest, UndoingEachStrokeAtAShareAndAnotherSizeGivesTheGuidesBeforeIt) {
    constexpr double Scale = 7.3;
    strip_->SetMg(Turned * MatrixScale(Vector(Scale)));
    Evaluate();
    std::vector<StrandsById> steps = StrokeAll(Scale);
    steps.insert(steps.begin(), GuidesBeforeTheEdits(Scale));
    EXPECT_GT(GetLargestMove(steps.front(), steps.back()), 2);
    for (int step = 2; step >= 0; --step) {
        SCOPED_TRACE("undone to step " + std::to_string(step));
        ASSERT_TRUE(Doc().DoUndo());
        FindGroomAgain();
        Evaluate();
        EXPECT_EQ(GetLargestMove(Guides(Scale), steps[step]), 0);
        EXPECT_EQ(CompareWithRender(static_cast<float>(40 * Scale)).count, 0);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
