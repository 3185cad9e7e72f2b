// Folds one delta into another, and switches a delta between its two forms.

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Editing/Delta/BitVectors.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

/// Features together with the search over them.
template <class T>
struct FeatureList {
    // Both members refer to the caller's objects, so a list is meant to live no longer than the
    // call that it is passed to.
    const std::vector<TriangleSurfaceFeature<T>>& features;
    FeatureDependencies& search;
};

/// Adds to each new change what the earlier ones do at its place, turned into its own surface frame.
void AddEarlierShapes(Span<ShapeChange> changes, FeatureList<GuideShapeChangeData> earlier, const IPolygonMeshSA& mesh,
                      bool useEdgeDirection) {
    // Without a usable search over the earlier changes, the new ones stay as they are.
    if (!earlier.search.ValidateSpatialInterpolator(earlier.features, mesh)) return;
    // Done once before the parallel part, whose threads then ask the mesh for frames.
    mesh.ValidateTriangleVertexNormals();
    const auto getFrame = [&](const ShapeChange& change) {
        return mesh.GetSurfaceTransformation(change.surfacePosition, nullptr, useEdgeDirection);
    };
    ParallelFor(0, changes.size(), [&](int first, int last) {
        // One for each range, so that threads do not share it. Each range also writes to its own
        // changes only, while the earlier list is just read.
        GuideShapeChangeData scratch;
        for (ShapeChange& change : changes.subspan(first, last - first)) {
            GuideDependency around;
            if (!IsOnMesh(change.surfacePosition, mesh)) continue;
            if (!earlier.search.GetClosest(GetPointOnMesh(change.surfacePosition, mesh), around)) continue;
            const Xform3f objectToSurface = Inverse(getFrame(change));
            for (int slot = 0; slot < GuideDependency::SlotCount; ++slot) {
                if (around.guideIndices[slot] == GuideDependency::NoGuide) continue;
                const ShapeChange& source = earlier.features[around.guideIndices[slot]];
                // Leads from the source's surface frame to object space and on into the frame of
                // the new change.
                const Xform3f turn = objectToSurface * getFrame(source);
                // The fourth column, the translation, is left out: offsets are differences, and
                // must turn with the surface but not move with it.
                const auto rotation = Geometry::Matrix3f::FromColumns(turn.column(0), turn.column(1), turn.column(2));
                // Combine rotates and scales its source in place, so it gets a copy; otherwise the
                // earlier list would change for the other neighbours.
                scratch.Copy(source.data);
                GuidesDelta::Combine(change.data, scratch, rotation, around.guideWeights[slot]);
            }
        }
    });
}

/// The later features that are not empty join the earlier list, and take the place of those that they surround.
template <class T, class AddEarlier>
void ComposeSurfaceFeatures(std::vector<TriangleSurfaceFeature<T>>& features, FeatureDependencies& search,
                            FeatureList<T> later, const IPolygonMeshSA* mesh, AddEarlier addEarlier) {
    using Feature = TriangleSurfaceFeature<T>;
    // With nothing to combine, the later list is taken over whole, including its empty features,
    // and no mesh is needed.
    if (features.empty()) {
        features = later.features;
        search.Invalidate();
        return;
    }
    std::vector<Feature> added;
    std::ranges::copy_if(later.features, std::back_inserter(added), [](const Feature& f) { return !IsEmpty(f.data); });
    if (added.empty()) return;
    if (!mesh) {
        QV_LOG_WARNING("Cannot combine multi-resolution guide edits without a distribution mesh");
        return;
    }
    // Has to run before the removal below, as it reads the very features that are about to go.
    addEarlier(added);

    // The search covers all later features, the empty ones too, so these help to decide what is
    // surrounded although they are not added themselves.
    if (later.search.ValidateSpatialInterpolator(later.features, *mesh)) {
        std::erase_if(features, [&](const Feature& feature) {
            // The later list knows nothing of a guide that was already deleted, and must not bring it back.
            if (std::is_same_v<T, bool> && !IsEmpty(feature.data)) return false;
            GuideDependency around;
            // A feature that is off the mesh has no place to compare, and is kept.
            return IsOnMesh(feature.surfacePosition, *mesh) &&
                   later.search.GetClosest(GetPointOnMesh(feature.surfacePosition, *mesh), around);
        });
    }
    std::ranges::move(added, std::back_inserter(features));
    // The search was made for the list as it was, and its indices no longer fit.
    search.Invalidate();
}

