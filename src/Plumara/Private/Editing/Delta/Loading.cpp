// What both loaders share, and the conversions that bring deltas of older versions up to date.

#include <algorithm>
#include <cmath>

#include "NativeTools/Log.h"
#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plumara {
namespace {

bool IsFinite(const MeshSurfacePosition& position) {
    return position.barycentricCoordinate.IsFinite();
}

bool AreFinite(Span<const Vector3f> points) {
    return std::ranges::all_of(points, [](const Vector3f& point) { return point.IsFinite(); });
}

/// Erases the elements that `isSound` refuses; true when there were any.
template <class Container, class Predicate>
bool EraseUnsound(Container& container, Predicate isSound) {
    return std::erase_if(container, [&](const auto& element) { return !isSound(element); }) > 0;
}

/// A created guide with a value that is not finite grows nothing, yet keeps its place among the created roots: the ids
/// of those after it are derived in order, and their edits name them by those. A corner that is not finite rounds to
/// 0 in the id, as 0 does, so the id stays too. True when there were any.
bool LeaveOutCreatedGuidesThatAreNotFinite(std::vector<Delta::CreatedRoot>& roots, std::vector<Vector3f>& vertices) {
    bool isAnyLeftOut = false;
    for (Delta::CreatedRoot& root : roots) {
        // A guide's points are those of its range that there are; a range beyond them is no concern of this.
        const size_t first = std::min<size_t>(root.firstVertexIndex, vertices.size());
        const size_t count = std::min<size_t>(root.pointCount, vertices.size() - first);
        if (IsFinite(root.surfacePosition) && AreFinite(Span<const Vector3f>(vertices).subspan(first, count))) continue;
        for (int corner = 0; corner < 3; ++corner) {
            float& coordinate = root.surfacePosition.barycentricCoordinate[corner];
            if (!std::isfinite(coordinate)) coordinate = 0;
        }
        root.pointCount = 0;
        isAnyLeftOut = true;
    }
    // Only guides that now grow nothing had them.
    for (Vector3f& vertex : vertices) {
        if (!vertex.IsFinite()) vertex = Vector3f();
    }
    return isAnyLeftOut;
}

}  // namespace

bool GuidesDelta::DropValuesThatAreNotFinite() {
    bool isAnyDropped = LeaveOutCreatedGuidesThatAreNotFinite(createdRoots_, createdVertices_);
    isAnyDropped |=
        EraseUnsound(deletions_, [](const Delta::Deletion& deletion) { return IsFinite(deletion.surfacePosition); });
    isAnyDropped |= EraseUnsound(guideShapeChanges_, [](const Delta::ShapeChange& change) {
        return IsFinite(change.surfacePosition) && AreFinite(change.data.offsets);
    });
    isAnyDropped |= EraseUnsound(rootModifications_, [](const RootModification& root) {
        return (!root.hasBarycentricCoordinate || root.barycentricCoordinate.IsFinite()) &&
               std::isfinite(root.rotationAngleDelta);
    });
    isAnyDropped |=
        EraseUnsound(strandRotationAngleDeltas_, [](const auto& angle) { return std::isfinite(angle.second); });
    for (auto& [id, change] : strandDataChanges_)
        isAnyDropped |=
            EraseUnsound(change.channelValues, [](const auto& value) { return std::isfinite(value.second); });
    for (VertexDataChange& change : vertexDataChanges_)
        isAnyDropped |=
            EraseUnsound(change.channelValueDeltas, [](const auto& values) { return AreFinite(values.second); });
    // Their places say which strand and channel each is for.
    if (!AreFinite(legacyRootDataValues_)) {
        legacyRootDataValues_.clear();
        isAnyDropped = true;
    }
    return isAnyDropped;
}

void GuidesDelta::RestoreDeletedChannels(IHair::StrandDataType type, const std::vector<bool>& flags) {
    // Saved values and names are numbered for these deletions already, so nothing but the flags may change.
    const ChannelTables channels = GetChannelTables(type);
    channels.inputCount = std::max(channels.inputCount, static_cast<int>(flags.size()));
    channels.deleted.resize(channels.inputCount);
    UnionWith(channels.deleted, flags);
}

bool GuidesDelta::FinishLoading() {
    // An edit with a value that is not finite would put it in the guides as it is: it is left out, and the delta is
    // damaged.
    const bool isAnyDropped = DropValuesThatAreNotFinite();
    if (isAnyDropped) QV_LOG_WARNING("The guide edits hold values that are not finite, which are left out");
    createdIdCounts_.clear();
    countedRootCount_ = 0;
    UpdateLUTs();
    OnShapeChangesModified();
    deletionDependencies_.Invalidate();
    return !isAnyDropped;
}

void GuidesDelta::ConvertNewGuideShapeChangeIds() {
    constexpr int FirstVersionWithRoundedIds = 7;
    constexpr int FirstVersionWithCurrentIds = 10;
    if (version_ >= FirstVersionWithCurrentIds) return;

    Delta::IdMapping newIds;
    CreatedRoot::IdCounts oldCounts, counts;
    for (const CreatedRoot& root : createdRoots_) {
        const StrandId oldId = version_ >= FirstVersionWithRoundedIds ? root.GetStrandId__deprecated2(oldCounts)
                                                                      : root.GetStrandId__deprecated();
        newIds.emplace(oldId, root.GetStrandId(counts));
    }
    for (auto& [position, change] : guideShapeChanges_) change.strandId = Delta::Remap(change.strandId, newIds);
    Delta::ApplyRemapping(strandGroupChanges_, newIds);
    Delta::ApplyRemapping(deletedStrands_, newIds);
}

void GuidesDelta::ConvertStrandIndicesToIdsForDeletedStrandsForLegacySupport(const IHair& guides) const {
    if (version_ > LastVersionWithIndices || legacyIndicesConverted_ || !guides.HasStrandIds()) return;
    const std::vector<StrandId> ids = guides.GetStrandIds();
    const auto convert = [&](StrandId& index) {
        if (index < ids.size()) index = ids[index];
    };

    for (const StrandId index : std::exchange(deletedStrands_, {})) {
        if (index < ids.size()) deletedStrands_.insert(ids[index]);
    }
    for (auto& [position, change] : guideShapeChanges_) convert(change.strandId);
    for (RootModification& root : rootModifications_) convert(root.strandId);
    IndexShapesAndRoots();
    legacyIndicesConverted_ = true;
}

void GuidesDelta::AdoptLoadedLegacyRootDataValues(const IHair& guides) const {
    if (legacyRootDataValues_.empty() || guides.GetStrandCount() == 0) return;
    const int channelCount = static_cast<int>(legacyRootDataValues_.size()) / guides.GetStrandCount();
    auto value = legacyRootDataValues_.begin();
    for (const StrandId id : Delta::GetStrandKeys(guides)) {
        for (int channel = 0; channel < channelCount; ++channel)
            strandDataChanges_[id].channelValues[channel] = *value++;
    }
}

}  // namespace Quorvel::Plumara
