#pragma once

#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Shortens the guides where the brush's outline crosses them; a click cuts at once.
class Cut : public Base {
public:
    static constexpr int CursorNumber = 0;

    explicit Cut(Parameters& parameters);

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Cut"; }
    std::wstring GetUndoText() override { return L"Pl: Cut hair"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Cuts the listed guides at the crossing that their weights give.
    void CutGuides(const std::vector<int>& strands) const;

private:
    void CutBothSides() const;
};

}  // namespace Quorvel::Plumara::Brushes