template <class T>
void Append(std::vector<T>& list, const std::vector<T>& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// Merges by channel index, where just the names marked as changed replace earlier ones. If the
// earlier list holds A, and the later one an unchanged entry and then B, the result is A, B. The
// list grows when needed but does not shrink.
void ComposeNames(std::vector<NewChannelName>& names, const std::vector<NewChannelName>& later) {
    if (names.size() < later.size()) names.resize(later.size());
    for (size_t channel = 0; channel < later.size(); ++channel) {
        if (later[channel].isChanged) names[channel] = later[channel];
    }
}

}  // namespace

// Overwrites the offsets of `source` with their rotated and weighted values before joining them to
// the target. At a weight of 0.25 and without rotation, an offset of (4, 0, 0) counts as (1, 0,
// 0).
void GuidesDelta::Combine(GuideShapeChangeData& target, GuideShapeChangeData& source,
                          const Geometry::Matrix3f& rotation, float weight) {
    for (Vector3f& offset : source.offsets) offset = rotation * offset * weight;
    target.CombineWith(source);
}

// Makes this delta do what it did before followed by what `later` does. The created guides come
// first, because the ids that they get here decide whether the other records of `later` must be
// renumbered before they are merged.
void GuidesDelta::Compose(const GuidesDelta& later, const IPolygonMeshSA* mesh) {
    QV_PROFILE_FUNCTION();
    // The merge appends to lists while it reads those of `later`, so a delta that is composed with
    // itself needs a copy to read from.
    if (&later == this) return Compose(GuidesDelta(later), mesh);
    // A count of zero is taken as not known yet.
    if (inputGuideCount_ == 0) inputGuideCount_ = later.inputGuideCount_;

    // A guide that is planted where one was planted before gets another id here than it had in the later delta.
    StrandIdMapping changedIds;
    const std::vector<StrandId> laterIds = later.GetCreatedStrandIds();
    const std::uint32_t firstVertex = CreateVertices(later.createdVertices_);
    for (size_t index = 0; index < laterIds.size(); ++index) {
        const auto& [root, first, count] = later.createdRoots_[index];
        // Vertex indices in `later` start at its own first vertex, so they are shifted: if its
        // vertices begin at 10 here, a root whose first vertex was 4 now starts at 14.
        const StrandId id = CreateRoot(root.faceIndex, root.barycentricCoordinate, firstVertex + first, count);
        if (id != laterIds[index]) changedIds[laterIds[index]] = id;
    }
    if (changedIds.empty()) {
        ComposeRecords(later, mesh);
    } else {
        GuidesDelta renumbered = later;
        // `deletedStrands_` must still be as it was before the merge, since it tells which ids had
        // been given up by then.
        renumbered.RemapCreatedStrandIds(changedIds, deletedStrands_);
        ComposeRecords(renumbered, mesh);
    }
    OnDeltaModified();
    GetOutputGuideCount();  // For its assertion.
}

// Gives records of this delta the ids that its created guides got in the delta it is about to
// join. Sets, groups and channel data follow the whole mapping, the other records just a part of
// it.
void GuidesDelta::RemapCreatedStrandIds(const StrandIdMapping& mapping, const StrandIdSet& deletedEarlier) {
    for (StrandIdSet* set : {&selectedStrands_, &hiddenStrands_, &frozenStrands_}) ApplyRemapping(*set, mapping);
    ApplyRemapping(strandGroupChanges_, mapping);
    ApplyRemapping(strandDataChanges_, mapping);
    for (VertexDataChange& change : vertexDataChanges_) change.strandId = Remap(change.strandId, mapping);

    // The other records mean the guide that had the id first, unless that one is gone.
    StrandIdMapping vacated = mapping;
    // Keeps a pair only if its old id was deleted earlier. With 5 mapped to 9, a later deletion of
    // 5 becomes one of 9 if the first guide 5 is already gone; otherwise it still means that first
    // guide.
    std::erase_if(vacated, [&](const auto& ids) { return !deletedEarlier.contains(ids.first); });
    ApplyRemapping(deletedStrands_, vacated);
    ApplyRemapping(strandRotationAngleDeltas_, vacated);
    for (auto& [position, change] : guideShapeChanges_) change.strandId = Remap(change.strandId, vacated);
    for (RootModification& root : rootModifications_) root.strandId = Remap(root.strandId, vacated);
    UpdateLUTs();
}

