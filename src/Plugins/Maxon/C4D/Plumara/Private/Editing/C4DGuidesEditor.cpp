/*
 * Runs guide edits on copies of the owner's hair. Beginning an edit refreshes the output copy,
 * takes the snapshots and turns tracking on; from then on the working copy stands in for the
 * output, until a commit, revert or abandon turns tracking off and puts the working copy back. The
 * tracking flag decides which copy is handed out and shown, so it has to change in step with the
 * copies.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DGuidesEditor.h"

#include <unordered_set>

#include "NativeTools/Log.h"
#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::StrandChannel;
using Quorvel::Plumara::StrandChannelType;

namespace {

/// A whole copy, with its bounds found again over its own mesh.
void CopyGuides(Hair& target, const Hair& source) {
    target.CopyFrom__deprecated(source, true, true, true, true);
    target.InvalidateGeometryCache();
    // Without a distribution mesh the bounds are validated with a null mesh.
    const auto mesh = target.HasDistributionMesh() ? target.GetDistributionMeshSA() : nullptr;
    target.ValidateBoundingBox(mesh.get());
}

}  // namespace

// Without an owner the channel is looked up from identifier 0 and position display is off, while
// the object-to-world transform keeps its last value.
void C4DGuidesEditor::SetOwner(IGuidesEditorOwner* owner) {
    owner_ = owner;
    const StrandChannel channel = StrandChannel::GetStrandChannelFromIdentifier(
        owner ? static_cast<std::uint32_t>(owner->GetEditorChannelId()) : 0);
    selectedChannelIndex_ = channel.index;
    isRootChannelSelected_ = channel.type == StrandChannelType::PerStrand;
    isPositionChannelDisplayMode_ = owner && owner->GetChannelDisplayMode() == 3;
    UpdateObjectToWorldTransform();
}

void C4DGuidesEditor::UpdateObjectToWorldTransform() {
    if (owner_) objectToWorld_ = GetCommonValue(owner_->GetObjectToWorldTransform());
}

// The comparison is exact: only a matrix equal to the default one counts as the same space.
bool C4DGuidesEditor::IsReplayedInAnotherSpace() const {
    return owner_ && owner_->GetMeshToObjectTransform() != Matrix();
}

// The guides must be a `Hair` of this plugin; with any other kind the reference cast throws.
void C4DGuidesEditor::CarryToReplaySpace(Quorvel::Plumara::IHair& guides) const {
    if (owner_) CarryHairToMesh(dynamic_cast<Hair&>(guides), owner_->GetMeshToObjectTransform());
}

Geometry::Xform3f C4DGuidesEditor::GetMeshToEditedSpace() const {
    // The guides stand in the hair object's space, and their mesh in its own: so they do while the hair object
    // follows it.
    const Matrix meshToObject = owner_ ? owner_->GetMeshToObjectTransform() : Matrix();
    return meshToObject == Matrix() ? Geometry::Xform3f::Identity() : GetCommonValue(meshToObject);
}

bool C4DGuidesEditor::IsOwnerMissing(const char* function) const {
    if (!owner_) PlPrintf("C4DGuidesEditor::%s() Missing owner", function);
    return !owner_;
}

bool C4DGuidesEditor::UpdateGuides() {
    if (!owner_) return false;
    // The holder keeps the owner's data alive only until this function returns, so the hair is
    // copied rather than pointed to. When there is no output, the earlier copy stays as it was.
    GeData holder;
    const HairData* output = owner_->GetEditorOutputStrandsData(holder);
    if (!output) {
        PlPrintf("C4DGuidesEditor:: Output hair is null");
        return false;
    }
    CopyGuides(output_, output->GetHair());
    return true;
}

bool C4DGuidesEditor::UpdateCachedGuides() {
    if (!owner_) return false;
    return owner_->SetCachedGuides(isTracking_ ? &editable_ : &output_);
}

int C4DGuidesEditor::GetGroupCount() {
    const IHair& guides = GetGuides();
    if (!guides.HasStrandGroups()) return 0;
    const auto groups = guides.ReadStrandGroups();
    // The set drops repeats: strands in groups 2, 2 and 5 count as two groups.
    return static_cast<int>(std::unordered_set<int>(groups.begin(), groups.end()).size());
}

void C4DGuidesEditor::BeginTrackingChanges(const Quorvel::Plumara::ChangedHairComponents& components) {
    if (IsOwnerMissing(__func__)) return;
    // The output and transform are read again first, because the snapshots below are copied from
    // `output_`.
    UpdateGuides();
    UpdateObjectToWorldTransform();
    GuidesEditor::BeginTrackingChanges(components);

    GeData holder;
    const HairData* input = owner_->GetEditorInputStrandsData(holder);
    if (!input) {
        PlPrintf("C4DGuidesEditor:: Input guides is null");
        return;
    }
    // The input is kept apart from the output, while `beforeEditing_` and `editable_` start out
    // equal, so that they differ only by what is done in this edit.
    CopyGuides(beforeAnyChanges_, input->GetHair());
    CopyGuides(beforeEditing_, output_);
    CopyGuides(editable_, output_);
    // Set only after the copies are complete, since `GetGuides()` gives the working copy from here
    // on. The return above for missing input leaves the flag as it was.
    isTracking_ = true;
    owner_->SetGuidesEditing(true);
}

// Resets the working copy and tells the owner that editing is over, but leaves its cached guides
// alone; `AbandonChanges` clears those as well.
void C4DGuidesEditor::RevertChanges() {
    if (IsOwnerMissing(__func__)) return;
    // A verbose log marks where an edit was given up.
    QV_LOG_VERBOSE("");
    isTracking_ = false;
    CopyGuides(editable_, beforeEditing_);
    owner_->SetGuidesEditing(false);
}

void C4DGuidesEditor::AbandonChanges() {
    if (IsOwnerMissing(__func__)) return;
    RevertChanges();
    // By now tracking is off and the working copy equals the guides from before the edit.
    EndTrackingChanges();
    owner_->ClearCachedGuides();
}

void C4DGuidesEditor::CommitChanges(const Quorvel::Plumara::GuidesDelta& delta) {
    if (IsOwnerMissing(__func__)) return;
    // A command may commit a delta of its own while the working copy is tracked: the edit ends here all the same, or
    // the next commit would record the stale copy again.
    if (isTracking_) {
        isTracking_ = false;
        CopyGuides(editable_, beforeEditing_);
    }
    // The cached guides go before the delta arrives, so that they no longer stand in for the
    // output that the delta is about to change.
    owner_->ClearCachedGuides();
    owner_->SetInputGuidesDelta(delta);
    owner_->SetGuidesEditing(false);
    GuidesEditor::CommitChanges(delta);
    // Tells the host that something has changed, so that it updates itself.
    EventAdd();
}

void C4DGuidesEditor::RedrawViews() {
    EventAdd(EVENT::FORCEREDRAW);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
