// Replays a delta on guides. Shapes and amounts are in ShapeReplay.cpp.

#include <cmath>

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/StrandLookup.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

// A guide waiting to be appended. `points` is only a view, into the delta's created vertices, so
// it must not outlive them. It holds at least one point, because `ApplyCreatedGuides` passes over
// entries without any.
struct NewGuide {
    StrandId id;
    MeshSurfacePosition root;
    Span<const Vector3f> points;
};

/// Whether a recorded root can be given to a strand. The mesh may have lost faces since, and scenes may be damaged.
bool CanPlaceRoot(const MeshSurfacePosition& root, const IHair& guides, const IPolygonMeshSA* mesh) {
    if (!root.barycentricCoordinate.IsFinite() || root.faceIndex < NoRootFace) return false;
    // For a root on another strand, `faceIndex` is held against the number of strands instead of
    // the faces of the mesh.
    if (IsRootedOnStrand(root)) return root.faceIndex < guides.GetStrandCount();
    // Without a mesh the face cannot be checked and is accepted as recorded.
    return root.faceIndex == NoRootFace || !mesh || IsOnMesh(root, *mesh);
}

// Equal counts are copied point for point, so no rounding creeps in. With fewer than two points on
// either side there is nothing to interpolate, and every target gets the first source point. The
// source must therefore not be empty.
void CopyOrResample(Span<const Vector3f> source, Span<Vector3f> target) {
    if (source.size() == target.size()) {
        std::ranges::copy(source, target.begin());
    } else if (source.size() < 2 || target.size() < 2) {
        std::ranges::fill(target, source.front());
    } else {
        Geometry::Reinterpolate(source, target);
    }
}

/// Takes guides that are stored in strand space.
void AppendGuides(IHair& guides, Span<const NewGuide> newGuides) {
    const int firstStrand = guides.GetStrandCount();
    const bool hasTopology = guides.HasStrandTopology();
    // Empty guides take their layout from the first new guide. Without a topology its point count
    // becomes that of all strands: if the first has 8 points and the second 5, the second is
    // resampled to 8.
    if (firstStrand == 0) {
        guides.SetUseStrandIds(true);
        if (!hasTopology) guides.SetGlobalStrandPointCount(newGuides.front().points.size());
    }

    std::vector<StrandTopology> topologies;
    std::vector<MeshSurfacePosition> roots;
    std::vector<StrandId> ids;
    int vertexCount = guides.GetVertexCount();
    for (const NewGuide& guide : newGuides) {
        const int pointCount = hasTopology ? guide.points.size() : guides.GetGlobalStrandPointCount();
        // The range is checked before the count is advanced and before any array grows, so a
        // refusal adds no strand at all.
        if (!QV_VERIFY(IsWellFormedRange(vertexCount, pointCount))) return;
        // `exchange` yields the start of the strand and moves the count on to the next. After 100
        // vertices, guides of 8 and 5 points get the ranges {100, 8} and {108, 5}.
        topologies.push_back({std::exchange(vertexCount, vertexCount + pointCount), pointCount});
        roots.push_back(guide.root);
        ids.push_back(guide.id);
    }

    const int count = newGuides.size();
    // The counts are raised first, because the setters below write at indices that start at the
    // old strand count. The vertex span is likewise taken after the growth, as one taken earlier
    // could point to the old storage.
    guides.SetVertexCount(vertexCount);
    guides.SetStrandCount(firstStrand + count);
    if (hasTopology) guides.SetStrandTopologies(firstStrand, count, topologies.data());
    if (guides.HasSurfaceDependency()) guides.SetSurfaceDependencies(firstStrand, count, roots.data());
    if (guides.HasStrandIds()) guides.SetStrandIds(firstStrand, count, ids.data());
    const Span<Vector3f> vertices = guides.WriteVertices();
    for (int i = 0; i < count; ++i) CopyOrResample(newGuides[i].points, SliceOrEmpty(vertices, topologies[i]));
}

/// Switches rotations on if need be. Those that vary along the strand keep doing so.
void AddToRotation(IHair& guides, int strand, float angle) {
    // Adding the same angle at each vertex turns the strand as a whole and keeps the differences
    // along it.
    if (guides.GetStrandRotationsDataTypeImpl() == IHair::PerVertex) {
        for (float& rotation : SliceOrEmpty(guides.WriteStrandRotations(), guides.GetStrandLayout()[strand])) {
            rotation += angle;
        }
        return;
    }
    const float rotation = GetRotation(guides, strand) + angle;
    guides.SetStrandRotationsImpl(strand, 1, &rotation, IHair::PerStrand);
}

void RebuildFrames(IHair& guides, const IPolygonMeshSA* mesh, bool pointsFollow) {
    // The cast is to a reference, so guides of another class raise `std::bad_cast`. The old
    // transforms are invalidated first, so that the validation has to build them from the changed
    // roots or rotations.
    dynamic_cast<HairBaseSA&>(guides).InvalidateSurfaceTransforms();
    guides.ValidateStrandToObjectTransforms(mesh, pointsFollow);
}

