/*
 * Runs evaluation passes over a sheet that generates a shape and the modifiers Double and Shift
 * below it, then checks the result and the work done for it. GetReach measures the modified shape:
 * a size of 1 is doubled and moved by 3, which gives 5, and most numbers here are variations of
 * that sum. TakeCalls lists the steps taken since it was last called, so a test calls it first to
 * drop earlier ones. Further tests cover interrupted passes, rendering, pictures, spline curves
 * and objects that report a failure.
 */
#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/SplineCurve.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/View/Viewport.h"
#include "SampleStack.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Host/HostShapes.h"

namespace Quorvel::Testing {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

using HostEvaluation = SampleStack;

TEST_F(HostEvaluation, RunsInOrderAndSettles) {
    Evaluate();
    EXPECT_THAT(TakeCalls(),
                ElementsAre("check Double", "check Shift", "execute", "generate", "Double", "Shift", "late"));
    EXPECT_EQ(GetReach(*sheet), 5);
    Evaluate();
    // With nothing changed, neither the generator nor the modifiers run again; only the two steps
    // that belong to each pass remain.
    EXPECT_THAT(TakeCalls(), ElementsAre("execute", "late"));
}

TEST_F(HostEvaluation, AnEditOfAModifierKeepsThePlaceholderAndItsTag) {
    sheet->SetRelPos({0, 7, 0});
    Evaluate();
    BaseObject* placeholder = sheet->GetCache();
    // A link notices when its tag is destroyed, so it can tell whether the placeholder was kept or
    // rebuilt.
    const BaseLink tag(placeholder->GetTag(RelayTag));
    shifter->SetParameter(Step::Offset, 4.0);
    sheet->SetDirty(DIRTYFLAGS::DATA);
    TakeCalls();
    Evaluate();

    // Dirty data on the sheet makes the modifiers run again on the kept placeholder, with no
    // "generate" in the list.
    EXPECT_THAT(TakeCalls(), ElementsAre("execute", "Double", "Shift", "late"));
    // The new offset gives 1 * 2 + 4 = 6.
    EXPECT_EQ(GetReach(*sheet), 6);
    ASSERT_TRUE(tag.GetLink(&Doc()));
    EXPECT_EQ(placeholder->GetCacheParent(), sheet);
    // The modified copy hangs below the placeholder, which itself hangs below the sheet. The tag
    // stays with the placeholder and is not copied.
    EXPECT_EQ(placeholder->GetDeformCache()->GetCacheParent(), placeholder);
    EXPECT_EQ(placeholder->GetDeformCache()->GetTag(RelayTag), nullptr);
    EXPECT_EQ(placeholder->GetDeformCache()->GetMg().off, Vector(0, 7, 0));

    // Dirt on the cache, unlike dirt on the data, discards the placeholder, and its tag goes with
    // it.
    sheet->SetDirty(DIRTYFLAGS::CACHE);
    Evaluate();
    EXPECT_FALSE(tag.ForceGetLink());
}

TEST_F(HostEvaluation, FollowsTheStackAsItIsRearranged) {
    Evaluate();
    // The edits build on each other. Moving Double behind Shift gives (1 + 3) * 2 = 8; without
    // Double it is 1 + 3 = 4, and without Shift as well just 1. Double alone gives 2, and deleting
    // it leads back to 1.
    const std::pair<std::function<void()>, double> edits[] = {
        {[&] { sheet->AppendChild(doubler->Remove()); }, 8},
        {[&] { doubler->SetDeformMode(false); }, 4},
        {[&] { shifter->SetEditorMode(MODE_OFF); }, 1},
        {[&] { doubler->SetDeformMode(true); }, 2},
        {[&] { doubler->Delete(); }, 1},
    };
    for (const auto& [edit, reach] : edits) {
        edit();
        Evaluate();
        EXPECT_EQ(GetReach(*sheet), reach);
    }
    // On the generator itself this switch removes the whole cache; switching it on again generates
    // a new one.
    sheet->SetDeformMode(false);
    Evaluate();
    EXPECT_EQ(sheet->GetCache(), nullptr);
    sheet->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(GetReach(*sheet), 1);
}

TEST_F(HostEvaluation, AContourStandsInForMissingObjects) {
    sheet->SetParameter(Sheet::AsLine, true);
    Evaluate();
    EXPECT_EQ(sheet->GetCache()->GetType(), Oline);
    EXPECT_EQ(sheet->GetRealSpline()->GetPointCount(), 2);
    // The modifiers treat the line as they treat a mesh, so the reach is 5 as before.
    EXPECT_EQ(GetReach(*sheet), 5);
    TakeCalls();
    Evaluate();
    // The contour is cached too and is not asked for a second time.
    EXPECT_THAT(TakeCalls(), Not(Contains("contour")));
}

TEST_F(HostEvaluation, ASourceFurtherDownIsReadyInTheSamePass) {
    BaseObject& source = AddObject(Sheet::Id);
    sheet->SetParameter(Sheet::Source, BaseLink(&source));
    // A single pass is run directly, so a source that was only ready for the next pass would give
    // a wrong reach here.
    Doc().ExecutePasses();
    // The source adds 3 to the sheet's size of 1 before the modifiers run: (1 + 3) * 2 + 3 = 11.
    // As a line it adds 2, which gives 9.
    EXPECT_EQ(GetReach(*sheet), (1 + 3) * 2 + 3);

    source.SetParameter(Sheet::AsLine, true);
    source.InvalidateCache();
    Doc().ExecutePasses();
    EXPECT_EQ(GetReach(*sheet), (1 + 2) * 2 + 3);

    // The two objects now name each other as their source, and the evaluation still has to end.
    source.SetParameter(Sheet::Source, BaseLink(sheet));
    Evaluate();
    source.Delete();
    Evaluate();
    // With its source deleted the sheet falls back to its own shape.
    EXPECT_EQ(GetReach(*sheet), 5);
}

TEST_F(HostEvaluation, AGeneratorUnderItsOwnSourceSettlesAndSeesItsTagsChange) {
    PolygonObject& grid = AddGrid();
    BaseTag* weights = grid.MakeTag(Tvertexmap);
    // The sheet becomes a child of the grid it reads, so its own updates could look like changes
    // of the source and start it again in each pass.
    grid.AppendChild(sheet->Remove());
    sheet->SetParameter(Sheet::Source, BaseLink(&grid));
    Evaluate();
    TakeCalls();
    Evaluate();
    EXPECT_THAT(TakeCalls(), Not(Contains("generate")));
    // A change in a tag of the source has to reach the generator, even though the grid's points
    // are the same.
    weights->SetDirty(DIRTYFLAGS::DATA);
    Evaluate();
    EXPECT_THAT(TakeCalls(), Contains("generate"));
}

TEST_F(HostEvaluation, DirtThatAModifierRaisesIsSeenByTheNextPassAlone) {
    Evaluate();
    // The dirt raised during a pass outlasts that pass, so the next one can react to it; after
    // that it is gone.
    EXPECT_TRUE(sheet->IsDirty(DIRTYFLAGS::DATA));
    Evaluate();
    EXPECT_FALSE(sheet->IsDirty(DIRTYFLAGS::ALL));
}

TEST_F(HostEvaluation, AModifierOfAMeshLeavesTheMeshAlone) {
    PolygonObject& grid = AddGrid();
    grid.SetRelPos({0, 1, 0});
    AddStep(grid, "Move", 1, 5);
    Evaluate();
    EXPECT_EQ(grid.GetPointR()[0].x, -50);
    // A factor of 1 and an offset of 5 move x from -50 to -45 in the copy, while the grid's own
    // point stays at -50.
    EXPECT_EQ(grid.GetDeformCache()->As<PointObject>()->GetPointR()[0].x, -45);
    EXPECT_EQ(grid.GetDeformCache()->GetMg(), grid.GetMg());
}

TEST_F(HostEvaluation, AStoppedOrFailedPassIsMadeUpFor) {
    // The host creates the Saboteur itself, without arguments, and a local class cannot use the
    // test's automatic variables, so the switches are static.
    static BaseThread* threadToStop;
    static bool throws;
    struct Saboteur : ObjectData {
        bool ModifyObject(BaseObject*, BaseDocument*, BaseObject*, const Matrix&, const Matrix&, double, int,
                          BaseThread*) override {
            if (throws) throw std::runtime_error("failed");
            if (threadToStop) threadToStop->RequestBreak();
            return true;
        }
    };
    RegisterObjectPlugin(2000010, "Saboteur", OBJECT_MODIFIER, std::make_unique<Saboteur>, "");
    sheet->InsertChild(BaseObject::Alloc(2000010));
    BaseThread thread;
    threadToStop = &thread;
    throws = false;
    // A stopped pass returns false, whereas an exception from a modifier passes through to the
    // caller.
    EXPECT_FALSE(Doc().ExecutePasses(&thread));
    threadToStop = nullptr;
    throws = true;
    EXPECT_THROW(Doc().ExecutePasses(), std::runtime_error);
    throws = false;
    // What the two broken passes left undone is caught up here. The Saboteur changes no points, so
    // the full result is 5 again.
    EXPECT_TRUE(Doc().ExecutePasses());
    EXPECT_EQ(GetReach(*sheet), 5);
}

TEST_F(HostEvaluation, OnlyTheRenderedCloneGetsRenderResults) {
    Evaluate();
    shifter->SetRenderMode(MODE_OFF);
    String error;
    EXPECT_FALSE(Host::RenderDocument(Doc(), "out", &error));
    EXPECT_EQ(error, "The render settings name no renderer");

    double rendered = 0;
    Host::RegisterRenderer(77, "Probe", [&](BaseDocument& evaluated, const Filename&, String*) {
        rendered = GetReach(*evaluated.GetFirstObject());
        // The render succeeds only if the sheet knows that it is being rendered at this moment;
        // the flag has to be down again afterwards.
        return SheetData().isRendering;
    });
    Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, 77);
    EXPECT_TRUE(Host::RenderDocument(Doc(), "out"));
    // Shift is off for rendering, so 20 is twice the size of 10 that the sheet generates for a
    // render.
    EXPECT_EQ(rendered, 20);
    EXPECT_FALSE(SheetData().isRendering);
    TakeCalls();
    Evaluate();
    // The render must not make the document's own objects dirty, nor replace their result for the
    // editor.
    EXPECT_THAT(TakeCalls(), Not(Contains("generate")));
    EXPECT_EQ(GetReach(*sheet), 5);
}

