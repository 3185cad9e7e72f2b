#pragma once

#include <map>
#include <vector>

#include "Plumara/Private/Editing/RegularizedKelvinlet.h"
#include "Plumara/Private/Strands/GuideGeometryOptimizer.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"

namespace Quorvel::Plumara {

class IGuidesEditor;
class IHair;

/// The handles by which guides are moved in the viewport: the same number on every guide, guide after guide, in
/// object space. The selected ones give each vertex a weight, which the editor keeps and the edits below follow.
///
/// Once the guides' vertices are private, threads may edit different guides.
class GuideControlPointsData {
public:
    /// The part of a guide that its weights reach: the points just outside it, and their indices.
    struct InfluenceRange {
        Vector3f first, last;
        unsigned firstIndex = 0, lastIndex = 0;
    };

    GuideControlPointsData() { kelvinlet_.useFixedRoot_ = false; }

    /// Fits the control points to the guides, and updates. New ones start out selected.
    void InitFromGuides(const IHair& guides, IGuidesEditor& editor);

    /// The same with another number of control points on each guide, of which the added ones are not selected.
    void InitFromGuides(const IHair& guides, IGuidesEditor& editor, int countPerStrand);

    /// Recomputes the weights and the positions. Throws when the number of guides has changed.
    void Update(const IHair& guides, IGuidesEditor& editor);

    void UpdateControlPointPositions(const IHair& guides, const IGuidesEditor& editor);
    void UpdateControlPointPosition(int index, const IHair& guides, const IGuidesEditor& editor);
    void UpdateStrandInfluencePoints(int strand, const IHair& guides, const IGuidesEditor& editor);

    /// The range by the editor's weights; both ends are at the root when no point has any.
    static InfluenceRange GetInfluenceLimitPointsInObjectCoordinates(const IHair& guides, const IGuidesEditor& editor,
                                                                     int strand);

    /// The range as last updated.
    InfluenceRange GetInfluencePoints(int strand) const;

    /// Moves a guide's points by their weights and an offset in object space.
    void Move(IHair& guides, const IGuidesEditor& editor, int strand, const Vector3f& offset, float amount,
              const GuideGeometryOptimizer::Options& options, bool resample, int iterations = 1);

    /// The same for a transform of object space. It leaves the control points where they are.
    void Transform(IHair& guides, const IGuidesEditor& editor, int strand, const Xform3f& transform, float amount,
                   const GuideGeometryOptimizer::Options& options, bool resample) const;

    /// Drags a guide by `kelvinlet_`, whatever its weights.
    void MoveElastic(IHair& guides, int strand, const Vector3f& center, const Vector3f& force, float amount,
                     bool preserveLength, bool resample);

    /// The mean of all control points or of the selected ones; zero when there are none.
    Vector3f GetCPAverage(bool all) const;
    Vector3f GetCPAverageForStrand(int strand, bool all) const;

    /// The root mean square distance from those control points to the ends of their guides' ranges.
    float GetRmsInfluenceRadius(bool all) const;

    int GetCountPerStrand() const { return countPerStrand_; }
    int GetControlPointCount() const { return static_cast<int>(controlPoints_.size()); }
    std::vector<Vector3f>& GetControlPointPositions() { return controlPoints_; }
    const std::vector<Vector3f>& GetControlPointPositions() const { return controlPoints_; }

    /// Zero for an index that names none.
    Vector3f GetCP(int index) const {
        return index >= 0 && index < GetControlPointCount() ? controlPoints_[index] : Vector3f();
    }

    const std::vector<bool>& GetCPSelection() const { return controlPointSelection_; }
    void SetCPSelected(int index, bool isSelected);
    void SetCPSelectionAll() { controlPointSelection_.assign(controlPointSelection_.size(), true); }
    void ClearCPSelection() { controlPointSelection_.assign(controlPointSelection_.size(), false); }
    void InvertCPSelection() { controlPointSelection_.flip(); }

    /// Takes over a selection of the same guides, which may have had another number of control points.
    void SetCPSelection(const std::vector<bool>& selection);

    bool IsCPSelectedForStrand_Any(int strand) const {
        return IsCPSelectedForStrand_Any(strand, controlPointSelection_);
    }
    bool IsCPSelectedForStrand_Any(int strand, const std::vector<bool>& selection) const;

    /// Selects exactly the guides that have a selected control point.
    void SetHairSelectionFromCPSelection(IHair& guides) const;

    /// Selects all control points of those of the given, or selected, guides that have none selected.
    void AddCPSelectionFromStrandIndices(Span<const int> strands);
    void AddCPSelectionFromHairSelection(const IHair& guides);

    /// With soft selection, a guide in `sources` is weighted by the control points of the guide that it maps to.
    void SetSoftSelectionParameters(bool use, int ringCount, float reach, std::map<int, int> sources);
    int GetSoftSelectionRingCount() const { return softSelectionRingCount_; }
    float GetSoftSelectionReach() const { return softSelectionReach_; }

    /// Where each control point sits within its share of the guide: 1 puts the last one on the tip.
    void SetPositionOnStrand(float position) { positionOnStrand_ = position; }
    float GetPositionOnStrand() const { return positionOnStrand_; }

    /// How far a control point reaches, as a share of the guide.
    void SetInfluence(float influence) { influence_ = influence; }
    float GetInfluence() const { return influence_; }

    /// Scales the weights along each guide. Borrowed, and may be null.
    void SetStrandStrengthAttenuationDiagram(const RampFunction* ramp) { strandStrengthAttenuationDiagram_ = ramp; }
    const RampFunction* GetStrandStrengthAttenuationDiagram() const { return strandStrengthAttenuationDiagram_; }

    void SetUseSmoothFalloff(bool use) { useSmoothFalloff_ = use; }
    bool GetUseSmoothFalloff() const { return useSmoothFalloff_; }

    /// The field of `MoveElastic`, for the owner to set up.
    RegularizedKelvinlet kelvinlet_;

private:
    int GetStrandCount() const { return static_cast<int>(influenceRanges_.size()); }

    /// Where a guide's control point sits along it, from 0 to 1.
    float GetPositionAlongStrand(int controlPoint) const;

    float GetFalloff(float distance, float segmentLength) const;
    void ComputeWeights(int strand, Span<float> weights) const;
    Vector3f GetAverage(int first, int last, bool all) const;

    /// Lets a guide's handles follow its edited points, without reading its weights again.
    void FollowPoints(int strand, Span<const Vector3f> points, const Xform3f& pointsToObject);

    std::vector<Vector3f> controlPoints_;
    std::vector<InfluenceRange> influenceRanges_;
    std::vector<bool> controlPointSelection_;
    float positionOnStrand_ = 1;
    float influence_ = 1;
    int countPerStrand_ = 1;
    bool useSoftSelection_ = false;
    int softSelectionRingCount_ = 0;
    float softSelectionReach_ = 0;
    std::map<int, int> softSelectionSources_;
    const RampFunction* strandStrengthAttenuationDiagram_ = nullptr;
    bool useSmoothFalloff_ = true;
};

}  // namespace Quorvel::Plumara
