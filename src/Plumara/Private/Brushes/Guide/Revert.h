#pragma once

#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Blends the guides under the brush back towards the shapes that they had before any recorded edit.
class Revert : public Base {
public:
    explicit Revert(Parameters& parameters) : Base(parameters) {}

    std::wstring GetBrushName() const override { return L"Revert"; }
    std::wstring GetUndoText() override { return L"Pl: Revert guides"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Blends the listed guides towards the same guides, by id, of the reference. Guides that it lacks, or that have
    /// another number of points there, stay as they are.
    void RevertGuides(const std::vector<int>& strands) const;

private:
    void RevertBothSides(const Vector2f& previous, const Vector2f& current);

    /// The editor's input guides, from the press on; the editor's.
    const IHair* referenceGuides_ = nullptr;
};

}  // namespace Quorvel::Plumara::Brushes
