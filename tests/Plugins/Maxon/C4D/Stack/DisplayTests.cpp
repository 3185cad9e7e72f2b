/*
 * Draws the strands of a small evaluated groom and compares the recorded draw calls with positions
 * and colours worked out by hand. The fixture marks strands on the first operator's guides, and
 * the marks travel down the stack to the last operator, which draws the hair. Most tests set
 * fields of an operator and call Draw; flags, widths and colours count at the next draw, but a
 * change to the strands themselves needs an evaluation first. Two tests go past this path: one
 * feeds the buffer classes by hand, the other copies strands into spline and line objects.
 */
#include "Platform/Host/Objects/LineObject.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Platform/Host/View/GlVertexBuffer.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandColors.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandViewportBuffer.h"
#include "Plumara/Private/Editing/GuideControlPointsData.h"
#include "StackTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Host::DrawCall;
using testing::Each;
using testing::SizeIs;
using Flags = IStrandBuilder;
namespace Colors = StrandColors;

/// Of the four strands, the first is selected, the second hidden and the third frozen.
class DisplayTest : public StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        Operator(0).shape = [](Hair& guides) {
            guides.SetSelectedStrandIdSet(std::vector{0u, 1u});
            guides.SetHiddenStrandIdSet(std::vector{1u});
            guides.SetFrozenStrandIdSet(std::vector{2u});
        };
        // The stack was evaluated before the shape was set, so the source has to compute once
        // more. A raise of 0 brings that about without changing a position.
        RaiseMesh(0);
    }

    std::vector<DrawCall> Draw() const { return Testing::DrawGroom(groom_.hair); }

    /// Makes the last operator one of guides.
    void DropHair() const {
        // The second operator turns guides into hair. With it off, the lifts below it work on the
        // guides themselves, so the last operator has guides to draw.
        groom_[1]->SetDeformMode(false);
        Evaluate();
    }
};

/// The colour at each strand's root.
std::vector<Vector32> GetStrandColors(const DrawCall& call) {
    std::vector<Vector32> colors;
    for (const auto& strip : call.GetStrips()) colors.push_back(strip.front().color);
    return colors;
}

std::vector<Vector32> GetPoints(const DrawCall& call) {
    std::vector<Vector32> points;
    for (const auto& strip : call.GetStrips())
        for (const GlVertex& vertex : strip) points.push_back(vertex.position);
    return points;
}

TEST_F(DisplayTest, TheLastOperatorDrawsItsVisibleStrandsInTheHairObjectsSpace) {
    // The hair object follows the mesh, so the move must appear in the call's matrix while the
    // vertices keep their local values, the first root staying at the origin.
    mesh_->SetRelPos({5, 0, 0});
    Evaluate();
    for (const double width : {1, 3}) {
        Operator(3).strandWidth = width;
        const std::vector<DrawCall> calls = Draw();
        // At width 1 the three visible strands share one vertex buffer; at width 3 they take one
        // call each.
        ASSERT_THAT(calls, SizeIs(width == 1 ? 1 : 3));
        EXPECT_EQ(calls[0].isVertexBuffer, width == 1);
        EXPECT_EQ(calls[0].size, width);
        EXPECT_EQ(calls[0].matrix, mesh_->GetMg());
        // The two lifts add 10 and 100 to the points above the root: 0.5 becomes 110.5 and 1
        // becomes 111, while the root stays at 0.
        EXPECT_THAT(calls[0].GetStrips()[0],
                    ElementsAre(GlVertex{{0, 0, 0}, Colors::Hair}, GlVertex{{0, 110.5, 0}, Colors::Hair},
                                GlVertex{{0, 111, 0}, Colors::Hair}));
        EXPECT_EQ(calls.back().GetStrips().back().back().position, Vector32(1, 111, 1));
    }

    Operator(3).drawFlags = 0;
    EXPECT_THAT(Draw(), IsEmpty());
    Operator(3).drawFlags = Flags::DrawStrands;
    groom_.hair->SetDeformMode(false);
    EXPECT_THAT(Draw(), IsEmpty());
}

TEST_F(DisplayTest, VerticesAreUploadedOnlyWhenTheyChangeAndFreedWithTheOperator) {
    const auto first = Draw().at(0).vertices;
    Evaluate();
    EXPECT_EQ(Draw().at(0).vertices, first);

    Edit(groom_[2], TestOperator::Height, 20.0);
    EXPECT_EQ(GetPoints(Draw().at(0)).back(), Vector32(1, 121, 1));

    Host::GetViewport().SetDrawParam(DRAW_PARAMETER_VIEWTYPE, 0);
    EXPECT_THAT(Draw(), IsEmpty());
    EXPECT_THAT(TakeConsole(), ElementsAre("GL:: not a GL View"));

    groom_[3]->Delete();
    EXPECT_EQ(Host::GetVertexBufferCount(), 0);
}

