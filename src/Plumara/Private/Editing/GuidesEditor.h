#pragma once

#include <string_view>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"

namespace Quorvel::Plumara {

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

    /// The index of the per-strand channel named exactly "Groups", or -1.
    static int GetGroupsChannelIndex(const IHair& hair);
    /// Adds the "Groups" channel and returns its index; -1, and nothing changed, when the hair has it already.
    static int EnableGuideGroups(IHair& hair);

protected:
    GuidesEditor() = default;
    ~GuidesEditor() = default;

private:
    /// Where a strand's point lies among the weights, or -1.
    int GetWeightIndex(int strandIndex, int firstPoint, int count) const;

    ChangedHairComponents trackedComponents_ = ChangedHairComponents::None;
    std::vector<float> vertexWeights_;
    bool multiResolution_ = false;
};

}  // namespace Quorvel::Plumara
