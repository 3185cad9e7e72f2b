#pragma once

#include "Plumara/Private/Brushes/Elastic/ElasticBase.h"

namespace Quorvel::Plumara::Brushes {

/// Takes hold of the strands under the press and drags them along with the cursor, with the weights of the press.
class Grab : public ElasticBase {
public:
    static constexpr int CursorNumber = 1;

    explicit Grab(Parameters& parameters) : ElasticBase(parameters) {}

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Grab"; }
    std::wstring GetUndoText() override { return L"Pl: Grab hair"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;
};

}  // namespace Quorvel::Plumara::Brushes
