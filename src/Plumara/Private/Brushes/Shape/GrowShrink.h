#pragma once

#include <vector>

#include "Plumara/Private/Brushes/ArcLength.h"
#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Lengthens the guides under the press by dragging up and shortens them by dragging down. Every step lays them anew
/// along their shapes at the press, so a drag back to the press height gives their lengths back.
class GrowShrink : public Base {
public:
    static constexpr int CursorNumber = 2;

    explicit GrowShrink(Parameters& parameters) : Base(parameters) {}

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Grow/Shrink"; }
    std::wstring GetUndoText() override { return L"Pl: Change hair length"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// The present shapes of the listed guides.
    void GeneratedCachedStrips(const std::vector<int>& strands, std::vector<ArcLength>& strips) const;
    /// Sets the lengths of the listed guides from their cached shapes and the drag.
    void ScaleGuides(const Vector2f& previous, const Vector2f& current, bool shrink, const std::vector<int>& strands,
                     const std::vector<ArcLength>& strips) const;

    float GetLengthScale() const { return lengthScale_; }

private:
    /// The change of length that a drag asks for: up grows, and with absolute drags `shrink` decides the direction.
    float GetStep(const Vector2f& previous, const Vector2f& current, bool shrink) const;
    void CacheStrips();
    void Grow(const Vector2f& previous, const Vector2f& current, bool shrink);

    std::vector<ArcLength> strips_;
    std::vector<ArcLength> mirrorStrips_;
    float lengthScale_ = 0;
};

}  // namespace Quorvel::Plumara::Brushes
