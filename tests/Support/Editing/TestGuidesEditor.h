#pragma once

#include <vector>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Testing {

/// An editor that plays its own owner, with the four guide sets of the host's: the input guides, the editable guides,
/// the guides before editing and the output guides.
///
/// Beginning to track copies the input to the guides before any changes and the output to the two others. A commit
/// keeps a copy of the delta and, like an owner that evaluates again, makes the output the guides before editing with
/// the delta applied.
class TestGuidesEditor : public Plumara::GuidesEditor {
public:
    /// The guides are both the input and the output.
    explicit TestGuidesEditor(const TestHair& guides = TestHair::Guides());

    /// The owner's guides as it last produced them; its input stays as it was.
    void SetOutputGuides(const TestHair& guides) { output_ = guides; }
    void SetObjectToWorldTransform(const Geometry::Xform3f& transform) { objectToWorld_ = transform; }
    /// The mesh with which commits are replayed, not owned; may be null.
    void SetDistributionMesh(const Geometry::IPolygonMeshSA* mesh) { mesh_ = mesh; }
    void SetChannelSettings(bool rootChannel, int channelIndex, bool positionDisplay);

    const Plumara::IHair& GetGuidesBeforeAnyChanges() const override { return beforeAnyChanges_; }
    Plumara::IHair& GetGuides() override { return tracking_ ? editable_ : output_; }
    Plumara::IHair& GetEditableGuides() override { return editable_; }
    const Plumara::IHair& GetGuidesBeforeEditing() const override { return beforeEditing_; }
    Geometry::Xform3f GetObjectToWorldTransform() const override { return objectToWorld_; }

    void BeginTrackingChanges(const Plumara::ChangedHairComponents& components) override;
    void RevertChanges() override;
    using GuidesEditor::CommitChanges;
    void CommitChanges(const Plumara::GuidesDelta& delta) override;
    /// There are no views.
    void RedrawViews() override {}

    bool IsRootChannelSelected() const override { return rootChannel_; }
    int GetSelectedChannelIndex() const override { return channelIndex_; }
    bool IsPositionChannelDisplayMode() const override { return positionDisplay_; }

    const TestHair& GetOutputGuides() const { return output_; }
    const TestHair& GetInputGuides() const { return input_; }

    /// Whether the owner was told that an edit is under way, and not yet that it ended.
    bool IsOwnerEditing() const { return ownerEditing_; }
    bool IsTracking() const { return tracking_; }
    /// Every delta committed, oldest first.
    const std::vector<Plumara::GuidesDelta>& GetCommits() const { return commits_; }

private:
    TestHair input_, beforeAnyChanges_, editable_, beforeEditing_, output_;
    Geometry::Xform3f objectToWorld_ = Geometry::Xform3f::Identity();
    const Geometry::IPolygonMeshSA* mesh_ = nullptr;
    bool tracking_ = false;
    bool ownerEditing_ = false;
    bool rootChannel_ = true;
    int channelIndex_ = 0;
    bool positionDisplay_ = false;
    std::vector<Plumara::GuidesDelta> commits_;
};

}  // namespace Quorvel::Testing