TEST_F(DisplayTest, ColoursShowStateChannelAndGroups) {
    const Vector32 green(0, 1, 0), grey(0.25f), white(1);
    TestOperator& last = Operator(3);
    // Index 5 lies outside the palette of one colour, so the first strand must fall back to the
    // default hair colour.
    last.colorIndices = {5, 0, 0, 0};
    last.palette = {green};
    last.channelValues = {0.25f, 0, 0, 1};

    // Four strands give three colours, because the hidden one is skipped. Frozen wins in all six
    // cases. For the other two strands the channel replaces the group colour and selection beats
    // the channel, as the fifth case shows, while DrawInfluence turns the selection colours off
    // again.
    const std::pair<int, std::vector<Vector32>> cases[] = {
        {0, {Colors::Hair, Colors::Frozen, green}},
        {Flags::DrawSelection, {Colors::SelectedHair, Colors::Frozen, Colors::SelectableHair}},
        {Flags::DrawSelection | Flags::DrawInfluence, {Colors::Hair, Colors::Frozen, green}},
        {Flags::DrawEditing, {Colors::EditingHair, Colors::Frozen, green}},
        {Flags::DrawSelection | Flags::DrawChannel, {Colors::SelectedHair, Colors::Frozen, white}},
        {Flags::DrawChannel, {grey, Colors::Frozen, white}},
    };
    for (const auto& [flags, colors] : cases) {
        last.drawFlags = Flags::DrawStrands | flags;
        EXPECT_EQ(GetStrandColors(Draw().at(0)), colors) << flags;
    }

    // Values belong to the hair's vertices, those of hidden strands included.
    last.channelValues = {0, 0, 0, 1, 1, 1, 1, 1, 1, -1, 0.25f, 1};
    last.isChannelPerVertex = true;
    last.GetStrandBuilder().InvalidateChannelData();
    const auto strips = Draw().at(0).GetStrips();
    EXPECT_EQ(strips[1][2].color, Colors::Frozen);
    // With three vertices to a strand, the fourth strand's values start at index 9. It is the
    // third strip since the hidden strand has none, and its -1 is clamped to 0, which gives black.
    EXPECT_THAT((std::vector{strips[2][0].color, strips[2][1].color, strips[2][2].color}),
                ElementsAre(Vector32(0), grey, white));
}

TEST_F(DisplayTest, GuidesShowUnderHairWhileSelectedAndAreLeftToTheSceneHookWhileEdited) {
    EXPECT_THAT(Draw(), SizeIs(1));
    Doc().SetActiveObject(groom_[0]);
    Evaluate();
    std::vector<DrawCall> calls = Draw();
    ASSERT_THAT(calls, SizeIs(2));
    EXPECT_EQ(GetStrandColors(calls[0])[0], Colors::Guides);
    EXPECT_EQ(calls[0].zOffset, 1);

    Operator(0).drawFlags |= Flags::DrawEditing;
    Evaluate();
    BaseDraw view(&Doc());
    BaseDrawHelp help(&Doc(), {});
    // In the object pass the edited guides draw nothing and leave one draw to be claimed by a call
    // without a help object. The first such call takes it and the second finds nothing left, so
    // the hair comes first and the guides second, two calls in all.
    for (const int index : {0, 3}) Operator(index).Draw(groom_[index], DRAWPASS::OBJECT, &view, &help);
    for (int time = 0; time < 2; ++time) Operator(0).Draw(groom_[0], DRAWPASS::OBJECT, &view, nullptr);
    calls = view.GetDrawCalls();
    ASSERT_THAT(calls, SizeIs(2));
    EXPECT_EQ(GetStrandColors(calls[0])[0], Colors::EditingHair);
    EXPECT_EQ(calls[1].zOffset, 2);
}

TEST_F(DisplayTest, GuidesHaveMarkersAndBounds) {
    DropHair();
    Operator(3).drawFlags =
        Flags::DrawVertices | Flags::DrawSelectedRoots | Flags::DrawSelectedTips | Flags::DrawBoundingBox;
    const std::vector<DrawCall> calls = Draw();
    ASSERT_THAT(calls, SizeIs(3 + 12));
    EXPECT_THAT(GetPoints(calls[0]), SizeIs(9));
    // The second strand is selected too, but hidden, so one root and one tip remain.
    EXPECT_THAT(GetPoints(calls[1]), ElementsAre(Vector32(0, 0, 0)));
    EXPECT_THAT(GetPoints(calls[2]), ElementsAre(Vector32(0, 111, 0)));
    EXPECT_EQ(std::pair(calls[0].size, calls[1].size), std::pair(2.0, 4.0));

    double edgeLengths = 0;
    for (const DrawCall& edge : std::span(calls).subspan(3))
        edgeLengths += (GetPoints(edge)[1] - GetPoints(edge)[0]).GetLength();
    // The box reaches from (0, 0, 0) to (1, 111, 1) and has four edges in each direction, 452 in
    // total.
    EXPECT_EQ(edgeLengths, 4 * (1 + 111 + 1));
}

