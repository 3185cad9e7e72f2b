#pragma once

#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Brushes/Guide/GuideEdits.h"

namespace Quorvel::Plumara::Brushes {

/// Selects the guides that the brush passes over: replacing the selection, adding to it or taking from it by the
/// buttons held. Per-strand channel 0 follows, 1 on the selected guides and 0 on the others.
class Select : public Base {
public:
    Select(Parameters& parameters, ModifierButtons addButtons, ModifierButtons removeButtons);

    std::wstring GetBrushName() const override { return L"Select"; }
    std::wstring GetUndoText() override { return L"Pl: Select guides"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Combines the picked guides, and the mirrored ones, with the selection.
    void SelectFromList(ModifierButtons buttons);

private:
    GuideEdits::SelectButtons buttons_;
};

}  // namespace Quorvel::Plumara::Brushes
