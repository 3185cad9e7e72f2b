#pragma once

#include <mutex>
#include <vector>

#include "Geometry/Native/Interpolation.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/Ramps/IRamp.h"

namespace Quorvel::Plumara {

class CurveDiagramData;

class ICurveDiagramOwner {
public:
    virtual void CurveChanged(const CurveDiagramData& curve) = 0;

protected:
    ~ICurveDiagramOwner() = default;
};

/// The engine's own ramp, with the editing operations of a curve widget.
///
/// The first and the last knot are guards outside [0, 1] that give the cubic spans at the ends a neighbour.
/// Many threads may evaluate a curve while nobody changes it.
class CurveDiagramData : public RampFunction {
public:
    using ControlPoint = Geometry::ControlPoint;

    /// The falling ramp.
    CurveDiagramData();

    /// Copies the knots alone: neither the owner nor an edit in progress.
    CurveDiagramData(const CurveDiagramData& other);
    CurveDiagramData& operator=(const CurveDiagramData& other);

    float Evaluate(float x) const override { return Geometry::EvaluateAsProfileCurve(knots_, x); }

    /// The curve as an `IRamp`, which lives as long as the curve does.
    IRamp& GetRamp() { return ramp_; }
    const IRamp& GetRamp() const { return ramp_; }

    virtual ICurveDiagramOwner* GetOwner() const { return owner_; }
    void SetOwner(ICurveDiagramOwner* owner) { owner_ = owner; }

    /// From 0 up to 1, or from 1 down to 0.
    void SetRamp(bool rising);
    void SetFlat(float value);

    const std::vector<ControlPoint>& GetKnots() const { return knots_; }

    /// Takes the knots as they are, guards included. Follow it with `ValidateCache`.
    void SetKnots(const std::vector<ControlPoint>& knots, bool notify);

    void InvalidateCache() { isCacheValid_ = false; }
    void ValidateCache();

    /// Writes the position and the value of each knot but the guards. Interpolations are not stored.
    void Save(std::vector<float>& data) const;

    /// Reads what `Save` wrote. Empty data leaves the knots as they are.
    void Load(Span<const float> data);

    void SetPointSelectThresholdRadius(float radius) { pointSelectThresholdRadius_ = radius; }

    /// Makes the knot near `x` current, or adds one. Returns its index, or -1.
    /// With `positiveOnly` a negative `y` becomes 0, or with `mirrorNegative` too its opposite.
    int SetCurPt(float x, float y, bool addIfNotFound, bool positiveOnly, bool notify, bool mirrorNegative);

    /// Moves the current knot. Returns its new index, or -1.
    int MoveCurPt(float x, float y, bool positiveOnly, bool notify, bool mirrorNegative);

    void EraseCurPt(bool notify);
    void SetCurPtInterp(Geometry::Interpolation interpolation, bool notify);

    /// A drag is `BeginMove`, any number of moves, then `EndMove` to keep them or `CancelMove` to undo them.
    void BeginMove() { knotsBeforeMove_ = knots_; }
    void EndMove() {}
    void CancelMove();

    /// The uniform Catmull-Rom spline from the second of `count` values to the last but one. Throws for fewer than 4.
    static float GetSplinePoint(float x, const float* values, unsigned count);

    /// Orders knots by position, and those at one position by id.
    static bool PosCompareFunc(const ControlPoint& a, const ControlPoint& b);

private:
    class RampImpl final : public IRamp {
    public:
        explicit RampImpl(CurveDiagramData& curve) : curve_(curve) {}

        float Evaluate(float x) const override { return curve_.Evaluate(x); }
        std::vector<float> GetDataAsVector() const override;
        void SetData(Span<const float> data) override { curve_.Load(data); }

    private:
        CurveDiagramData& curve_;
    };

    void SetThreeKnots(float atRoot, float inMiddle, float atTip);

    /// Numbers the knots by their index, which lets an edit find its knot again after a sort.
    void RebuildCache();
    void FinishChange(bool notify);

    /// Whether there is a current knot; an index that names none becomes -1.
    bool CheckCurrentKnot();
    void SortAndFollowCurrentKnot();

    /// Copies one field of the current knot to the guards next to it.
    template <class Field>
    void CopyToAdjacentGuards(Field ControlPoint::*field);

    std::mutex mutex_;
    bool isCacheValid_ = false;
    std::vector<ControlPoint> knotsBeforeMove_;
    int currentPointIndex_ = -1;
    ICurveDiagramOwner* owner_ = nullptr;
    float pointSelectThresholdRadius_ = 0.05f;
    std::vector<ControlPoint> knots_;
    RampImpl ramp_{*this};
};

}  // namespace Quorvel::Plumara
