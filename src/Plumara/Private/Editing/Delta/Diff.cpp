// Records the difference between the guides before and after an edit.

#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Editing/Delta/AddRemoveRotationContext.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/ArrayTools.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

/// The index of a strand or a channel before the edit, and after it.
struct Pair {
    int before;
    int after;
};

/// Each list is in ascending order; the pairs by their index before.
struct Matching {
    std::vector<Pair> pairs;
    std::vector<int> deleted;
    std::vector<int> created;
};

/// Pairs the k-th occurrence of a key before with its k-th occurrence after.
template <class Key>
Matching Match(const std::vector<Key>& before, const std::vector<Key>& after) {
    // The two tables form a linked list of positions for each key, which keeps the matching linear
    // on average. With before 7, 7, 5 and after 7, 9, 7, 7, the pairs are (0, 0) and (1, 2), index
    // 2 is deleted, and 1 and 3 are created.
    constexpr int End = -1;
    std::unordered_map<Key, int> firstUnpaired(after.size());
    std::vector<int> nextOccurrence(after.size());
    // Walking backwards leaves the lowest index of each key in firstUnpaired, with the later ones
    // chained behind it in ascending order.
    for (int index = static_cast<int>(after.size()) - 1; index >= 0; --index) {
        nextOccurrence[index] = std::exchange(firstUnpaired.try_emplace(after[index], End).first->second, index);
    }

    Matching matching;
    std::vector<bool> isPaired(after.size());
    for (int index = 0; index < std::ssize(before); ++index) {
        const auto found = firstUnpaired.find(before[index]);
        // A key that is present but at End has had its occurrences used up by earlier strands or
        // channels, so this one is surplus and counts as deleted.
        if (found == firstUnpaired.end() || found->second == End) {
            matching.deleted.push_back(index);
            continue;
        }
        const int partner = std::exchange(found->second, nextOccurrence[found->second]);
        matching.pairs.push_back({index, partner});
        isPaired[partner] = true;
    }
    for (int index = 0; index < std::ssize(after); ++index) {
        if (!isPaired[index]) matching.created.push_back(index);
    }
    return matching;
}

std::vector<StrandId> ReadStrandKeys(const IHair& hair) {
    // A shortage of ids is logged but does not stop the diff.
    if (hair.HasStrandIds() && hair.ReadStrandIds().size() < hair.GetStrandCount()) {
        QV_LOG_ERROR("Cannot get strand indices");
    }
    return GetStrandKeys(hair);
}

// The names serve as keys for Match, so a renamed channel shows up as one deleted and one created,
// and channels that share a name are paired in order.
std::vector<std::wstring> GetGuidesChannelNames(const IHair& hair, IHair::StrandDataType type) {
    std::vector<std::wstring> names;
    for (const StrandChannelName& name : hair.GetStrandChannelNames(type)) names.emplace_back(name.View());
    return names;
}

/// Lays a strand's values evenly over `count` points; zeros when it has none.
template <class T>
void FitToCount(Span<const T> values, int count, std::vector<T>& result) {
    // Unlike Resample, this keeps the first value and reaches the last. With 3 values and 5
    // points, t runs 0, 0.5, 1, 1.5, 2, and the last point gets values[1] plus the full step to
    // values[2]. A single value is repeated for every point.
    if (values.size() == count) return result.assign(values.begin(), values.end());
    result.assign(count, values.empty() ? T() : values[0]);
    if (values.size() < 2) return;
    for (int point = 1; point < count; ++point) {
        const float t =
            static_cast<float>(point) * static_cast<float>(values.size() - 1) / static_cast<float>(count - 1);
        // The cap matters at the last point, where t equals the last index and lower + 1 would
        // otherwise run past the end.
        const int lower = std::min(static_cast<int>(t), values.size() - 2);
        result[point] = values[lower] + (values[lower + 1] - values[lower]) * (t - static_cast<float>(lower));
    }
}

/// Takes a hair that is stored in strand space.
void ReadUnrotatedPoints(const IHair& hair, int strand, int count, std::vector<Vector3f>& points) {
    FitToCount(SliceOrEmpty(hair.ReadVertices(), hair.GetStrandLayout()[strand]), count, points);
    // Rotation is compared separately in DiffRotations, so it is taken out here to keep it from
    // being counted as a change of shape too.
    AddRemoveRotationContext(hair, strand).RemoveRotation(points);
}

