#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Plants one guide where the artist clicks on the distribution mesh of the selected edit-guides modifier.
class EditGuidesPlantGuideTool : public PlumaraTool {
public:
    int GetToolPluginId() override;
    String GetResourceSymbol() override { return "BEditGuides"; }
    const std::vector<int>& GetOperatorPluginIds() const override;
    /// Puts the modifier in the roots mode.
    void ConfigurePlumaraToolOperator(BaseObject* op) const override;

    bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* view, double x, double y,
                       BaseContainer& info) override;
    bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                    const BaseContainer& input) override;

private:
    int x_ = 0, y_ = 0;
};

bool RegisterEditGuidesPlantGuideTool();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