TEST_F(HostEvaluation, APictureShowsTheModifiedResult) {
    const TemporaryFolder folder;
    BaseDraw view(&Doc());
    view.SetSize(64, 64);
    view.LookAt({2, 1, -12}, {2, 1, 0});
    const auto isCovered = [&](double x) {
        // Evaluates on each call, so a change made between two calls shows in the picture.
        Evaluate();
        BaseBitmap picture;
        // The picture goes through a file, and reading it is skipped if saving failed.
        EXPECT_TRUE(Host::TakePicture(view).Save(folder.File("View.png")) && picture.Init(folder.File("View.png")));
        const Vector pixel = view.WS({x, 0.4, 0});
        // The colour at the left edge of the same row serves as the background.
        return picture.GetColor(int(pixel.x), int(pixel.y)) != picture.GetColor(0, int(pixel.y));
    };
    // Doubled and moved, the sheet covers x = 3.5 and no longer 0.5; without Shift it is the other
    // way round.
    EXPECT_TRUE(isCovered(3.5));
    EXPECT_FALSE(isCovered(0.5));
    shifter->SetDeformMode(false);
    EXPECT_FALSE(isCovered(3.5));
    EXPECT_TRUE(isCovered(0.5));
}

TEST_F(HostEvaluation, SplinesOfEveryTypeRunThroughTheirSegments) {
    // The first point forms a segment of its own. The other three form an arch from x = 0 to x =
    // 2, so offset 0.25 is halfway along its first span, at x = 0.5.
    const Vector points[] = {{9, 9, 9}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // The B-spline value follows from the weights 1, 23, 23 and 1 over 48 on the heights -1, 0, 1
    // and 0, where -1 is the first neighbour mirrored at the end point: 22 / 48 = 11 / 24.
    const std::pair<SPLINETYPE, double> heightsAtAQuarter[] = {{SPLINETYPE::LINEAR, 0.5},
                                                               {SPLINETYPE::CUBIC, 0.6875},
                                                               {SPLINETYPE::AKIMA, 0.625},
                                                               {SPLINETYPE::BSPLINE, 11.0 / 24},
                                                               {SPLINETYPE::BEZIER, 0.5}};
    for (const auto& [type, height] : heightsAtAQuarter) {
        SCOPED_TRACE(int(type));
        const auto spline = SplineObject::Alloc(4, type);
        spline->ResizeObject(4, 2);
        std::ranges::copy(points, spline->GetPointW().begin());
        spline->GetSegmentW()[0] = {1};
        // The count is far more than the three points that remain, and the segment has to stop at
        // the last of them.
        spline->GetSegmentW()[1] = {1000};
        EXPECT_EQ(spline->GetSplinePoint(0.5, 0), points[0]);
        // An offset that is not a number counts as the start of the segment.
        EXPECT_THAT(spline->GetSplinePoint(std::nan(""), 1), IsNearVector(points[1]));
        EXPECT_THAT(spline->GetSplinePoint(0.25, 1), IsNearVector(Vector(0.5, height, 0)));
        // There are only segments 0 and 1, so index 2 yields the zero vector.
        EXPECT_EQ(spline->GetSplinePoint(0, 2), Vector());
        EXPECT_EQ(Host::SplineCurve::Split(*spline).at(1).GetSplinePoint(0.25), spline->GetSplinePoint(0.25, 1));
        EXPECT_THAT(spline->GetLineObject()->GetPointR().back(), IsNearVector(points[3]));

        spline->GetSegmentW()[1].closed = true;
        // Start and end are compared with each other and not with a given point, since a closed
        // curve need not pass through its points for each type.
        EXPECT_THAT(spline->GetSplinePoint(1, 1), IsNearVector(spline->GetSplinePoint(0, 1)));
    }
}

TEST_F(HostEvaluation, AnObjectThatFailedIsNamedAndNotRendered) {
    // Static, so that the local class can read it and the test can change it while the object
    // exists.
    static String reason;
    struct Failing : ObjectData {
        bool Message(GeListNode* node, int type, void* data) override {
            // The sender passes a string to fill in; leaving it empty means that nothing failed.
            if (type == MSG_GETEVALUATIONFAILURE) *static_cast<String*>(data) = reason;
            return ObjectData::Message(node, type, data);
        }
    };
    RegisterObjectPlugin(2000011, "Failing", OBJECT_MODIFIER, std::make_unique<Failing>, "");
    BaseObject* failing = sheet->InsertChild(BaseObject::Alloc(2000011));
    failing->SetName("Broken");
    int renders = 0;
    // Counts the calls and reports success, so a count of 0 proves that the renderer was never
    // reached.
    Host::RegisterRenderer(78, "Counter", [&](BaseDocument&, const Filename&, String*) { return ++renders > 0; });
    Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, 78);

    EXPECT_EQ(Host::FindEvaluationFailure(Doc()), "") << "An empty reason is no failure";
    reason = "out of memory";
    // The object's name is put in front of its reason, and RenderDocument puts the output name in
    // front of both.
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()), "Broken: out of memory");
    String error;
    EXPECT_FALSE(Host::RenderDocument(Doc(), "out", &error));
    EXPECT_EQ(error, "Cannot render out: Broken: out of memory");
    EXPECT_EQ(renders, 0);
    // The failure is asked for anew at each render, so clearing the reason is enough to let the
    // next one run.
    reason = {};
    EXPECT_TRUE(Host::RenderDocument(Doc(), "out", &error));
    EXPECT_EQ(renders, 1);
}

}  // namespace
}  // namespace Quorvel::Testing