int GetGroup(const IHair& hair, int strand) {
    int group = 0;
    hair.GetStrandGroups(strand, 1, &group);
    return group;
}

}  // namespace

// Matches the strands of both hairs once, then lets each step write its findings into the delta.
// Strands are handled by index inside the steps and by id in the delta. Paired and deleted strands
// go by their id before the edit. The hairs and the delta are held by reference and must outlive
// this object.
class GuidesDelta::Differ {
public:
    Differ(GuidesDelta& delta, const IHair& before, const IHair& after)
        : delta_(delta),
          before_(before),
          after_(after),
          beforeIds_(ReadStrandKeys(before)),
          afterIds_(ReadStrandKeys(after)),
          strands_(Match(beforeIds_, afterIds_)) {}

    // The order matters. DiffRootPositions takes over entries that DiffRotations made and marks
    // shape changes that DiffShapes appended, so both must run first. The selection and channel
    // steps translate ids through createdIds_, which RecordCreatedGuides fills.
    void Run(const ChangedHairComponents& components) {
        if (components.shape) DiffShapes();
        if (components.strandRotations && after_.HasStrandRotations()) DiffRotations();
        if (components.roots) {
            // With several resolutions, recording deletions also lists every remaining strand,
            // which would be pointless when none was deleted.
            if (!strands_.deleted.empty()) RecordDeletedGuides();
            RecordCreatedGuides();
            if (after_.HasSurfaceDependency()) DiffRootPositions();
        }
        if (components.selection) DiffSelections();
        if (components.channels) {
            DiffChannels(IHair::PerStrand);
            DiffChannels(IHair::PerVertex);
            DiffGroups();
        }
    }

private:
    /// For each pair of strands; empty where the shape is the same.
    std::vector<std::vector<Vector3f>> GetShapeOffsets() const {
        std::vector<std::vector<Vector3f>> allOffsets(strands_.pairs.size());
        // The scratch vectors belong to one block of indices and each result goes into its own
        // slot, so the blocks share nothing that they write.
        ParallelFor(0, static_cast<int>(allOffsets.size()), [&](int first, int last) {
            std::vector<Vector3f> oldPoints, offsets;
            for (int index = first; index < last; ++index) {
                const auto [before, after] = strands_.pairs[index];
                // The count before the edit rules, so a strand that went from 4 to 8 points is
                // still recorded as 4 offsets. The lower bound of zero keeps a negative count from
                // becoming a huge size.
                const int count = std::max(before_.GetStrandPointCount(before), 0);
                ReadUnrotatedPoints(before_, before, count, oldPoints);
                ReadUnrotatedPoints(after_, after, count, offsets);
                // `offsets` holds the new points until this loop subtracts the old ones.
                for (int point = 0; point < count; ++point) offsets[point] -= oldPoints[point];
                const auto isMoved = [](const Vector3f& offset) { return offset.lengthSquared() > 0; };
                // Copied rather than moved, so the scratch buffer keeps its memory for the next
                // strand. There is no tolerance in the test.
                if (std::ranges::any_of(offsets, isMoved)) allOffsets[index] = offsets;
            }
        });
        return allOffsets;
    }

    void DiffShapes() {
        // Both hairs must be in strand space before ReadUnrotatedPoints reads them, and this is
        // settled before the parallel loop starts.
        before_.SetCoordinateSpace(IHair::Strand);
        after_.SetCoordinateSpace(IHair::Strand);
        std::vector<std::vector<Vector3f>> offsets = GetShapeOffsets();
        for (size_t index = 0; index < offsets.size(); ++index) {
            if (offsets[index].empty()) continue;
            const int strand = strands_.pairs[index].before;
            const MeshSurfacePosition root = delta_.isMultiResolution_ ? GetRoot(before_, strand) : NoSurfacePosition;
            delta_.AppendShapeChange({root, {beforeIds_[strand], std::move(offsets[index])}});
        }

        // If any shape changed, the other strands get an empty change at their old root. The loop
        // covers every strand from before the edit, so deleted ones are included.
        if (!delta_.isMultiResolution_ || delta_.guideShapeChanges_.empty()) return;
        for (int strand = 0; strand < std::ssize(beforeIds_); ++strand) {
            if (delta_.guideShapeChangeIndices_.contains(beforeIds_[strand])) continue;
            delta_.AppendShapeChange({GetRoot(before_, strand), {beforeIds_[strand], {}}});
        }
    }

