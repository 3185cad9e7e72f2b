#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/IGuidesEditorOwner.h"
#include "Plumara/Private/Editing/GuidesEditor.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The guides editor of an operator in the host. It keeps its own copies of the owner's guides: the input before any
/// edit, the output when the edit began, the working copy that brushes change, and the output as it is now. Every
/// finished edit reaches the owner as a delta; the owner never sees the edited guides except as cached guides.
///
/// Every way out of an edit (commit, revert, abandon) ends tracking, so that a later edit never commits a stale working
/// copy.
class C4DGuidesEditor : public Quorvel::Plumara::GuidesEditor {
public:
    C4DGuidesEditor() = default;

    /// Binds the owner, not owned, and reads its channel settings and transform. Null unbinds.
    void SetOwner(IGuidesEditorOwner* owner);
    IGuidesEditorOwner* GetOwner() const { return owner_; }
    void UpdateObjectToWorldTransform();
    /// Copies the owner's output into the output guides. False without an owner or an output.
    bool UpdateGuides();
    /// Has the owner show the guides being edited, or its output when nothing is.
    bool UpdateCachedGuides();
    /// The number of distinct strand groups among `GetGuides()`.
    int GetGroupCount();
    bool IsTracking() const { return isTracking_; }

    const IHair& GetGuidesBeforeAnyChanges() const override { return beforeAnyChanges_; }
    IHair& GetGuides() override { return isTracking_ ? editable_ : output_; }
    IHair& GetEditableGuides() override { return editable_; }
    const IHair& GetGuidesBeforeEditing() const override { return beforeEditing_; }
    Geometry::Xform3f GetObjectToWorldTransform() const override { return objectToWorld_; }
    /// Copies the owner's guides and starts the working copy. Tracking stays off without an owner or input guides.
    void BeginTrackingChanges(const Quorvel::Plumara::ChangedHairComponents& components) override;
    void RevertChanges() override;
    /// Ends an edit that commits nothing: the working copy goes back, nothing stays tracked, and the owner shows its
    /// output again.
    void AbandonChanges();
    /// Hands the delta to the owner and ends the edit.
    void CommitChanges(const Quorvel::Plumara::GuidesDelta& delta) override;
    using GuidesEditor::CommitChanges;
    void RedrawViews() override;
    bool IsRootChannelSelected() const override { return isRootChannelSelected_; }
    int GetSelectedChannelIndex() const override { return selectedChannelIndex_; }
    bool IsPositionChannelDisplayMode() const override { return isPositionChannelDisplayMode_; }
    Geometry::Xform3f GetMeshToEditedSpace() const override;

protected:
    bool IsReplayedInAnotherSpace() const override;
    void CarryToReplaySpace(Quorvel::Plumara::IHair& guides) const override;

private:
    /// Prints that the owner is missing from a function, and gives true then.
    bool IsOwnerMissing(const char* function) const;

    IGuidesEditorOwner* owner_ = nullptr;
    Hair beforeAnyChanges_, editable_, beforeEditing_, output_;
    bool isTracking_ = false;
    int selectedChannelIndex_ = 0;
    bool isRootChannelSelected_ = false;
    bool isPositionChannelDisplayMode_ = false;
    Geometry::Xform3f objectToWorld_ = Geometry::Xform3f::Identity();
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
