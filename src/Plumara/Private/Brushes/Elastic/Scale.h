#pragma once

#include "Plumara/Private/Brushes/Elastic/TurningBrush.h"

namespace Quorvel::Plumara::Brushes {

/// Spreads the strands away from the press point or gathers them towards it; elastically, a scale or a pinch.
class Scale : public TurningBrush {
public:
    static constexpr int CursorNumber = 7;

    explicit Scale(Parameters& parameters) : TurningBrush(parameters, KelvinletType::Scale, &ScaleGuides) {}

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Scale"; }
    std::wstring GetUndoText() override { return L"Pl: Comb-scale"; }
    bool PreCompute(const Vector2f& cursor) override {
        kelvinletType_ = parameters_.GetPinch() ? KelvinletType::Pinch : KelvinletType::Scale;
        return TurningBrush::PreCompute(cursor);
    }

    /// Away from the centre when dragging up, towards it when dragging down.
    static Vector3f ScaleGuides(const Vector3f& point, float sign) { return {sign * point.x(), sign * point.y(), 0}; }
};

}  // namespace Quorvel::Plumara::Brushes
