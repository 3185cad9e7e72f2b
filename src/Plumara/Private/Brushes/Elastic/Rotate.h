#pragma once

#include "Plumara/Private/Brushes/Elastic/TurningBrush.h"

namespace Quorvel::Plumara::Brushes {

/// Swirls the strands about the press point: up the screen one way, down the other; elastically, a twist.
class Rotate : public TurningBrush {
public:
    static constexpr int CursorNumber = 6;

    explicit Rotate(Parameters& parameters) : TurningBrush(parameters, KelvinletType::Twist, &RotateGuides) {}

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Rotate"; }
    std::wstring GetUndoText() override { return L"Pl: Comb-rotate"; }

    /// Around the centre, turned a little inwards so that strands curl rather than orbit.
    static Vector3f RotateGuides(const Vector3f& point, float sign) {
        return {-point.x() - sign * point.y(), sign * point.x() - point.y(), 0};
    }
};

}  // namespace Quorvel::Plumara::Brushes
