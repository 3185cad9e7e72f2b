#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraSurfaceDragTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Draws a parting of the selected hair-from-guides modifier: from where the drag starts on its mesh, as far as the
/// cursor goes.
class PartingTool : public PlumaraSurfaceDragTool {
public:
    int GetToolPluginId() override;
    String GetResourceSymbol() override { return "BPartingTool"; }
    const std::vector<int>& GetOperatorPluginIds() const override;
};

bool RegisterPartingTool();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
