/*
 * Runs the guides editor against an owner that records its calls, with no modifier or scene object
 * behind it. The editor gets its owner through SetOwner, and an edit then goes from
 * BeginTrackingChanges through changes to the editable guides to a commit or a revert. The tests
 * check which hair the editor shows at each stage, the order in which the owner is told, and how
 * selections are passed on by strand id.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IGuidesSelectorOwner.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Quorvel::Plumara::ChangedHairComponents;
using Quorvel::Plumara::GuidesDelta;
using Quorvel::Plumara::StrandId;
using testing::ElementsAre;
using testing::IsEmpty;

/// An owner that keeps its guides in two values and writes down what it is told.
class RecordingOwner : public IGuidesSelectorOwner {
public:
    // Input and output start with equal strands in separate values, so only their addresses tell
    // them apart.
    explicit RecordingOwner(const TestHair& guides) {
        Fill(input_.GetHair(), guides);
        Fill(output_.GetHair(), guides);
    }

    Matrix GetObjectToWorldTransform() const override {
        // Each axis has its own offset, so a test can tell which one it read and that it is not
        // the identity.
        return Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
    }
    HairData* GetEditorInputStrandsData(GeData& holder) const override { return Hand(input_, holder, hasInput_); }
    HairData* GetEditorOutputStrandsData(GeData& holder) const override { return Hand(output_, holder, true); }
    bool SetCachedGuides(const IHair* guides) override {
        // A null argument is logged as a clear, so both ways of clearing the cache look the same
        // in calls.
        calls.push_back(guides ? "SetCachedGuides" : "ClearCachedGuides");
        return IGuidesSelectorOwner::SetCachedGuides(guides);
    }
    void ClearCachedGuides() override { calls.push_back("ClearCachedGuides"); }
    bool SetInputGuidesDelta(const GuidesDelta& delta) override {
        calls.push_back("SetInputGuidesDelta");
        return IGuidesSelectorOwner::SetInputGuidesDelta(delta);
    }
    void SetGuidesEditing(bool editing) override { calls.push_back(editing ? "Editing" : "NotEditing"); }
    bool IsMultiResolution() const override { return false; }
    // The first test sees this id 2 as selected channel index 1.
    int GetEditorChannelId() const override { return 2; }
    void SetSelectorSelection(const std::vector<bool>& selection) override { this->selection = selection; }
    void SetSelectorStrandIds(const std::vector<StrandId>& ids, bool committed) override {
        selectedIds = ids;
        isCommitted = committed;
    }

    std::vector<std::string> calls;
    std::vector<bool> selection;
    std::vector<StrandId> selectedIds;
    bool isCommitted = false;
    bool hasInput_ = true;

private:
    static HairData* Hand(const HairData& data, GeData& holder, bool present) {
        if (!present) return nullptr;
        // The returned pointer refers to the holder's data, so it is good only while the caller
        // keeps the holder unchanged. Absent guides give null and leave the holder alone.
        holder = GeData(HairData::TypeId, data);
        return holder.GetCustom<HairData>();
    }

    HairData input_, output_;
};

TestHair GuidesWithIds() {
    TestHair guides = TestHair::Uniform(3, 4);
    guides.SetUseStrandIds(true);
    // The ids differ from the indices 0 to 2, so mixing up the two makes a test fail.
    const StrandId ids[] = {5, 7, 9};
    guides.SetStrandIds(0, 3, ids);
    return guides;
}

class C4DGuidesEditorTest : public PluginTest {
protected:
    // Declared before the editor and so destroyed after it, which keeps the editor's owner pointer
    // valid to the end.
    RecordingOwner owner_{GuidesWithIds()};
    C4DGuidesEditor editor_;
};

TEST_F(C4DGuidesEditorTest, TheGuidesAreTheOutputExceptWhileAnEditIsTracked) {
    editor_.SetOwner(&owner_);
    EXPECT_TRUE(editor_.UpdateGuides());
    EXPECT_EQ(editor_.GetSelectedChannelIndex(), 1);
    EXPECT_TRUE(editor_.IsRootChannelSelected());
    EXPECT_EQ(editor_.GetObjectToWorldTransform().translation().y(), 2);

    // Addresses are compared, not strands: outside an edit the two are separate hairs, and during
    // one they are the same object.
    EXPECT_NE(&editor_.GetGuides(), &editor_.GetEditableGuides());
    editor_.BeginTrackingChanges(ChangedHairComponents{.shape = true});
    EXPECT_EQ(&editor_.GetGuides(), &editor_.GetEditableGuides());
    editor_.RevertChanges();
    EXPECT_NE(&editor_.GetGuides(), &editor_.GetEditableGuides());
    EXPECT_THAT(owner_.calls, ElementsAre("Editing", "NotEditing"));
}

TEST_F(C4DGuidesEditorTest, ACommitReachesTheOwnerInOrderAndEndsTheEdit) {
    editor_.SetOwner(&owner_);
    editor_.BeginTrackingChanges(ChangedHairComponents{.selection = true});
    // Drops the "Editing" entry of the start, leaving only what the commit itself calls.
    owner_.calls.clear();
    GuidesDelta delta;
    delta.InitToGuides(editor_.GetEditableGuides());
    delta.SetStrandSelection(std::vector<StrandId>{9});
    editor_.CommitChanges(delta);
    // The cached guides go before the delta is handed over, and editing ends last.
    EXPECT_THAT(owner_.calls, ElementsAre("ClearCachedGuides", "SetInputGuidesDelta", "NotEditing"));
    EXPECT_FALSE(editor_.IsTracking());
    EXPECT_EQ(editor_.GetTrackedComponents(), ChangedHairComponents::None);
    EXPECT_THAT(owner_.selectedIds, ElementsAre(9u));
    EXPECT_TRUE(owner_.isCommitted);
}

TEST_F(C4DGuidesEditorTest, WithoutInputGuidesOrOwnerNothingIsTracked) {
    // The owner now hands out null input guides, so the start of an edit prints a message and
    // tracks nothing.
    owner_.hasInput_ = false;
    editor_.SetOwner(&owner_);
    editor_.BeginTrackingChanges(ChangedHairComponents{.shape = true});
    EXPECT_FALSE(editor_.IsTracking());
    editor_.SetOwner(nullptr);
    EXPECT_FALSE(editor_.IsRootChannelSelected());
    // The x offset is still the 1 of the owner just removed, not the 0 of an identity matrix.
    EXPECT_EQ(editor_.GetObjectToWorldTransform().translation().x(), 1);
    editor_.RevertChanges();
    // Without an owner this returns false and prints nothing; the second message comes from the
    // revert.
    EXPECT_FALSE(editor_.UpdateCachedGuides());
    EXPECT_THAT(TakeConsole(), ElementsAre("C4DGuidesEditor:: Input guides is null",
                                           "C4DGuidesEditor::RevertChanges() Missing owner"));
}

TEST_F(C4DGuidesEditorTest, TheSelectorIsToldTheLiveSelectionByStrand) {
    editor_.SetOwner(&owner_);
    editor_.BeginTrackingChanges(ChangedHairComponents{.selection = true});
    const StrandId selected[] = {7, 9};
    editor_.GetEditableGuides().SetSelectedStrandIds(selected, 2);
    EXPECT_TRUE(editor_.UpdateCachedGuides());
    // Of the ids 5, 7 and 9 the last two are selected, which gives a mask by index beside the list
    // of ids.
    EXPECT_THAT(owner_.selection, ElementsAre(false, true, true));
    EXPECT_THAT(owner_.selectedIds, ElementsAre(7u, 9u));
    // A live selection is passed on as uncommitted; the commit test above sees true.
    EXPECT_FALSE(owner_.isCommitted);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
