#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The brush tool with the select brush, a circle of the modifier's select radius. It also selects the guides that the
/// clump modifier clumps.
class EditGuidesSelectStrandsTool : public EditGuidesBrushTool {
public:
    int GetToolPluginId() override;
    const std::vector<int>& GetOperatorPluginIds() const override;
    /// Puts the edit-guides modifier in the strands mode unless it is in the roots mode, and the clump modifier in
    /// its selecting mode.
    void ConfigurePlumaraToolOperator(BaseObject* op) const override;

protected:
    void UpdateBrushParameters(IBrushUser& user) override;
    void DrawBrush(BaseDraw* view) override;
};

/// Selects the strands within a rectangle dragged out on the screen, once the button is let go.
class EditGuidesSelectStrandsRectTool : public EditGuidesSelectStrandsTool {
public:
    int GetToolPluginId() override;
    /// The rectangle during a drag, and the zero vector otherwise.
    Vector GetRectSize() const;

protected:
    bool ApplyAfterRelease() override { return true; }
    void UpdateBrushParameters(IBrushUser& user) override;
    /// Applies the square brush once, at the rectangle's centre.
    bool MoveBrush(BaseDocument* doc, Quorvel::Plumara::Brushes::ModifierButtons buttons) override;
    void DrawBrush(BaseDraw* view) override;
};

bool RegisterEditGuidesSelectStrandsTool();
bool RegisterEditGuidesSelectStrandsRectTool();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
