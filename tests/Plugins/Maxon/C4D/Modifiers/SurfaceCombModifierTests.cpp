// The surface comb modifier: sinks placed by the tool, edited, deleted, undone, saved and repaired.

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::SinkType;
using Testing::Edit;
using Testing::StrandPoints;
using Modifier = SurfaceCombModifier;

// Begins each test with a groom whose comb modifier has no sink, and keeps the strands it gives
// then. Tests compare points with `==`, so a result that is only close to the expected one fails.
class SurfaceCombModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::SurfaceCombModifier);
        input_ = GetOutputStrands();
    }

    // Looked up anew on each call, because `FindModifier` replaces `modifier_` after an undo or a
    // load and a kept reference would still name the old node.
    Modifier& GetModifier() const { return *static_cast<Modifier*>(PlModifier::FromObject(modifier_)); }

    /// Presses on the strip at x and drags along it by `drag`, as the sink tool does.
    int PlaceSink(double x, double drag, int qualifier = 0) {
        Modifier& modifier = GetModifier();
        // With a drag of 0 root and tip coincide, which is how a click reaches the modifier. With
        // x 0.8 and drag 0.1 the tip is at (0.9, 0, 0.5).
        const Vector root(x, 0, 0.5), tip(x + drag, 0, 0.5);
        const int sink = modifier.SurfaceToolAddComponent(&Doc(), root, tip, qualifier);
        EXPECT_TRUE(modifier.SurfaceToolUpdateComponent(&Doc(), sink, root, tip, drag > 0 ? 40 : 0));
        modifier.SurfaceToolFinishedComponent(&Doc(), sink);
        Testing::Evaluate();
        return sink;
    }

    std::vector<int> GetIntegers(int id) const {
        // The array pointer is used only while `holder` lives. A parameter without an array gives
        // an empty vector.
        GeData holder;
        std::vector<int> values;
        if (const IntegerArrayData* array = GetNodeIntegerArray(modifier_, id, holder)) array->GetVectorOfInt(values);
        return values;
    }

    // Points `groom_` and `modifier_` at the nodes the document holds now. It expects a hair
    // object at the top level with at least two children, the strand source first and the comb
    // second; if there are several, the last one wins.
    void FindModifier() {
        for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext())
            if (object->GetType() == PluginId::HairObject)
                groom_ = {object, {object->GetDown(), object->GetDown()->GetNext()}};
        modifier_ = groom_[1];
        // The shape is a function held in memory, which no scene file can carry, so it has to be
        // set again.
        Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Testing::Fill(hair, MakeStrands()); };
    }

    void SaveAndLoad() {
        SaveAndReload("comb.c4d");
        // Comes before the evaluation, so that the source has its shape function again when the
        // strands are made.
        FindModifier();
        Testing::Evaluate();
    }

    StrandPoints input_;
};

TEST_F(SurfaceCombModifierTest, TheToolPlacesPointAndDirectionalSinksThatCombTheStrands) {
    ExpectDescriptionToFitDefaults();
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 0);
    // -1 stands for no selection; sinks count from 0.
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), -1);
    EXPECT_TRUE(GetOutputStrands() == input_);

    // A click makes an outward sink, with Ctrl an inward one; a drag makes a directional one.
    PlaceSink(0.2, 0);
    PlaceSink(0.5, 0, 2);
    PlaceSink(0.8, 0.1);
    EXPECT_EQ(GetIntegers(Modifier::SinkTypes),
              (std::vector<int>{int(SinkType::Outward), int(SinkType::Inward), int(SinkType::Directional)}));
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 3);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), 2);
    EXPECT_EQ(modifier_->GetParameter(DescID(Modifier::SelectedSinkType)).GetInt32(), int(SinkType::Directional));
    EXPECT_FALSE(GetOutputStrands() == input_);

    // A sink that does not exist is not placed.
    EXPECT_FALSE(GetModifier().SurfaceToolUpdateComponent(&Doc(), 7, Vector(0.5, 0, 0.5), Vector(0.6, 0, 0.5), 40));
    // With three sinks, index 7 is refused by the return value alone: nothing is printed.
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(SurfaceCombModifierTest, SinksSurviveUndoAndAFreshDocument) {
    PlaceSink(0.3, 0.2);
    const StrandPoints combed = GetOutputStrands();
    Doc().StartUndo();
    // Recorded before the second sink is placed, so that the undo goes back to the state with one
    // sink.
    Doc().AddUndo(UNDOTYPE::CHANGE, modifier_);
    PlaceSink(0.7, -0.2);
    Doc().EndUndo();
    const StrandPoints twice = GetOutputStrands();
    // Without this difference the comparison after the undo would hold even if the undo did
    // nothing.
    EXPECT_FALSE(twice == combed);

    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    FindModifier();
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 1);
    EXPECT_TRUE(GetOutputStrands() == combed);

    SaveAndLoad();
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 1);
    EXPECT_TRUE(GetOutputStrands() == combed);
}