    void DiffRotations() {
        for (const auto [before, after] : strands_.pairs) {
            const float change = GetRotation(after_, after) - GetRotation(before_, before);
            // Differences up to Negligible are dropped, so rounding noise does not create entries.
            if (std::abs(change) > Negligible) delta_.SetPerStrandRotationAngleDelta(beforeIds_[before], change);
        }
        for (const int strand : strands_.created) {
            delta_.SetPerStrandRotationAngleDelta(afterIds_[strand], GetRotation(after_, strand));
        }
    }

    void RecordDeletedGuides() {
        // At a single resolution the id is enough. Otherwise deletions are stored by place, and
        // the strands that remain after the edit, new ones included, are listed as not deleted.
        if (!delta_.isMultiResolution_) {
            for (const int strand : strands_.deleted) delta_.DeleteStrand(beforeIds_[strand]);
            return;
        }
        for (const int strand : strands_.deleted) delta_.deletions_.push_back({GetRoot(before_, strand), true});
        for (int strand = 0; strand < std::ssize(afterIds_); ++strand) {
            delta_.deletions_.push_back({GetRoot(after_, strand), false});
        }
    }

    void RecordCreatedGuides() {
        for (const int strand : strands_.created) {
            const auto [face, barycentric] = GetRoot(after_, strand);
            const std::vector<Vector3f> points = after_.GetStrandPoints(strand, IHair::Strand);
            // The vertices are stored first because the root refers to where they start. The id
            // that comes back can differ from the editor's, so the pair is remembered for the
            // later steps.
            const StrandId id = delta_.CreateRoot(face, barycentric, delta_.CreateVertices(points),
                                                  static_cast<std::uint32_t>(points.size()));
            createdIds_.emplace(afterIds_[strand], id);
            // Group 0 is the default and is left out. DiffGroups looks at paired strands, so a new
            // guide's group has to be recorded here.
            if (const int group = GetGroup(after_, strand); group != 0) delta_.strandGroupChanges_[id] = group;
        }
    }

    void DiffRootPositions() {
        for (const auto [before, after] : strands_.pairs) {
            const MeshSurfacePosition from = GetRoot(before_, before), to = GetRoot(after_, after);
            // The limit applies to the squared distance: a slide of 0.003 gives 0.000009 and is
            // ignored, while 0.004 gives 0.000016 and is recorded. A change of face counts however
            // small the slide.
            const bool hasSlid = DistanceSquared(from.barycentricCoordinate, to.barycentricCoordinate) > Negligible;
            if (!hasSlid && from.faceIndex == to.faceIndex) continue;
            // Extracting the entry moves the turn into the root's record, so it is not stored in
            // both places. A strand without an entry contributes a turn of zero.
            const auto rotation = delta_.strandRotationAngleDeltas_.extract(beforeIds_[before]);
            delta_.ModifyRoot(beforeIds_[before], to.faceIndex, to.barycentricCoordinate,
                              rotation ? rotation.mapped() : 0);
        }
        // This tells the replay that the offsets of these strands already hold the turn of their roots.
        if (delta_.isMultiResolution_) return;
        for (ShapeChange& change : delta_.guideShapeChanges_) delta_.RecordGuideShapeChangeSurfacePosition(change);
    }

    void DiffSelections() {
        StrandIdSet selected, hidden, frozen;
        before_.GetSelectedStrandIdSet(selected);
        before_.GetHiddenStrandIdSet(hidden);
        before_.GetFrozenStrandIdSet(frozen);

        // The delta receives the selection after the edit, and the flags say which sets differ
        // from before. The comparison uses the ids of the hairs themselves; new guides are
        // switched to their delta ids afterwards.
        delta_.CopySelectionData(after_);
        delta_.selectionChanged_ = selected != delta_.selectedStrands_;
        delta_.hiddenChanged_ = hidden != delta_.hiddenStrands_;
        delta_.frozenChanged_ = frozen != delta_.frozenStrands_;
        for (StrandIdSet* set : {&delta_.selectedStrands_, &delta_.hiddenStrands_, &delta_.frozenStrands_}) {
            ApplyRemapping(*set, createdIds_);
        }
    }

