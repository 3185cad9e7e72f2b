/*
 * Moves copies of the guides through the stages of an edit: beginning takes snapshots, reverting
 * restores the editable guides, and committing rebuilds the output from a snapshot and the delta.
 */
#include "Support/Editing/TestGuidesEditor.h"

namespace Quorvel::Testing {

TestGuidesEditor::TestGuidesEditor(const TestHair& guides)
    : input_(guides), beforeAnyChanges_(guides), editable_(guides), beforeEditing_(guides), output_(guides) {}

void TestGuidesEditor::SetChannelSettings(bool rootChannel, int channelIndex, bool positionDisplay) {
    rootChannel_ = rootChannel;
    channelIndex_ = channelIndex;
    positionDisplay_ = positionDisplay;
}

void TestGuidesEditor::BeginTrackingChanges(const Plumara::ChangedHairComponents& components) {
    GuidesEditor::BeginTrackingChanges(components);
    beforeAnyChanges_ = input_;
    beforeEditing_ = output_;
    editable_ = output_;
    tracking_ = true;
    ownerEditing_ = true;
}

void TestGuidesEditor::RevertChanges() {
    tracking_ = false;
    editable_ = beforeEditing_;
    ownerEditing_ = false;
}

void TestGuidesEditor::CommitChanges(const Plumara::GuidesDelta& delta) {
    commits_.push_back(delta);
    // Starts from the snapshot, not from the editable guides, so an edit that the delta fails to
    // carry is missing from the output.
    output_ = beforeEditing_;
    delta.Apply(output_, mesh_);
    ownerEditing_ = false;
    GuidesEditor::CommitChanges(delta);
}

}  // namespace Quorvel::Testing
