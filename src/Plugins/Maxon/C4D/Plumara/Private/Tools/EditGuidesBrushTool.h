#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DView3d.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraTool.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class IBrushUser;

/// Brushes the guides of the selected edit-guides modifier. The tool holds no brush mathematics: it fills the brush
/// engine's parameters from the modifier, turns the mouse into the brush's stroke, and wraps each stroke in one undo
/// step of the modifier. The stroke reaches the modifier as a delta when the brush commits at its end; meanwhile the
/// modifier shows the guides being edited.
class EditGuidesBrushTool : public PlumaraTool {
public:
    static constexpr int SizeValue = 2002, StrengthValue = 2003;

    /// The engine's settings, one for all brush tools, which overwrite each other's.
    static Quorvel::Plumara::Brushes::Parameters& GetBrushParameters();

    int GetToolPluginId() override;
    String GetResourceSymbol() override { return "BEditGuides"; }
    const std::vector<int>& GetOperatorPluginIds() const override;
    /// Puts the modifier in the brush mode.
    void ConfigurePlumaraToolOperator(BaseObject* op) const override;

    bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* view, double x, double y,
                       BaseContainer& info) override;
    bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                    const BaseContainer& input) override;
    bool KeyboardInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                       const BaseContainer& input) override;
    TOOLDRAW Draw(BaseDocument* doc, BaseContainer& data, BaseDraw* view, BaseDrawHelp* help, BaseThread* thread,
                  TOOLDRAWFLAGS flags) override;
    bool Message(BaseDocument* doc, BaseContainer& data, int type, void* messageData) override;

protected:
    IBrushUser* GetBrushUser(const BaseDocument* doc) const;
    /// Fills the parameters from the selected modifier; false without one.
    bool UpdateBrushParameters(const BaseDocument* doc);
    /// What a subclass changes in the set-up.
    virtual void UpdateBrushParameters(IBrushUser& user);
    /// A brush that is applied once, at the release.
    virtual bool ApplyAfterRelease() { return false; }
    /// One step of the drag; false ends it.
    virtual bool MoveBrush(BaseDocument* doc, Quorvel::Plumara::Brushes::ModifierButtons buttons);
    virtual void DrawBrush(BaseDraw* view);

    void UpdateActiveView(BaseDraw* view) override;
    void UpdateBrushParametersSurfaceMesh();
    /// The keys as the brush takes them. `clearSelection`, when given, tells whether a select stroke starts afresh.
    Quorvel::Plumara::Brushes::ModifierButtons GetModifierButtons(const BaseContainer& message,
                                                                  bool* clearSelection = nullptr) const;
    bool ModifyBrushSize(const BaseDocument* doc, int step, int qualifiers);
    /// Extends the changes of the stroke's selection to whole strand groups.
    void ModifySelectionByGroup();

    /// The modifier's brush falloff mirrored, as a resize shows it; null when the node has none.
    const SplineData* AllocFalloffData(const BaseList2D* node);

    C4DView3d view3d_;
    BaseDraw* activeView_ = nullptr;
    double startX_ = 0, startY_ = 0, x_ = -1, y_ = -1, previousX_ = 0, previousY_ = 0;
    bool isDragging_ = false;
    bool areParametersValid_ = false;
    /// The curve of the resize under way.
    GeData falloff_;
};

bool RegisterEditGuidesBrushTool();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
