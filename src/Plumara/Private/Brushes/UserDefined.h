#pragma once

#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Hands each drag step to the user's script brush: the strands under the brush, the drag in the guides' object
/// space, and a strength from the length of the step. With the line shape the whole stroke goes at the release.
///
/// A stroke announces shape changes only. Without a script brush, or with one that holds no valid script, it changes
/// nothing.
class UserDefined : public Base {
public:
    explicit UserDefined(Parameters& parameters);

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"UserDefined"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

private:
    static constexpr int CursorNumber = 3;

    /// Weights the picked strands and hands the step to the script, on both sides of the mirror.
    void ApplyStep(const Vector2f& previous, const Vector2f& current);
    void ApplyToStrands(const Vector3f& worldDirection, float strength, Span<const int> strands) const;
};

}  // namespace Quorvel::Plumara::Brushes