void RenameChannels(IHair& guides, IHair::StrandDataType type, Span<const NewChannelName> names) {
    // A name's place in the list is its channel's index, counted after channels have been deleted
    // and created, since `Apply` renames last.
    for (int channel = 0; channel < names.size(); ++channel) {
        if (names[channel].isChanged) guides.SetStrandChannelNames(type, channel, 1, &names[channel].name);
    }
}

}  // namespace

// The order matters. Guides are created first, so that the later edits can find them by id, and
// deleted only after shapes, roots and rotations are done. Channel values, groups and names follow
// on the strands that remain.
void GuidesDelta::Apply(IHair& guides, const IPolygonMeshSA* mesh) const {
    QV_PROFILE_FUNCTION();
    AdoptLoadedLegacyRootDataValues(guides);
    guides.SetCoordinateSpace(IHair::Strand);
    if (!createdRoots_.empty()) {
        ApplyCreatedGuides(guides, mesh);
        ConvertStrandIndicesToIdsForDeletedStrandsForLegacySupport(guides);
    }
    if (guides.GetStrandCount() > 0) {
        ApplyGuideShapeChanges(guides, mesh);
        ApplyRootModifications(guides, mesh);
        ApplyPerStrandRotationAngleChanges(guides, mesh);
        ApplyDeletions(guides, mesh);
    }

    // The `||` skips the values when the channels could not be set up, since values address
    // channels by their new indices. A failure only logs a warning and the replay goes on.
    if (!ApplyStrandChannelCreationAndDeletion(guides, IHair::PerStrand) || !ApplyPerStrandDataModifications(guides)) {
        QV_LOG_WARNING("Could not cleanly apply strand channel creation and modification");
    }
    // A failure here ends the replay: what was applied above stays, while vertex channels, names
    // and the strand sets are left as they were.
    if (!ApplyStrandGroupModifications(guides)) return;
    ApplyStrandChannelCreationAndDeletion(guides, IHair::PerVertex);
    for (const VertexDataChange& change : vertexDataChanges_) change.Apply(guides);
    RenameChannels(guides, IHair::PerStrand, newRootChannelNames_);
    RenameChannels(guides, IHair::PerVertex, newVertexChannelNames_);

    if (selectionChanged_) guides.SetSelectedStrandIdSet(selectedStrands_);
    if (hiddenChanged_) guides.SetHiddenStrandIdSet(hiddenStrands_);
    if (frozenChanged_) guides.SetFrozenStrandIdSet(frozenStrands_);
    // This comes last, after the per-strand channels have been created, filled and renamed.
    if (version_ <= LastVersionWithIndices) dynamic_cast<HairBaseSA&>(guides).ConvertGuideRootChannelToStrandGroups();
}

void GuidesDelta::ApplyCreatedGuides(IHair& guides, const IPolygonMeshSA* mesh) const {
    const std::vector<StrandId> ids = GetCreatedStrandIds();
    std::vector<NewGuide> newGuides;
    // The ids and the recorded roots run in parallel, so an entry that is passed over does not
    // shift the ids of those after it.
    for (size_t index = 0; index < ids.size(); ++index) {
        const auto& [root, first, count] = createdRoots_[index];
        // The sum is made in 64 bits, so a damaged record cannot wrap round: in 32 bits,
        // 4294967290 + 10 would give 4 and pass the test.
        const bool hasPoints = count > 0 && std::uint64_t{first} + count <= createdVertices_.size();
        if (!hasPoints || !CanPlaceRoot(root, guides, mesh)) continue;
        newGuides.push_back({ids[index], root, {createdVertices_.data() + first, count}});
    }
    // `AppendGuides` reads the first new guide, so it must not be called with none.
    if (newGuides.empty()) return;

    AppendGuides(guides, newGuides);
    if (mesh) dynamic_cast<HairBaseSA&>(guides).UpdateStrandTransformationsFromDistributionMesh(mesh);
}

void GuidesDelta::ApplyRootModifications(IHair& guides, const IPolygonMeshSA* mesh) const {
    for (const RootModification& edit : rootModifications_) {
        const int strand = FindStrandByKey(guides, edit.strandId);
        // Strands that are not found are passed over, as are those that the delta also deletes.
        if (strand < 0 || deletedStrands_.contains(edit.strandId)) continue;

        if (edit.hasFaceIndex || edit.hasBarycentricCoordinate) {
            // The current root is the starting point, so a part that was not recorded keeps its
            // value. The combined root is then checked as a whole; if it is refused the strand
            // keeps its old one, but its rotation below is still applied.
            MeshSurfacePosition root = GetRoot(guides, strand);
            if (edit.hasFaceIndex) root.faceIndex = edit.faceIndex;
            if (edit.hasBarycentricCoordinate) root.barycentricCoordinate = edit.barycentricCoordinate;
            if (CanPlaceRoot(root, guides, mesh)) guides.SetSurfaceDependencies(strand, 1, &root);
        }
        if (std::abs(edit.rotationAngleDelta) > Negligible) AddToRotation(guides, strand, edit.rotationAngleDelta);
    }
    // The frames are rebuilt once, after all edits. The points are in strand space here and go
    // along with their moved roots.
    RebuildFrames(guides, mesh, true);
}