void GuidesDelta::ComposeRecords(const GuidesDelta& later, const IPolygonMeshSA* mesh) {
    // A changed set replaces the earlier one instead of being joined to it, so strands can leave a
    // selection as well. Without the flag, the earlier set stands.
    if (later.selectionChanged_) selectedStrands_ = later.selectedStrands_;
    if (later.hiddenChanged_) hiddenStrands_ = later.hiddenStrands_;
    if (later.frozenChanged_) frozenStrands_ = later.frozenStrands_;
    selectionChanged_ |= later.selectionChanged_;
    hiddenChanged_ |= later.hiddenChanged_;
    frozenChanged_ |= later.frozenChanged_;

    UpdateLUTs();
    ComposeChannels(later);
    for (const RootModification& root : later.rootModifications_) {
        // Parts that the record does not change go in as nullopt, so that their filler values are
        // not mistaken for a new place.
        ModifyRoot(root.strandId, root.hasFaceIndex ? std::optional(root.faceIndex) : std::nullopt,
                   root.hasBarycentricCoordinate ? std::optional(root.barycentricCoordinate) : std::nullopt,
                   root.rotationAngleDelta);
    }
    // Angles add up, so 10 and then 5 give 15, and a strand without an entry starts from 0. A
    // group is a plain choice, so the later one wins.
    for (const auto& [id, angle] : later.strandRotationAngleDeltas_) strandRotationAngleDeltas_[id] += angle;
    for (const auto& [id, group] : later.strandGroupChanges_) strandGroupChanges_[id] = group;

    if (!isMultiResolution_) {
        for (const StrandId id : later.deletedStrands_) {
            deletedStrands_.insert(id);
            // Done after the selection was taken over above, which could otherwise bring a deleted
            // strand back into it.
            selectedStrands_.erase(id);
        }
        ComposeShapeChangesById(later);
        return;
    }
    ComposeSurfaceFeatures(deletions_, deletionDependencies_, {later.deletions_, later.deletionDependencies_}, mesh,
                           [](Span<Deletion>) {});
    // Set before the shapes are combined, because the lambda below reads it to build the surface
    // frames.
    if (!later.guideShapeChanges_.empty()) usesTopologyOrientation_ = later.usesTopologyOrientation_;
    const auto addEarlierShapes = [&](Span<ShapeChange> added) {
        // The mesh can be dereferenced here, since ComposeSurfaceFeatures returns before it calls
        // this when there is none.
        AddEarlierShapes(added, {guideShapeChanges_, guideShapeChangeDependencies_}, *mesh, usesTopologyOrientation_);
    };
    ComposeSurfaceFeatures(guideShapeChanges_, guideShapeChangeDependencies_,
                           {later.guideShapeChanges_, later.guideShapeChangeDependencies_}, mesh, addEarlierShapes);
    UpdateLUTs();
}

void GuidesDelta::ComposeChannelDeletions(IHair::StrandDataType type, const std::vector<bool>& outputChannels) {
    if (TrueCount(outputChannels) == 0) return;
    const ChannelTables channels = GetChannelTables(type);

    // The later delta has a flag for each channel that it saw, which tells how many this one's input has by now.
    // Scenes do not store that for per-vertex channels, and operators below may have added or removed some.
    const int inputCount = channels.inputCount + static_cast<int>(outputChannels.size()) - channels.GetOutputCount();
    // The count is left alone if it is negative or would cut off a channel that is marked as
    // deleted.
    if (inputCount >= 0 && CanDeleteAllArrayEntries(channels.deleted, inputCount)) {
        SetInputChannelCount(type, inputCount);
    }

    std::vector<bool> inputChannels;
    // Flags of `later` count the output channels, where those deleted earlier are missing, so a
    // false is put in for each of these. With the middle one of 3 channels deleted, the flags 0, 1
    // become 0, 0, 1.
    for (const bool isDeleted : outputChannels) {
        while (inputChannels.size() < channels.deleted.size() && channels.deleted[inputChannels.size()]) {
            inputChannels.push_back(false);
        }
        inputChannels.push_back(isDeleted);
    }
    DeleteStrandChannels(inputChannels, type == IHair::PerStrand);
}

void GuidesDelta::ComposeChannels(const GuidesDelta& later) {
    // Deletions go before the appending below: their flags refer to the channels as `later`
    // received them, without those that it creates.
    ComposeChannelDeletions(IHair::PerStrand, later.deletedRootChannels_);
    ComposeChannelDeletions(IHair::PerVertex, later.deletedVertexChannels_);
    Append(createdRootChannels_, later.createdRootChannels_);
    Append(createdVertexChannels_, later.createdVertexChannels_);
    ComposeNames(newRootChannelNames_, later.newRootChannelNames_);
    ComposeNames(newVertexChannelNames_, later.newVertexChannelNames_);

    if (later.inputRootChannelCount_ > 0 || !later.createdRootChannels_.empty()) {
        for (const auto& [id, change] : later.strandDataChanges_) {
            for (const auto& [channel, value] : change.channelValues) ChangePerStandData(id, channel, value);
        }
    }
    if (later.inputVertexChannelCount_ > 0 || !later.createdVertexChannels_.empty()) {
        for (const VertexDataChange& change : later.vertexDataChanges_) {
            FindOrAddVertexDataChange(change.strandId).Combine(change);
        }
    }
}

