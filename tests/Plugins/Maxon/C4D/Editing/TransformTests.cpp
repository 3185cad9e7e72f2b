/*
 * Drives an edit operator that sits on top of mesh-made guides: strands are selected, the
 * operator's axis is dragged with a host tool, and the strand points are compared with those from
 * before. Drag ties selection, mode, tool and axis path together in the order in which they build
 * on one another. Results are read from the operator's output plug, so a change to the scene needs
 * an evaluation before it shows there. The remaining tests cover where the axis is put and how the
 * editing mode ends.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "Platform/Host/Tools/Hand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using testing::IsEmpty;
using Modifier = EditGuidesModifier;
using Geometry::Vector3f;

constexpr int MoveTool = 200000088, RotateTool = 200000090;

class TransformTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = AddQuadStrip(2);
        // The order sets the indices used below: groom_[0] makes the guides and groom_[1] edits
        // them.
        groom_ = AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        // Thirty strands leave plenty unselected beside the four that Drag selects; those serve as
        // the check that nothing else moves.
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        Evaluate();
        // The edit operator has to be the active object, since its editing mode falls back to 0
        // once another object is selected.
        Doc().SetActiveObject(groom_[1]);
    }

    // The cast to a reference throws std::bad_cast if the operator is of another type. Inside the
    // fixture this name hides the free function Edit, which is why the tests write Testing::Edit.
    Modifier& Edit() const { return dynamic_cast<Modifier&>(*PlModifier::FromObject(groom_[1])); }
    // Asks the plug again with each call, so the hair returned is the one of the latest
    // evaluation.
    std::shared_ptr<Hair> Output() const { return GetPlugHair(groom_[1], PlugId::OutputStrands); }

    /// Selects the first strands, picks a mode and a host tool, and drags the axis along `step` `count` times.
    void Drag(int mode, int tool, const std::function<Matrix(const Matrix&, int)>& step, int count = 5) {
        // The groom needs at least four strands, or the loop below would write past the end.
        std::vector<bool> selection(Output()->GetStrandCount(), false);
        for (int i = 0; i < 4; ++i) selection[i] = true;
        Edit().SetStrandSelection(selection);
        Evaluate();
        Testing::Edit(groom_[1], Modifier::EditingMode, mode);
        // The tool is set after the mode because a mode can switch the tool itself, as mode 3 does
        // in the brush test.
        Doc().SetAction(tool);
        Evaluate();
        // Read after the evaluation, because it is the selection that places the axis.
        const Matrix start = groom_[1]->GetMg();
        std::vector<Matrix> path;
        // Steps are taken from the same start and do not add up: with 0.5 * i and a count of 5,
        // the drag ends 2.5 from the start, not 7.5.
        for (int i = 1; i <= count; ++i) path.push_back(step(start, i));
        // ASSERT_TRUE returns from the function it stands in, which must therefore be void.
        ASSERT_TRUE(Host::DragObject(*groom_[1], path));
        Evaluate();
    }

    PolygonObject* mesh_ = nullptr;
    Groom groom_;
};

TEST_F(TransformTest, SelectingPutsTheAxisOnTheSelectedRootsWhicheverToolIsActive) {
    // Moves the mesh off the origin so that object space and world space differ; an axis left in
    // object space would then miss the expected place.
    mesh_->SetRelPos(Vector(10, 0, 0));
    Testing::Edit(groom_[1], Modifier::EditingMode, 1);
    Doc().SetAction(MoveTool);
    Evaluate();
    // Gives the root in the hair's object space, hence the multiplication by the hair's matrix in
    // the expectations.
    const auto root = [&](int strand) {
        const Vector3f p = Output()->GetStrandPoints(strand, IHair::Object).front();
        return Vector(p.x(), p.y(), p.z());
    };
    Edit().SetStrandSelection({false, false, true});
    Evaluate();
    EXPECT_EQ(groom_[1]->GetMg().off, groom_.hair->GetMg() * root(2));

    // The first root met opens the box by 1 on every side.
    Edit().SetStrandSelection({true, false, false, true});
    Evaluate();
    const Vector first = root(0), second = root(3);
    Vector centre;
    // With roots at 0.2 and 0.5 on an axis, the box runs from -0.8 to 1.2 and its centre stays at
    // 0.2. With the second root at 2 it runs from -0.8 to 2, centre 0.6. A second root less than 1
    // away thus does not shift the centre.
    for (int axis = 0; axis < 3; ++axis)
        centre[axis] = (std::min(first[axis] - 1, second[axis]) + std::max(first[axis] + 1, second[axis])) / 2;
    EXPECT_EQ(groom_[1]->GetMg().off, groom_.hair->GetMg() * centre);
    EXPECT_EQ(Edit().GetTransformPivot(), groom_[1]->GetMg().off);
}

TEST_F(TransformTest, TheAxisSitsOnTheSelectionAndMovingItSlidesOnlyTheSelectedRootsOverTheSurface) {
    const StrandPoints before = GetAllStrands(*Output());
    // The last of the five steps lies 0.2 along x and 2.5 up, so the roots have to drop the height
    // and keep the sideways part.
    Drag(1, MoveTool, [](const Matrix& start, int i) { return MatrixMove(Vector(0.04 * i, 0.5 * i, 0)) * start; });
    EXPECT_FALSE(Edit().IsTransformActive());
    const StrandPoints after = GetAllStrands(*Output());
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3f root = after[i].front();
        EXPECT_NEAR(root.y(), 0, 1e-4);  // on the strip, though the axis went up
        if (i < 4) {
            // Counts a root as moved from 0.1 on, half of the axis's way along x.
            moved += std::abs(root.x() - before[i].front().x()) > 0.1f;
        } else {
            // Unselected strands must match exactly in all their points, not just at the root.
            EXPECT_TRUE(after[i] == before[i]);
        }
    }
    EXPECT_GE(moved, 3);
}

TEST_F(TransformTest, WithRootsKeptInPlaceAMoveBendsTheSelectedStrandsTowardsIt) {
    groom_[1]->SetParameter(Modifier::MoveRootsOnSurface, false);
    const StrandPoints before = GetAllStrands(*Output());
    // The axis ends 2.5 along x. Roots have to stay, while the tips must follow by more than 0.5.
    Drag(1, MoveTool, [](const Matrix& start, int i) { return MatrixMove(Vector(0.5 * i, 0, 0)) * start; });
    const StrandPoints after = GetAllStrands(*Output());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((after[i].front() - before[i].front()).length(), 0, 1e-4);
        EXPECT_GT(after[i].back().x() - before[i].back().x(), 0.5f);
    }
    // Strand 4 is the first one outside the selection.
    EXPECT_TRUE(after[4] == before[4]);
}

TEST_F(TransformTest, TheBrushModeEndsWithTheBrushToolAndEditingEndsWithTheSelection) {
    const auto mode = [&] { return groom_[1]->GetDataInstance()->GetInt32(Modifier::EditingMode); };
    Testing::Edit(groom_[1], Modifier::EditingMode, 3);
    ASSERT_EQ(Doc().GetAction(), PluginId::EditGuidesBrushTool);
    Doc().SetAction(MoveTool);
    Evaluate();
    EXPECT_EQ(mode(), 0);

    // Leaving a mode when the operator is no longer selected is a mode change as any other: the operator computes
    // again, without the mode's display.
    Testing::Edit(groom_[1], Modifier::EditingMode, 2);
    // Taken while mode 2 is still on, to be compared with the output computed without it.
    const std::uint32_t stamp = Output()->GetDirty();
    Doc().SetActiveObject(groom_[0]);
    Evaluate();
    EXPECT_EQ(mode(), 0);
    // The mode is back at 0 after the evaluation before; the new output is expected only after
    // this second one.
    Evaluate();
    EXPECT_NE(Output()->GetDirty(), stamp);
}

TEST_F(TransformTest, ElasticTwistsDifferFromPlainTurnsOfTheControlPoints) {
    // Read from right to left: the axis is brought to the origin, turned and put back, so it spins
    // in place. Five steps end at an angle of 0.5.
    const auto turn = [](const Matrix& start, int i) {
        return MatrixMove(start.off) * MatrixRotY(0.1 * i) * MatrixMove(-start.off) * start;
    };
    Drag(2, RotateTool, turn);
    const StrandPoints plain = GetAllStrands(*Output());
    ASSERT_TRUE(Doc().DoUndo());
    // After the undo, the operator is looked up again as the hair's last child instead of using
    // the pointer held from before.
    groom_.operators.back() = groom_.hair->GetDownLast();
    Evaluate();
    groom_[1]->SetParameter(Modifier::Elastic, true);
    Drag(2, RotateTool, turn);
    const StrandPoints elastic = GetAllStrands(*Output());
    // The generator's guides are the unedited state. Comparing both results with them shows that
    // each drag did something, so that the two do not differ merely because one failed to act.
    const StrandPoints input = GetAllStrands(*GetPlugHair(groom_[0], PlugId::OutputGuides));
    EXPECT_TRUE(plain != input);
    EXPECT_TRUE(elastic != input);
    EXPECT_TRUE(elastic != plain);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