TEST_F(DisplayTest, OnlyEditableStrandsShowTheirControlPoints) {
    Quorvel::Plumara::GuideControlPointsData controlPoints;
    controlPoints.GetControlPointPositions() = {{0, 9, 0}, {1, 9, 0}, {2, 9, 0}, {3, 9, 0}};
    Operator(3).controlPoints = &controlPoints;
    Operator(3).drawFlags = Flags::DrawControlPoints;
    // Of these three, the second strand is hidden and the third frozen, which leaves the fourth as
    // the editable one. The shape must be set before DropHair, whose evaluation runs it.
    Operator(3).shape = [](Hair& guides) { guides.SetSelectedStrandIdSet(std::vector{1u, 2u, 3u}); };
    DropHair();

    const std::vector<DrawCall> calls = Draw();
    ASSERT_THAT(calls, SizeIs(2));
    EXPECT_THAT(GetPoints(calls[0]), ElementsAre(Vector32(1, 0, 1), Vector32(1, 0, 1)));
    EXPECT_THAT(calls[1].GetStrips()[0], ElementsAre(GlVertex{{3, 9, 0}, Colors::ControlPoint}));
}

TEST_F(DisplayTest, BothKindsOfBufferSkipHiddenStrandsAndSurviveBadInput) {
    const Vector32 red(1, 0, 0);
    // A run is a start and a count. The last one starts at 1 and asks for two points where one is
    // left; the point past the end must come out as the origin.
    const VertexRun strands[] = {{0, 2}, {0, 2}, {1, 2}};
    const Geometry::Vector3f points[] = {{1, 0, 0}, {2, 0, 0}};
    // These colours belong to strands. The negative one hides the second strand, and the third has
    // no entry but must still be drawn, in red.
    const Vector32 colors[] = {red, Vector32(-1)};

    for (const auto id : {StrandBuffer::Strands, StrandBuffer::AllVertices}) {
        StrandVertexBuffer thin(id);
        StrandViewportBuffer wide(id);
        for (StrandBuffer* buffer : std::initializer_list<StrandBuffer*>{&thin, &wide}) {
            BaseDraw view(&Doc());
            ASSERT_TRUE(buffer->Draw(mesh_, &view, {strands, points, colors}));
            std::vector<GlVertex> drawn;
            for (const DrawCall& call : view.GetDrawCalls())
                for (const auto& strip : call.GetStrips()) drawn.insert(drawn.end(), strip.begin(), strip.end());
            EXPECT_THAT(drawn, ElementsAre(GlVertex{{1, 0, 0}, red}, GlVertex{{2, 0, 0}, red}, GlVertex{{2, 0, 0}, red},
                                           GlVertex{{}, red}));
        }
    }
}

TEST_F(DisplayTest, SplinesHaveASegmentForEachStrandEvenAfterDrawing) {
    StrandBuilder& builder = Operator(3).GetStrandBuilder();
    const auto spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    const auto line = LineObject::Alloc(0, 0);
    spline->SetName("Curves");
    ASSERT_TRUE(builder.CopyAsLine(line.get()));

    Edit(groom_[2], TestOperator::Height, 20.0);
    Draw();
    ASSERT_TRUE(builder.CopyAsSpline(spline.get()) && builder.CopyAsLine(line.get()));
    EXPECT_EQ(spline->GetName(), "Curves");
    // The hidden strand keeps an empty segment, so that a segment's index is still the strand's
    // index.
    EXPECT_THAT(std::vector(spline->GetSegmentR().begin(), spline->GetSegmentR().end()),
                ElementsAre(Segment{3}, Segment{0}, Segment{3}, Segment{3}));
    EXPECT_EQ(spline->GetPointR().back(), Vector(1, 121, 1));
    EXPECT_EQ(line->GetPointR().back(), Vector(1, 121, 1));

    Vector root;
    EXPECT_FALSE(builder.GetStrandPivot(1, root) || builder.GetStrandPivot(4, root));
    EXPECT_TRUE(builder.GetStrandPivot(3, root));
    EXPECT_EQ(root, Vector(1, 0, 1));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
