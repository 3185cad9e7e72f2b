#pragma once

#include "Plumara/Private/Brushes/Elastic/ElasticBase.h"

namespace Quorvel::Plumara::Brushes {

/// Combs the strands that the cursor passes over along its drag, weighting them afresh at every step.
class Move : public ElasticBase {
public:
    static constexpr int CursorNumber = 3;

    /// Announces shape changes only.
    explicit Move(Parameters& parameters) : ElasticBase(parameters) { changedComponents_.roots = false; }

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Move"; }
    std::wstring GetUndoText() override { return L"Pl: Comb hair"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

private:
    void Comb(const Vector2f& previous, const Vector2f& current);
};

}  // namespace Quorvel::Plumara::Brushes