TEST_F(SurfaceCombModifierTest, DeletingTheSelectedSinkKeepsASelectionWhereThereIsOne) {
    for (const double x : {0.2, 0.5, 0.8}) PlaceSink(x, 0.1);
    const std::vector<int> faces = GetIntegers(Modifier::SinkFaces);

    // The last: the new last is selected.
    Testing::Press(modifier_, DescID(Modifier::DeleteSinkButton));
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 2);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), 1);

    // A middle one: the selection names the one that followed it.
    Edit(modifier_, Modifier::SelectedSinkType, int(SinkType::Inward));
    SetNodeInt32(modifier_, Modifier::SelectedSink, 0);
    ASSERT_TRUE(GetModifier().DeleteSelectedSink());
    // Sink 1 has moved down to index 0, so the number of the selection stays while the sink it
    // names changes. The type and face arrays must move together.
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), 0);
    EXPECT_EQ(GetIntegers(Modifier::SinkTypes), (std::vector<int>{int(SinkType::Inward)}));
    EXPECT_EQ(GetIntegers(Modifier::SinkFaces), (std::vector<int>{faces[1]}));

    ASSERT_TRUE(GetModifier().DeleteSelectedSink());
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 0);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), -1);
    // With nothing selected there is nothing to delete, and the call says so.
    EXPECT_FALSE(GetModifier().DeleteSelectedSink());
    Testing::Evaluate();
    EXPECT_TRUE(GetOutputStrands() == input_);
}

TEST_F(SurfaceCombModifierTest, MirrorsComeAndGoAndOwnSlopesOfSeveralSinksStayTheirs) {
    PlaceSink(0.2, 0.3);
    const StrandPoints single = GetOutputStrands();
    Edit(modifier_, Modifier::SelectedSinkMirror, 1);
    EXPECT_FALSE(GetOutputStrands() == single);
    // A mirror changes the strands but is not a sink of its own: the count stays 1.
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 1);
    Edit(modifier_, Modifier::SelectedSinkMirror, 0);
    EXPECT_TRUE(GetOutputStrands() == single);

    // Own slopes that are the global one change nothing, however many sinks have them.
    PlaceSink(0.6, -0.3);
    PlaceSink(0.9, 0.2);
    const StrandPoints three = GetOutputStrands();
    for (const int sink : {0, 1, 2}) {
        // The `SelectedSink...` parameters act on the selected sink, so each sink is selected
        // before its override is switched on.
        SetNodeInt32(modifier_, Modifier::SelectedSink, sink);
        Edit(modifier_, Modifier::SelectedSinkOverridesSlope, true);
    }
    EXPECT_TRUE(GetOutputStrands() == three);
}

TEST_F(SurfaceCombModifierTest, ASceneWithShortArraysLoadsWithTheSinksThatItHas) {
    for (const double x : {0.2, 0.5, 0.8}) PlaceSink(x, 0.1);
    const StrandPoints combed = GetOutputStrands();
    // Written straight into the container, so that the saved scene claims five sinks while its
    // arrays hold three. Loading must bring the count down to 3 and comb as before.
    modifier_->GetDataInstance()->SetInt32(Modifier::SinkCount, 5);
    SaveAndLoad();
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 3);
    EXPECT_TRUE(GetOutputStrands() == combed);
}

TEST_F(SurfaceCombModifierTest, HandlesStayWithinReachPickTheirSinkAndMoveIt) {
    PlaceSink(0.3, 0.2);
    PlaceSink(0.7, 0);
    Doc().SetActiveObject(modifier_);
    Testing::Evaluate();
    const StrandPoints combed = GetOutputStrands();

    // From far away a tip is drawn 50 pixels from its root.
    BaseDraw& view = Host::GetViewport();
    view.LookAt({0.5, 200, 0.5}, {0.5, 0, 0.5});
    Host::DrawDocument(view);
    Modifier& modifier = GetModifier();
    Vector root = view.WS(modifier_->GetMg() * Vector(0.3, 0, 0.5));
    // A point one unit further along x gives the direction in which the sink was dragged, from 0.3
    // to 0.5. Depth is dropped so that the 50 pixels are measured on the screen alone.
    Vector along = view.WS(modifier_->GetMg() * Vector(1.3, 0, 0.5)) - root;
    along.z = 0;
    const Vector tip = root + along.GetNormalized() * 50;
    // Handle 1 is the tip of sink 0; its root is handle 0, as the picks below show.
    EXPECT_EQ(modifier.DetectHandle(modifier_, &view, int(tip.x), int(tip.y), QUALIFIER::NONE), 1);

    // Ctrl places sinks over handles; otherwise a root is picked with its sink.
    view.LookAt({0.5, 3, 0.5}, {0.5, 0, 0.5});
    root = view.WS(modifier_->GetMg() * Vector(0.3, 0, 0.5));
    // Selects the other sink first, so that picking the root of sink 0 shows as a change of
    // selection.
    SetNodeInt32(modifier_, Modifier::SelectedSink, 1);
    EXPECT_EQ(modifier.DetectHandle(modifier_, &view, int(root.x), int(root.y), QUALIFIER::CTRL), NOTOK);
    EXPECT_EQ(modifier.DetectHandle(modifier_, &view, int(root.x), int(root.y), QUALIFIER::NONE), 0);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SelectedSink), 0);

    // `MoveHandle` takes a place on the screen, so the target on the strip is projected first. The
    // root goes from (0.3, 0, 0.5) to (0.5, 0, 0.2), and no sink is added.
    const Vector target = view.WS(modifier_->GetMg() * Vector(0.5, 0, 0.2));
    ASSERT_TRUE(modifier.MoveHandle(modifier_, nullptr, target, 0, QUALIFIER::NONE, &view));
    Testing::Evaluate();
    EXPECT_FALSE(GetOutputStrands() == combed);
    EXPECT_EQ(GetNodeInt32(modifier_, Modifier::SinkCount), 2);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
