/*
 * Turns a finished edit of the guides into a delta, the difference between the guides before and
 * after it, and keeps the per-vertex weights beside it. Tracking must begin before a commit, since
 * the tracked components decide whether a commit does anything and are handed to the delta. A
 * commit saves the edited state, reverts the guides to get the state before, and compares the two.
 * When edits are replayed in another space, both sides are carried there first. The weights are a
 * flat array in vertex order, and its reads and writes go through one range check.
 */
#include "Plumara/Private/Editing/GuidesEditor.h"

#include <functional>
#include <memory>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {

// The definition is built at the first call, and later calls return the same object.
const Core::OperatorDefinition& GuidesEditor::GetOperatorDefinition() {
    using Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::EditGuides,
        {{DeltaParameterName, ParameterType::FloatArray},
         {ApplyAmountParameterName, ParameterType::Float, ApplyAmountDefaultValue, Core::ParameterUnits::Fraction},
         {ApplyRampParameterName, ParameterType::FloatArray}});
    return definition;
}

// The weights are sized to the guides as they are now, so points of a strand added later have none
// until they are prepared again.
void GuidesEditor::BeginTrackingChanges(const ChangedHairComponents& components) {
    trackedComponents_ = components;
    PrepareVertexWeights();
}

// Clears the tracked components, so a delta that needs them must be built before this call.
void GuidesEditor::CommitChanges(const GuidesDelta&) {
    trackedComponents_ = ChangedHairComponents::None;
}

void GuidesEditor::CommitChanges() {
    if (trackedComponents_ == ChangedHairComponents::None) return;
    const HairBaseSA& edited = dynamic_cast<const HairBaseSA&>(GetGuides());
    const std::unique_ptr<IHair> copy(edited.Instantiate());
    // The copy must come before the revert, which takes the edit off these guides.
    copy->CopyFrom(edited, true, true, true, true, true);

    RevertChanges();
    if (!IsReplayedInAnotherSpace()) {
        const GuidesDelta delta(GetGuides(), *copy, trackedComponents_, IsMultiResolution());
        CommitChanges(delta);
        return;
    }
    // The shapes are recorded against the frames that the replay gives the roots, so both sides go there first.
    const std::unique_ptr<IHair> before(edited.Instantiate());
    before->CopyFrom(GetGuides(), true, true, true, true, true);
    CarryToReplaySpace(*before);
    CarryToReplaySpace(*copy);
    const GuidesDelta delta(*before, *copy, trackedComponents_, IsMultiResolution());
    CommitChanges(delta);
}

// Tracking is looked at only in the commit, after `edit` has run, so `edit` may begin it itself.
// With nothing tracked, no delta is made, yet the result is still true.
bool GuidesEditor::CommitEditOnMesh(const std::function<bool(HairBaseSA&)>& edit) {
    if (!IsReplayedInAnotherSpace()) {
        if (!edit(dynamic_cast<HairBaseSA&>(GetEditableGuides()))) return false;
        CommitChanges();
        return true;
    }
    // The mesh stands where the edits are replayed: the edit is made on the guides carried there, and recorded
    // there, so that what it leaves keeps its place to the bit.
    const auto& edited = dynamic_cast<const HairBaseSA&>(GetEditableGuides());
    const std::unique_ptr<IHair> replayed(edited.Instantiate());
    replayed->CopyFrom(edited, true, true, true, true, true);
    CarryToReplaySpace(*replayed);
    if (!edit(dynamic_cast<HairBaseSA&>(*replayed))) return false;
    CommitReplayedChanges(*replayed);
    return true;
}

void GuidesEditor::CommitReplayedChanges(const IHair& replayed) {
    if (trackedComponents_ == ChangedHairComponents::None) return;
    // `replayed` is a separate object, so the revert leaves it alone and `GetGuides()` then gives
    // the state before the edit.
    RevertChanges();
    const std::unique_ptr<IHair> before(dynamic_cast<const HairBaseSA&>(GetGuides()).Instantiate());
    before->CopyFrom(GetGuides(), true, true, true, true, true);
    CarryToReplaySpace(*before);
    const GuidesDelta delta(*before, replayed, trackedComponents_, IsMultiResolution());
    CommitChanges(delta);
}

bool GuidesEditor::PrepareVertexWeights() {
    // Vertices that are new to the array start at weight 0, and a negative count is taken as 0.
    vertexWeights_.resize(std::max(GetGuides().GetVertexCount(), 0), 0.0f);
    return true;
}

int GuidesEditor::GetWeightIndex(int strandIndex, int firstPoint, int count) const {
    // Const, but the guides belong to the concrete editor, which hands them out only as writable.
    IHair& guides = const_cast<GuidesEditor&>(*this).GetGuides();
    if (vertexWeights_.empty() || strandIndex < 0 || strandIndex >= guides.GetStrandCount()) return -1;
    const int firstVertex = guides.GetStrandFirstVertexIndex(strandIndex);
    const int pointCount = guides.GetStrandPointCount(strandIndex);
    // A range stays within its strand and within the weights.
    if (firstVertex < 0 || firstPoint < 0 || count < 0 || firstPoint > pointCount - count) return -1;
    const std::int64_t index = std::int64_t{firstVertex} + firstPoint;
    const auto size = static_cast<std::int64_t>(vertexWeights_.size());
    // The weights can be fewer than the guides' vertices when strands were added since they were
    // sized.
    if (index >= size || index + count > size) return -1;
    return static_cast<int>(index);
}

bool GuidesEditor::GetVertexWeights(int strandIndex, int firstPoint, int count, float* result) const {
    const int index = GetWeightIndex(strandIndex, firstPoint, count);
    if (index < 0) return false;
    std::copy_n(vertexWeights_.begin() + index, count, result);
    return true;
}

bool GuidesEditor::SetVertexWeights(int strandIndex, int firstPoint, int count, const float* values) {
    const int index = GetWeightIndex(strandIndex, firstPoint, count);
    if (index < 0) return false;
    std::copy_n(values, count, vertexWeights_.begin() + index);
    return true;
}

int GuidesEditor::GetGroupsChannelIndex(const IHair& hair) {
    return hair.GetStrandChannelCount(IHair::PerStrand) == 0
               ? -1
               : hair.GetChannelIndex(IHair::PerStrand, GroupsChannelName);
}

int GuidesEditor::EnableGuideGroups(IHair& hair) {
    if (GetGroupsChannelIndex(hair) >= 0) return -1;
    const int index = hair.GetStrandChannelCount(IHair::PerStrand);
    // The old count is the new channel's index, and the channel must exist before it can be named.
    hair.SetStrandChannelCount(IHair::PerStrand, index + 1);
    const StrandChannelName name(GroupsChannelName);
    hair.SetStrandChannelNames(IHair::PerStrand, index, 1, &name);
    return index;
}

}  // namespace Quorvel::Plumara
