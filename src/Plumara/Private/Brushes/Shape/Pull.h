#pragma once

#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"

namespace Quorvel::Plumara::Brushes {

/// Stands the guides under the brush up: each segment turns towards the surface normal at its guide's root.
class Pull : public Base {
public:
    static constexpr int CursorNumber = 3;

    /// Announces shape changes only.
    explicit Pull(Parameters& parameters) : Base(parameters) { changedComponents_.roots = false; }

    CursorHandle GetCursor() const override { return AskCursor(CursorNumber); }
    std::wstring GetBrushName() const override { return L"Pull"; }
    std::wstring GetUndoText() override { return L"Pull hair"; }
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

    /// Turns the listed guides towards their root normals by `amount`. A guide whose normal cannot be found, for want
    /// of frames and of a mesh, stays as it is.
    void PullGuides(const std::vector<int>& strands, const Xform3f& frame, float amount) const;

private:
    void PullBothSides(const Vector2f& previous, const Vector2f& current) const;
    /// The root normal in object space, not normalised; false when it cannot be found.
    bool GetRootNormal(const IHair& guides, int strand, const Xform3f& strandToObject, Vector3f& normal) const;
};

}  // namespace Quorvel::Plumara::Brushes
