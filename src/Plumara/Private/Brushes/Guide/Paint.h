#pragma once

#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Paints the editor's selected channel on the guides under the brush: blending towards the paint value, or adding.
/// A channel shown as positions gets where along the guide the brush reaches.
class Paint : public Base {
public:
    static constexpr int CursorNumber = 4;

    explicit Paint(Parameters& parameters);

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Paint"; }
    std::wstring GetUndoText() override { return L"Pl: Paint channel"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Paints the listed guides by a step from the drag.
    void PaintGuides(const Vector2f& previous, const Vector2f& current, const std::vector<int>& strands) const;

private:
    /// Picks, weights and paints; false when there was nothing to paint with or on.
    bool PaintStep(const Vector2f& previous, const Vector2f& current);
    /// The plane through the anchor, facing away from the viewer.
    void FaceAwayAtAnchor();
    void PaintStrandChannel(IHair& guides, int strand, float amount, const std::vector<float>& weights) const;
    void PaintVertexChannel(IHair& guides, int strand, float amount, const std::vector<float>& weights) const;
};

}  // namespace Quorvel::Plumara::Brushes
