#pragma once

#include <vector>

#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Straightens the kinks of the guides under the brush: through the guide optimiser, or by pulling them towards a
/// smoothed copy of their shape at the press.
class Smooth : public Base {
public:
    explicit Smooth(Parameters& parameters) : Base(parameters) {}

    std::wstring GetBrushName() const override { return L"Smooth"; }
    std::wstring GetUndoText() override { return L"Pl: Smooth strands"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Makes the smoothed shape of a strand, once a stroke.
    void ValidateSplineCache(int strand);
    void SmoothGuides(const Vector3f& drag, float amount, const std::vector<int>& strands);

private:
    void ResetCache();
    void SmoothBothSides(const Vector2f& previous, const Vector2f& current);

    /// One smoothed shape a strand, empty until it is needed.
    std::vector<ArcLength> splineCache_;
    /// The editor's editable guides at the press.
    IHair* guides_ = nullptr;
};

}  // namespace Quorvel::Plumara::Brushes
