#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraSurfaceDragTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Places a sink of the selected surface comb modifier: its root where the drag starts on the mesh, its tip where the
/// cursor goes.
class SurfaceCombSinkTool : public PlumaraSurfaceDragTool {
public:
    int GetToolPluginId() override;
    String GetResourceSymbol() override { return "BSurfaceCombSinkTool"; }
    const std::vector<int>& GetOperatorPluginIds() const override;
};

bool RegisterSurfaceCombSinkTool();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
