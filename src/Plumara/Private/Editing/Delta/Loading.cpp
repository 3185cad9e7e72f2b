// What both loaders share, and the conversions that bring deltas of older versions up to date.

#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"

namespace Quorvel::Plumara {

void GuidesDelta::RestoreDeletedChannels(IHair::StrandDataType type, const std::vector<bool>& flags) {
    // Saved values and names are numbered for these deletions already, so nothing but the flags may change.
    const ChannelTables channels = GetChannelTables(type);
    channels.inputCount = std::max(channels.inputCount, static_cast<int>(flags.size()));
    channels.deleted.resize(channels.inputCount);
    UnionWith(channels.deleted, flags);
}

void GuidesDelta::FinishLoading() {
    createdIdCounts_.clear();
    countedRootCount_ = 0;
    UpdateLUTs();
    OnShapeChangesModified();
    deletionDependencies_.Invalidate();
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