void GuidesDelta::ApplyPerStrandRotationAngleChanges(IHair& guides, const IPolygonMeshSA* mesh) const {
    if (strandRotationAngleDeltas_.empty()) return;
    // In object space the frames turn under the points, which stay where they are.
    guides.SetCoordinateSpace(IHair::Object);
    if (!guides.HasStrandRotations()) guides.SetUseStrandRotations(true);

    GetAmountContext context;
    for (const auto& [id, angle] : strandRotationAngleDeltas_) {
        const int strand = FindStrandByKey(guides, id);
        // The recorded angle is scaled by the strand's amount: 0.6 at an amount of 0.5 turns it by
        // 0.3. The context is shared by all calls of the loop.
        if (strand >= 0) AddToRotation(guides, strand, angle * GetAmount(guides, mesh, strand, -1, context));
    }
    RebuildFrames(guides, mesh, false);
}

void GuidesDelta::ApplyDeletions(IHair& guides, const IPolygonMeshSA* mesh) const {
    // Multi-resolution deltas find their deletions through dependencies on the mesh, and so delete
    // nothing without one. The others go by the recorded ids alone. The return here is also what
    // lets the next line dereference `mesh`.
    if (isMultiResolution_ ? deletions_.empty() || !mesh : deletedStrands_.empty()) return;
    if (isMultiResolution_) deletionDependencies_.ValidateHairFeatureDependencies(deletions_, guides, *mesh);

    const std::vector<StrandId> keys = GetStrandKeys(guides);
    std::vector<int> doomed;
    for (int strand = 0; strand < std::ssize(keys); ++strand) {
        const StrandId id = keys[strand];
        if (isMultiResolution_ ? deletionDependencies_.Find(id) != nullptr : deletedStrands_.contains(id)) {
            doomed.push_back(strand);
        }
    }
    // The indices are gathered first and deleted in one call, since each single deletion would
    // shift those behind it: once strand 2 is gone, the old strand 4 is strand 3.
    if (!doomed.empty()) guides.DeleteStrandsByIndices(doomed);
}

// Deletions count channels as they were before the edit, so they come before the creations, which
// are appended to what is kept. With 4 channels, one deleted and two created, 3 are kept and the
// new ones get indices 3 and 4.
bool GuidesDelta::ApplyStrandChannelCreationAndDeletion(IHair& guides, IHair::StrandDataType type) const {
    const bool isPerStrand = type == IHair::PerStrand;
    const std::vector<bool>& deleted = isPerStrand ? deletedRootChannels_ : deletedVertexChannels_;
    const Span<const CreatedChannel> created = isPerStrand ? createdRootChannels_ : createdVertexChannels_;

    const int inputCount = guides.GetStrandChannelCount(type);
    std::vector<int> doomed;
    // If there are no channels at all, recorded deletions are passed over without an error.
    for (int channel = 0; inputCount > 0 && channel < std::ssize(deleted); ++channel) {
        if (!deleted[channel]) continue;
        if (channel < inputCount) {
            doomed.push_back(channel);
        } else {
            QV_LOG_ERROR("Cannot delete per-{} channel {}, it does not exist ({} channels)",
                         isPerStrand ? "strand" : "vertex", channel, inputCount);
        }
    }
    guides.DeleteStrandChannels(type, doomed.data(), static_cast<int>(doomed.size()));
    if (created.empty()) return true;

    const int keptCount = guides.GetStrandChannelCount(type);
    // The count is raised before the names are set, so that the new indices exist.
    guides.SetStrandChannelCount(type, keptCount + created.size());
    std::vector<StrandChannelName> names;
    for (const CreatedChannel& channel : created) names.push_back(channel.GetName());
    return guides.SetStrandChannelNames(type, keptCount, created.size(), names.data());
}

bool GuidesDelta::ApplyPerStrandDataModifications(IHair& guides) const {
    if (guides.GetStrandChannelCount(IHair::PerStrand) == 0) return true;
    bool isComplete = true;
    for (const auto& [id, change] : strandDataChanges_) {
        const int strand = FindStrandByKey(guides, id);
        if (strand < 0) continue;
        for (const auto& [channel, value] : change.channelValues) {
            // `&=` does not short-circuit, so after one failure the remaining values are still
            // written and only the result tells of it. A strand that is not found does not count
            // as a failure.
            isComplete &= guides.SetStrandChannelData(IHair::PerStrand, channel, strand, 1, &value);
        }
    }
    return isComplete;
}

bool GuidesDelta::ApplyStrandGroupModifications(IHair& guides) const {
    if (strandGroupChanges_.empty() || guides.GetStrandCount() == 0) return true;
    guides.SetUsesStrandGroups(true);
    // `all_of` stops at the first group that cannot be set, and the groups set before it stay. A
    // strand that is not found counts as done.
    return std::ranges::all_of(strandGroupChanges_, [&](const auto& change) {
        const int strand = FindStrandByKey(guides, change.first);
        return strand < 0 || guides.SetStrandGroups(strand, 1, &change.second);
    });
}

}  // namespace Quorvel::Plumara
