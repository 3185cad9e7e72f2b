#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"

namespace Quorvel::Plumara {

class HairBaseSA;
class ICurves;
template <class Result, class Argument>
class IFunction;

/// The editing surface over guides that a host operator owns: it tracks what an edit changes, records the edit as a
/// delta on commit, and keeps one weight a vertex for brushes and control points.
///
/// The concrete editor owns the guides and hands them out; it stores the delta that a commit gives it, and applies it
/// at its next evaluation. Edits run one at a time, on the calling thread.
class GuidesEditor : public IGuidesEditor {
public:
    static constexpr const char* OperatorName = "EditGuides";
    static constexpr const char* DeltaParameterName = "delta";
    static constexpr const char* ApplyAmountParameterName = "applyAmount";
    static constexpr float ApplyAmountDefaultValue = 1.0f;
    static constexpr const char* ApplyRampParameterName = "applyRamp";
    /// The per-strand channel that holds the guides' groups.
    static constexpr std::wstring_view GroupsChannelName = L"Groups";

    /// The parameters of the operator that stores the edits.
    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Replaces what is tracked, and makes room for the vertex weights.
    void BeginTrackingChanges(const ChangedHairComponents& components) override;
    /// Ends the edit. Concrete editors store the delta, then call this.
    void CommitChanges(const GuidesDelta& delta) override;
    /// Records the difference between the guides when tracking began and now, reverts the guides, and commits the
    /// record. Does nothing when nothing is tracked. Throws `std::bad_cast` unless the guides are a `HairBaseSA`.
    void CommitChanges() override;

    /// Resizes the weights to the vertices of `GetGuides()`, keeping those that are there.
    bool PrepareVertexWeights() override;
    /// The weights of `count` points of a strand from `firstPoint` on. False, and nothing read or written, when the
    /// range leaves the prepared weights.
    bool GetVertexWeights(int strandIndex, int firstPoint, int count, float* result) const override;
    bool SetVertexWeights(int strandIndex, int firstPoint, int count, const float* values) override;

    bool IsMultiResolution() const override { return multiResolution_; }
    void SetMultiResolution(bool multiResolution) { multiResolution_ = multiResolution; }

    /// Stops tracking without a commit or a revert.
    void EndTrackingChanges() { trackedComponents_ = ChangedHairComponents::None; }
    const ChangedHairComponents& GetTrackedComponents() const { return trackedComponents_; }

    // Creating guides and changing their shapes and roots. All work on the editable guides, which must be a
    // `HairBaseSA`, or `std::bad_cast` is thrown. Those that commit begin tracking unless it is under way.

    /// Adds a guide at a place on a triangle, selects it alone and commits: a straight one along the root's frame, or
    /// with `useClosestGuide` a copy of the nearest guide among the selected (or all) with its channels and group.
    /// False, with nothing added, for a missing mesh or triangle, a count below 1 or a failed search.
    bool PlantGuide(unsigned triangleIndex, const Vector3f& barycentric, const IPolygonMeshSA* distributionMesh,
                    bool useClosestGuide, float length, int pointCount);

    /// Starts a drawn guide: a straight one at the root, tracked but not committed.
    void CreateDrawStrands(const MeshSurfacePosition& position, const IPolygonMeshSA* mesh, int pointCount,
                           float length);
    /// Replaces the points of the drawn guide, the last one, by the first `pointCount` of `points` in object space.
    /// Throws `std::out_of_range` for more points than given; writes nothing for more than the guide has.
    void UpdateDrawStrands(Span<const Vector3f> points, const IPolygonMeshSA* mesh, int pointCount);
    /// Commits the drawn guides.
    void FinishDrawStrands() { CommitChanges(); }

    /// One set of curves, with its transform to world space.
    using CurvesWithTransform = std::pair<const ICurves*, Xform3f>;

    /// Turns curves into guides and commits. A curve that starts within `replaceDistance` (a squared distance) of a
    /// guide's root reshapes that guide; any other becomes a new guide, rooted on the mesh when there is one.
    /// `curveHair` is scratch of the guides' kind that ends up holding the curves. A `pointCount` of -1 takes that of
    /// the first guide, and at least 3.
    void ImportCurves(IHair& curveHair, const IPolygonMeshSA* mesh, Span<const CurvesWithTransform> curves,
                      const Xform3f& objectTransform, float replaceDistance, int pointCount,
                      const IFunction<float, float>* groundingRamp);

    /// Gives the selected guides the shapes of the same strands of `shape`, resampled to their point counts, or with
    /// none selected makes the guides a copy of `shape`; commits. Drops the edit when the strand counts differ.
    void AdoptFromShape(const IHair& shape);

    /// Pushes the guides, or the selected ones, out of the mesh to a distance, smoothing them; commits. While the edits
    /// are replayed in another space, the guides are pushed there, where the mesh stands.
    void PushAwayFromMesh(bool selectedOnly, float distance, const IPolygonMeshSA* mesh);

