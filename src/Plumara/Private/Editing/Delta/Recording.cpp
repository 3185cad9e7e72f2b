// The operations that write single edits into a delta.

#include <cmath>
#include <numbers>

#include "NativeTools/Log.h"
#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"

namespace Quorvel::Plumara {
namespace {

// UpdateRootSelectionChannel uses this number among the per-strand channels,
// UpdateVertexSelectionChannel among the per-vertex ones.
constexpr int SelectionChannel = 0;

IHair::StrandDataType GetChannelType(bool isRootChannel) {
    return isRootChannel ? IHair::PerStrand : IHair::PerVertex;
}

// Falls along half a cosine wave from 1 at no distance to 0 at the radius: with a radius of 0.5, a
// distance of 0.25 gives 0.5 * cos(pi / 2) + 0.5 = 0.5. Distance 0 is answered first, so a radius
// of 0 still gives 1 there and is never divided by.
float GetCosineFalloff(float distance, float radius) {
    if (distance == 0) return 1;
    return distance < radius ? 0.5f * std::cos(distance / radius * std::numbers::pi_v<float>) + 0.5f : 0;
}

}  // namespace

// A strand has one shape change here: moving it again replaces the earlier offsets instead of
// adding to them, so the caller passes the whole offset of each point. The replacement keeps its
// place in the list, which leaves the stored indices right.
void GuidesDelta::Move(StrandId strandId, Span<const Vector3f> offsets, std::optional<MeshSurfacePosition> position) {
    Delta::ShapeChange change{position.value_or(Delta::NoSurfacePosition),
                              {strandId, {offsets.begin(), offsets.end()}}};
    // Without a given position, the face of an earlier root edit of this strand is noted.
    // ApplyShapeChangesById reads a face other than NoRootFace as a sign that the offsets already
    // hold the turn of that edit.
    if (!position) RecordGuideShapeChangeSurfacePosition(change);

    if (const auto earlier = guideShapeChangeIndices_.find(strandId); earlier != guideShapeChangeIndices_.end()) {
        guideShapeChanges_[earlier->second] = std::move(change);
    } else {
        AppendShapeChange(std::move(change));
    }
    OnShapeChangesModified();
}

void GuidesDelta::AppendShapeChange(Delta::ShapeChange change) {
    // The index is taken before the push, so it is that of the new element: with two changes
    // stored, the third gets 2. The two lines must keep this order.
    guideShapeChangeIndices_[change.data.strandId] = static_cast<int>(guideShapeChanges_.size());
    guideShapeChanges_.push_back(std::move(change));
}

void GuidesDelta::RecordGuideShapeChangeSurfacePosition(Delta::ShapeChange& change) const {
    if (const RootModification* root = FindRootModification(change.data.strandId)) {
        change.surfacePosition = {root->faceIndex, root->barycentricCoordinate};
    }
}

void GuidesDelta::SetPerStrandRotationAngleDelta(StrandId strandId, float angle) {
    strandRotationAngleDeltas_[strandId] = angle;
}

// Returns where the new points begin in the shared list, which is the form that CreateRoot takes:
// with 10 vertices stored, adding 4 returns 10 and leaves 14.
std::uint32_t GuidesDelta::CreateVertices(Span<const Vector3f> points) {
    const auto first = static_cast<std::uint32_t>(createdVertices_.size());
    createdVertices_.insert(createdVertices_.end(), points.begin(), points.end());
    return first;
}

StrandId GuidesDelta::CreateRoot(int faceIndex, const Vector3f& barycentric, std::uint32_t firstVertexIndex,
                                 std::uint32_t pointCount) {
    createdRoots_.push_back({{faceIndex, barycentric}, firstVertexIndex, pointCount});
    // Roots that were loaded or composed in have yet to be counted.
    StrandId id = 0;
    // The new root is last in the list, so the id left over from the last turn is its own. With 5
    // roots of which 3 are counted, the push makes 6, and the loop goes through indices 3, 4 and 5
    // and returns the id of the last. Each root goes into the counts once, as countedRootCount_
    // moves along with them.
    while (countedRootCount_ < createdRoots_.size()) {
        id = createdRoots_[countedRootCount_++].GetStrandId(createdIdCounts_);
    }
    return id;
}

// The pointer leads into the vector and is null for a strand without a root edit. It must not be
// kept across ModifyRoot, which may grow the vector and move its elements.
const GuidesDelta::RootModification* GuidesDelta::FindRootModification(StrandId strandId) const {
    const auto found = rootModificationIndices_.find(strandId);
    return found == rootModificationIndices_.end() ? nullptr : &rootModifications_[found->second];
}

void GuidesDelta::ModifyRoot(StrandId strandId, std::optional<int> faceIndex, std::optional<Vector3f> barycentric,
                             float rotationAngleDelta) {
    // The current size is the index that a new record will get. For a strand that is already
    // known, try_emplace ignores it and returns the existing entry.
    const auto [entry, isNew] = rootModificationIndices_.try_emplace(strandId, rootModifications_.size());
    if (isNew) rootModifications_.emplace_back();
    RootModification& root = rootModifications_[entry->second];
    // The turn adds up over calls, so 0.2 followed by 0.1 gives 0.3. The old angle can be read on
    // the right because the new record is built in full before it is assigned.
    root = {.strandId = strandId,
            .hasBarycentricCoordinate = barycentric.has_value(),
            .barycentricCoordinate = barycentric.value_or(Vector3f()),
            .hasFaceIndex = faceIndex.has_value(),
            .faceIndex = faceIndex.value_or(NoRootFace),
            .rotationAngleDelta = root.rotationAngleDelta + rotationAngleDelta};
    // Deletions go by where the roots are after these edits.
    deletionDependencies_.InvalidateStrands();
}

void GuidesDelta::DeleteStrand(StrandId strandId) {
    deletedStrands_.insert(strandId);
    // A deleted strand must not stay selected, hidden or frozen in the record.
    for (StrandIdSet* set : {&selectedStrands_, &hiddenStrands_, &frozenStrands_}) set->erase(strandId);
}

// Without multi-resolution, strands are deleted by id. With it, each strand of the hair is
// recorded by the place of its root and a flag, the ones that stay included: for keys 4, 7 and 9
// and a deletion of 7, the flags are false, true, false.
void GuidesDelta::DeleteStrands(const IHair& guides, Span<const StrandId> strandIds) {
    if (!isMultiResolution_) {
        inputGuideCount_ = guides.GetStrandCount();
        for (const StrandId id : strandIds) DeleteStrand(id);
        return;
    }
    // The list describes one whole hair, strand by strand, so a second one may not be appended to
    // it.
    QV_REQUIRE(deletions_.empty());
    const StrandIdSet doomed(strandIds.begin(), strandIds.end());
    const std::vector<StrandId> keys = Delta::GetStrandKeys(guides);
    for (int strand = 0; strand < std::ssize(keys); ++strand) {
        deletions_.push_back({Delta::GetRoot(guides, strand), doomed.contains(keys[strand])});
    }
    deletionDependencies_.Invalidate();
}

void GuidesDelta::DeleteStrands(const IHair& guides, const std::vector<bool>& selection) {
    inputGuideCount_ = guides.GetStrandCount();
    StrandIdSet doomed;
    GetSelectionAsSet(selection, guides, doomed, false, false);
    for (const StrandId id : doomed) DeleteStrand(id);
}

void GuidesDelta::CreateStrandChannel(std::wstring_view name, IHair::StrandDataType type) {
    const bool fits = name.size() <= StrandChannelName::MaxLength;
    if (!QV_VERIFY_AS(fits, "wcslen( name ) < StrandChannelName::MaximumNameLength")) return;
    GetChannelTables(type).created.push_back(CreatedChannel::FromName(StrandChannelName(name)));
}

// The flags number the input channels first, with those already deleted still counted, and the
// created ones after them. The recorded names and values go by output number instead, which leaves
// out the deleted ones, so each deletion is translated before it is passed to DropOutputChannel.
void GuidesDelta::DeleteStrandChannels(const std::vector<bool>& channels, bool rootChannels) {
    if (channels.empty()) return;
    const IHair::StrandDataType type = GetChannelType(rootChannels);
    const auto [inputCount, deleted, created, newNames] = GetChannelTables(type);
    // New flags are false. The resize gives each input channel a flag, which the indexing below
    // relies on.
    deleted.resize(inputCount);

    // From the top, so that what is still to be deleted keeps its number.
    for (int channel = static_cast<int>(channels.size()) - 1; channel >= 0; --channel) {
        if (!channels[channel]) continue;
        if (channel < inputCount) {
            // A channel that was deleted before has no output number any more; dropping one for it
            // would hit the data of another channel.
            if (deleted[channel]) continue;
            deleted[channel] = true;
        } else if (const int index = channel - inputCount; index < std::ssize(created)) {
            created.erase(created.begin() + index);
        } else {
            QV_LOG_WARNING("Deleted channel index {} is too big, only have {} channels", index, created.size());
        }
        // With 3 input channels of which the first is deleted, channel 2 has one deleted below it
        // and is output 1. Created channel 4 lies above all inputs, so the count stops at
        // inputCount, finds the same one and gives output 3.
        const auto deletedBelow = std::count(deleted.begin(), deleted.begin() + std::min(channel, inputCount), true);
        DropOutputChannel(type, channel - static_cast<int>(deletedBelow));
    }
}

void GuidesDelta::DropOutputChannel(IHair::StrandDataType type, int outputIndex) {
    std::vector<NewChannelName>& newNames = GetChannelTables(type).newNames;
    // The list of names may be shorter than the number of output channels, as SetChannelName fills
    // it up only when a name is set. Erasing moves the later names down by one, in step with the
    // channels.
    if (outputIndex < std::ssize(newNames)) newNames.erase(newNames.begin() + outputIndex);
    if (type == IHair::PerStrand) {
        for (auto& [id, change] : strandDataChanges_) change.DeleteDataForChannel(outputIndex);
    } else {
        for (VertexDataChange& change : vertexDataChanges_) change.DeleteDataForChannel(outputIndex);
    }
}

void GuidesDelta::DeleteVDataSet(const IHair& guides, const std::vector<bool>& channels) {
    SetInputPerVertexChannelCount(guides.GetStrandChannelCount(IHair::PerVertex));
    UnionWith(deletedVertexChannels_, channels);
}

void GuidesDelta::SetChannelName(unsigned channelIndex, const wchar_t* name, bool rootChannel) {
    const ChannelTables channels = GetChannelTables(GetChannelType(rootChannel));
    if (std::ssize(channels.newNames) < channels.GetOutputCount()) channels.newNames.resize(channels.GetOutputCount());
    // The check comes after the list has been filled up, so it refuses just the numbers past the
    // output channels, not channels that had no entry yet.
    if (!QV_VERIFY(channelIndex < channels.newNames.size())) return;
    channels.newNames[channelIndex] = {StrandChannelName(name ? name : L""), true};
}

// Stores the value itself, so a later call for the same strand and channel replaces it.
void GuidesDelta::ChangePerStandData(StrandId strandId, int channel, float value) {
    strandDataChanges_[strandId].channelValues[channel] = value;
}

// The reference is good until the next strand is added, since that may move the records.
GuidesDelta::VertexDataChange& GuidesDelta::FindOrAddVertexDataChange(StrandId strandId) {
    const auto [entry, isNew] = vertexDataChangeIndices_.try_emplace(strandId, vertexDataChanges_.size());
    if (isNew) vertexDataChanges_.push_back({strandId, {}});
    return vertexDataChanges_[entry->second];
}

void GuidesDelta::ChangePerVertexData(StrandId strandId, int channel, Span<const float> deltas) {
    FindOrAddVertexDataChange(strandId).Change(channel, deltas);
}

// Takes over the state of the guides without raising the changed flags, which the setters below do
// raise for their own sets.
void GuidesDelta::CopySelectionData(const IHair& guides) {
    guides.GetSelectedStrandIdSet(selectedStrands_);
    guides.GetHiddenStrandIdSet(hiddenStrands_);
    guides.GetFrozenStrandIdSet(frozenStrands_);
}

// Replaces the whole selection, whereas HideStrands and FreezeStrands add to what is there.
void GuidesDelta::SetStrandSelection(Span<const StrandId> strandIds) {
    selectedStrands_ = StrandIdSet(strandIds.begin(), strandIds.end());
    selectionChanged_ = true;
}

void GuidesDelta::HideStrands(Span<const StrandId> strandIds) {
    hiddenStrands_.insert(strandIds.begin(), strandIds.end());
    hiddenChanged_ = true;
}

void GuidesDelta::UnhideAllStrands() {
    hiddenStrands_.clear();
    // The flag tells a set that was emptied by an edit from one that was empty all along.
    hiddenChanged_ = true;
}

void GuidesDelta::FreezeStrands(Span<const StrandId> strandIds) {
    frozenStrands_.insert(strandIds.begin(), strandIds.end());
    frozenChanged_ = true;
}

void GuidesDelta::UnfreezeAllStrands() {
    frozenStrands_.clear();
    frozenChanged_ = true;
}

void GuidesDelta::UpdateRootSelectionChannel(Span<const StrandId> strandIds) {
    if (GetChannelTables(IHair::PerStrand).GetOutputCount() == 0) return;
    // Earlier marks go first, as the new list is the whole selection: after 3 and 5, a call with 5
    // and 8 leaves marks on 5 and 8. Values of other channels stay.
    for (auto& [id, change] : strandDataChanges_) change.channelValues.erase(SelectionChannel);
    for (const StrandId id : strandIds) ChangePerStandData(id, SelectionChannel, 1);
}

void GuidesDelta::UpdateVertexSelectionChannel(float center, float radius, Span<const StrandTopology> topologies) {
    std::vector<float> weights;
    for (int strand = 0; strand < topologies.size(); ++strand) {
        const int count = std::max(topologies[strand].vertexCount, 0);
        // The buffer is shared by the strands, so it is zeroed for each; the loop starts at 1 and
        // leaves the root at 0.
        weights.assign(count, 0);
        for (int point = 1; point < count; ++point) {
            const float position = static_cast<float>(point) / static_cast<float>(count);
            weights[point] = GetCosineFalloff(std::abs(position - center), radius);
        }
        ChangePerVertexData(strand, SelectionChannel, weights);
    }
}

}  // namespace Quorvel::Plumara
