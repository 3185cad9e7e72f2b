#pragma once

#include "NativeTools/Span.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Editing/RegularizedKelvinlet.h"

namespace Quorvel::Plumara::Brushes {

/// The combing brushes, which either move the points under the brush (the classic way) or, with the elastic setting,
/// deform every guide by a Kelvinlet field whose centre lies on the brush plane and whose load comes from the drag.
class ElasticBase : public Base {
public:
    explicit ElasticBase(Parameters& parameters);

    /// With the elastic setting every visible, unfrozen guide is affected, wherever the cursor is.
    bool UpdateAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection) override;
    /// The elastic rule whatever the setting: every visible, unfrozen guide, and only the selected ones where the
    /// brush affects only those and the selection is not ignored. The cursors do not matter.
    bool ElasticUpdateAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection);

protected:
    /// Starts an elastic stroke; false when the press picked no depth for the brush plane.
    bool ElasticPreCompute(const Vector2f& press);
    void ElasticBrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons);
    /// Loads the field from the press (or the previous cursor, with a moving centre) to the current cursor.
    void DoMove(const Vector2f& previous, const Vector2f& current);
    void ElasticPostCompute();

    /// Where the ray through a pixel meets the brush plane, in world space.
    Vector3f GetBrushPlanePoint(const Vector2f& cursor) const;

    /// Deforms the strands by the field in the guides' object space: `forceScale` scales the drag, which a grab
    /// takes as its force; the other loads take `amount`.
    void Apply(const Vector3f& planePoint, const Vector3f& drag, float forceScale, float amount, bool reverse,
               Span<const int> strands);
    /// The same with the field in the brush plane: points move in planes parallel to it.
    void Apply2d(const Vector3f& planePoint, const Vector3f& drag, float forceScale, float amount, bool reverse,
                 Span<const int> strands);

    bool IsElastic() const { return parameters_.GetUseElasticBrush(); }

    KelvinletType kelvinletType_ = KelvinletType::Grab;
    RegularizedKelvinlet kelvinlet_;

private:
    /// The field's settings that follow the parameters at every application.
    void ConfigureField(bool reverse);
    /// The centre of the load in object space: under the plane point, amid the guides' depth.
    Vector3f GetLoadCenter(const Vector3f& planePoint) const;
    /// The guides that the field deforms: those of the press while a fixed grab re-applies the whole drag.
    const IHair& GetSourceGuides() const;
    /// Restores lengths as the elastic brushes do and writes the strand into the editable guides.
    void FinishStrand(Span<const Vector3f> before, Span<Vector3f> points) const;
};

}  // namespace Quorvel::Plumara::Brushes