// Merges changes by strand id, for the form without surface positions. An id that is new here
// first gets an empty change, so that the code after it has just one case to handle.
void GuidesDelta::ComposeShapeChangesById(const GuidesDelta& later) {
    for (const ShapeChange& stroke : later.guideShapeChanges_) {
        const StrandId id = stroke.data.strandId;
        if (!guideShapeChangeIndices_.contains(id)) AppendShapeChange({NoSurfacePosition, {id, {}}});
        ShapeChange& change = guideShapeChanges_[guideShapeChangeIndices_[id]];
        if (!IsEmpty(stroke.data)) {
            // The later data becomes the target and the earlier data is combined into it, the same
            // order as in AddEarlierShapes. An empty later change does not get here, and leaves
            // the earlier shape as it was.
            const GuideShapeChangeData earlier = std::exchange(change.data, stroke.data);
            change.data.CombineWith(earlier);
        }
        RecordGuideShapeChangeSurfacePosition(change);
    }
    OnShapeChangesModified();
}

// Scales shape offsets and created vertices; surface positions, angles and channel values stay as
// they are.
void GuidesDelta::ScaleChanges(float factor) {
    for (ShapeChange& change : guideShapeChanges_) {
        for (Vector3f& offset : change.data.offsets) offset *= factor;
    }
    for (Vector3f& vertex : createdVertices_) vertex *= factor;
}

// Ties each change to the root of its guide instead of to an id. A change whose guide is not found
// stays in the list with the position it had.
void GuidesDelta::ChangeToMultiResolution(const IHair& guides) {
    if (isMultiResolution_) return;
    std::vector<bool> hasChange(guides.GetStrandCount());
    for (ShapeChange& change : guideShapeChanges_) {
        const int strand = FindStrandByKey(guides, change.data.strandId);
        if (strand < 0) continue;
        change.surfacePosition = GetRoot(guides, strand);
        hasChange[strand] = true;
    }
    for (int strand = 0; strand < std::ssize(hasChange); ++strand) {
        // Guides without a change get an empty one, which marks their place as unedited. If 2 of 5
        // guides have changes, 3 empty ones are added.
        if (!hasChange[strand]) guideShapeChanges_.push_back({GetRoot(guides, strand), {}});
    }
    isMultiResolution_ = true;
    deletionDependencies_.Invalidate();
    OnShapeChangesModified();
    UpdateLUTs();
}

// Goes back to changes by id, each taking the key of the guide whose root is closest to its
// surface position. If the mesh is missing and a change is not empty, the delta keeps its present
// form.
void GuidesDelta::ChangeToSingleResolution(const IHair& guides, const IPolygonMeshSA* mesh) {
    if (!isMultiResolution_) return;
    const auto isEmpty = [](const ShapeChange& change) { return IsEmpty(change.data); };
    if (!mesh && !std::ranges::all_of(guideShapeChanges_, isEmpty)) return;
    // Drops the fillers for unedited guides. With no mesh this leaves an empty list, so the block
    // below, which dereferences the mesh, is not entered.
    std::erase_if(guideShapeChanges_, isEmpty);

    // A change that finds no guide keeps the id that it has.
    const std::vector<StrandId> keys = GetStrandKeys(guides);
    if (!keys.empty() && !guideShapeChanges_.empty()) {
        const Geometry::OwningNearestNeighborFinderCommon<3> roots(GetRootPoints(guides));
        for (auto& [position, change] : guideShapeChanges_) {
            // The index of the closest root also finds its key, which relies on both lists
            // following the strand order of `guides`.
            if (IsOnMesh(position, *mesh)) change.strandId = keys[roots.FindClosest(GetPointOnMesh(position, *mesh))];
        }
    }
    // Cleared after the search above, which still needs the positions.
    for (ShapeChange& change : guideShapeChanges_) change.surfacePosition = NoSurfacePosition;
    isMultiResolution_ = false;
    deletionDependencies_.Invalidate();
    OnShapeChangesModified();
    UpdateLUTs();
}

}  // namespace Quorvel::Plumara