    // Channels are numbered as they stand once the deletions and creations are applied: survivors
    // in their old order, then new ones. With A, B, C before and C, A, D after, B is deleted and
    // the outputs are A = 0, C = 1, D = 2. A mere reordering of channels is not recorded.
    void DiffChannels(IHair::StrandDataType type) {
        const std::vector<std::wstring> afterNames = GetGuidesChannelNames(after_, type);
        const Matching channels = Match(GetGuidesChannelNames(before_, type), afterNames);

        // These flags use the numbering before the edit, unlike `output` below.
        std::vector<bool> deleted(before_.GetStrandChannelCount(type));
        for (const int channel : channels.deleted) deleted[channel] = true;
        delta_.DeleteStrandChannels(deleted, type == IHair::PerStrand);

        const auto diffValues = type == IHair::PerStrand ? &Differ::DiffStrandValues : &Differ::DiffVertexValues;
        int output = 0;
        for (const auto [before, after] : channels.pairs) {
            (this->*diffValues)(output++, before_.ReadStrandChannel(type, before),
                                after_.ReadStrandChannel(type, after));
        }
        for (const int channel : channels.created) {
            delta_.CreateStrandChannel(afterNames[channel], type);
            (this->*diffValues)(output++, {}, after_.ReadStrandChannel(type, channel));
        }
    }

    // A created channel has no old values. Like a created guide, it starts out as zeros.

    void DiffStrandValues(int channel, Span<const float> oldValues, Span<const float> newValues) {
        if (newValues.empty()) return;
        for (const auto [before, after] : strands_.pairs) {
            // The new value itself is stored, not a difference, so the comparison is exact. In a
            // created channel, a paired strand whose value is zero needs no record.
            if (newValues[after] == (oldValues.empty() ? 0 : oldValues[before])) continue;
            delta_.ChangePerStandData(beforeIds_[before], channel, newValues[after]);
        }
        // New guides have no old value to compare with, so their values are recorded even when
        // zero, under the id in the delta.
        for (const int strand : strands_.created) {
            delta_.ChangePerStandData(Remap(afterIds_[strand], createdIds_), channel, newValues[strand]);
        }
    }

    void DiffVertexValues(int channel, Span<const float> oldValues, Span<const float> newValues) {
        const StrandLayout oldLayout = before_.GetStrandLayout(), newLayout = after_.GetStrandLayout();
        const auto record = [&](StrandId id, Span<const float> deltas) {
            const auto matters = [](float difference) { return std::abs(difference) > Negligible; };
            // One difference above the tolerance is enough to record the strand's whole list,
            // small differences included.
            if (std::ranges::any_of(deltas, matters)) delta_.ChangePerVertexData(id, channel, deltas);
        };
        std::vector<float> deltas;
        for (const auto [before, after] : strands_.pairs) {
            // As with shapes, the new values are fitted to the point count before the edit, so
            // that they line up with the old ones.
            FitToCount(SliceOrEmpty(newValues, newLayout[after]), std::max(oldLayout[before].vertexCount, 0), deltas);
            const Span<const float> old = SliceOrEmpty(oldValues, oldLayout[before]);
            // For a created channel `old` is empty, nothing is subtracted, and the new values
            // stand as the deltas.
            for (int point = 0; point < old.size(); ++point) deltas[point] -= old[point];
            record(beforeIds_[before], deltas);
        }
        for (const int strand : strands_.created) {
            // A new guide keeps its own point count, and its values are recorded unchanged as
            // deltas from zero.
            record(Remap(afterIds_[strand], createdIds_), SliceOrEmpty(newValues, newLayout[strand]));
        }
    }

    void DiffGroups() {
        for (const auto [before, after] : strands_.pairs) {
            const int group = GetGroup(after_, after);
            if (group != GetGroup(before_, before)) delta_.strandGroupChanges_[beforeIds_[before]] = group;
        }
    }

    GuidesDelta& delta_;
    const IHair& before_;
    const IHair& after_;
    const std::vector<StrandId> beforeIds_;
    const std::vector<StrandId> afterIds_;
    // Members are initialized in the order of their declaration, so this must stay below the two
    // id lists that it is matched from.
    const Matching strands_;
    /// From the id that the editor gave a new guide to the one that it has in the delta.
    IdMapping createdIds_;
};

GuidesDelta::GuidesDelta(const IHair& before, const IHair& after, const ChangedHairComponents& components,
                         bool multiResolution, const IPolygonMeshSA*)
    : isMultiResolution_(multiResolution) {
    QV_PROFILE_FUNCTION();
    Initialize(before);
    // The diff runs if either hair has vertices, so an edit that removes all guides, or adds the
    // first ones, is still recorded. When both are empty, the delta stays as Initialize left it.
    if (before.GetVertexCount() > 0 || after.GetVertexCount() > 0) Differ(*this, before, after).Run(components);
}

}  // namespace Quorvel::Plumara