    /// Moves a guide's root, and turns its frame so that it keeps facing the way it did before the edit.
    void MoveStrandRoot(int strandIndex, const MeshSurfacePosition& position, const IPolygonMeshSA* mesh);

    /// Applies the linear part of a transform to a guide about its root. A pure translation instead moves the points
    /// the more the further out they are, the tip fully, and restores the segment lengths.
    void TransformStrand(int strandIndex, const Xform3f& transform, bool flag);

    /// Adds an angle to the rotations of the selected guides, or of all when none is selected.
    void RotateSelectedRootsAddAngle(float angle);
    /// Turns the selected guides, or all when none is selected, so that their frames face a direction.
    void RotateSelectedRootsToDirection(const Vector3f& direction, const IPolygonMeshSA* mesh);

    // Visibility, selection and groups. Groups are the guides' strand groups; guides without one are in group 0.

    /// Adds the selected guides to the hidden ones, or to the frozen ones, and commits. The selection stays.
    void HideSelectedGuides();
    void FreezeSelectedGuides();
    /// Empties the hidden or the frozen guides, and commits.
    void UnhideAllGuides();
    void UnfreezeAllGuides();

    /// False when the guides have no strand groups.
    bool HasGuidesWithGroupIndex(int groupIndex);
    /// Puts the selected guides in a group, and commits.
    void SetSelectedGuidesGroupIndex(int groupIndex);
    /// Selects exactly the guides of a group, with the soft-selection weight 1, and commits. A group without guides
    /// leaves the selection as it was.
    void SelectGuidesWithGroupIndex(int groupIndex);
    /// The smallest group from 1 on that has no guides.
    int GetFirstUnusedGroupIndex();
    /// Selects the group after the last selected one, or before the first, wrapping around the groups in use.
    void SelectGuidesInGroupByOrder(bool next);
    /// Writes a value into a channel of the selected guides, at every vertex when `perVertex`, and commits.
    void FillSelectedGuidesChannelData(bool perVertex, int channelIndex, float value);

    /// Grows the selection by rings: each ring takes up to the three unselected strands nearest to each strand of the
    /// last, within `reach` (a squared distance), by texture coordinate when the hair has one and else by root. Ring r
    /// of n gets the weight 1 - (r + 1) / n in per-strand channel 0. `sources`, when given, gets for each strand
    /// reached the strand that first reached it. Neither tracks nor commits.
    static void UpdateSoftSelection(IHair& hair, int ringCount, float reach, std::map<int, int>* sources);

    /// The index of the per-strand channel named exactly "Groups", or -1.
    static int GetGroupsChannelIndex(const IHair& hair);
    /// Adds the "Groups" channel and returns its index; -1, and nothing changed, when the hair has it already.
    static int EnableGuideGroups(IHair& hair);

protected:
    GuidesEditor() = default;
    ~GuidesEditor() = default;

    /// Whether the edits are replayed on the guides in another space than the one that they are edited in.
    virtual bool IsReplayedInAnotherSpace() const { return false; }
    /// Carries guides, as they are edited, into the space that the edits are replayed in.
    virtual void CarryToReplaySpace(IHair& /*guides*/) const {}
    /// What takes the guides' distribution mesh into the space that the guides are edited in; the identity where the
    /// mesh stands in it.
    virtual Xform3f GetMeshToEditedSpace() const { return Xform3f::Identity(); }

private:
    /// Makes an edit that works against the mesh, in the mesh's space, and commits it; false, with nothing committed,
    /// when `edit` gives false. While the edits are replayed in another space than the one the guides are edited in,
    /// `edit` is given the guides carried there.
    bool CommitEditOnMesh(const std::function<bool(HairBaseSA&)>& edit);
    /// Plants a guide among `guides`, as `PlantGuide` says, without committing.
    bool PlantGuideAmong(HairBaseSA& guides, unsigned triangleIndex, const Vector3f& barycentric,
                         const IPolygonMeshSA* distributionMesh, bool useClosestGuide, float length, int pointCount);
    /// Commits the tracked edit as `replayed` holds it, guides that stand in the space that the edits are replayed in,
    /// against the guides before it carried there alike; the editable guides are left as they were.
    void CommitReplayedChanges(const IHair& replayed);

    /// Begins tracking `components` unless the edit is tracked already.
    void TrackUnless(bool tracked, const ChangedHairComponents& components) {
        if (!tracked) BeginTrackingChanges(components);
    }

    /// Where a strand's point lies among the weights, or -1.
    int GetWeightIndex(int strandIndex, int firstPoint, int count) const;

    ChangedHairComponents trackedComponents_ = ChangedHairComponents::None;
    std::vector<float> vertexWeights_;
    bool multiResolution_ = false;
};

}  // namespace Quorvel::Plumara
