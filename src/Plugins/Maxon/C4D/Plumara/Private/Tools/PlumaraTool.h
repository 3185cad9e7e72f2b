#pragma once

#include <vector>

#include "Platform/Host/Tools/ToolData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/IOperatorTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class PlOperator;

/// A tool of the viewport that works on one operator: the document's active object, when its type is one of the
/// tool's operator types.
class PlumaraTool : public DescriptionToolData, public IOperatorTool {
public:
    /// The operator types of a tool that has been initialised once; empty for any other.
    static std::vector<int> GetOperatorPluginIds(int toolId);

    /// Records the tool's operator types, which `GetState` reads. Fails while no such operator is active.
    bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* thread) override;
    int GetState(BaseDocument* doc) override;

    using IOperatorTool::GetOperatorPluginIds;

protected:
    /// Null unless the active object is an operator of the tool's types.
    PlOperator* GetSelectedOperator(const BaseDocument* doc) const;
    BaseObject* GetSelectedOperatorNode(const BaseDocument* doc) const;
    /// The name under which the tool is registered.
    String GetToolName();
    /// What the status bar says while no operator is selected: nothing.
    void DisplayInactiveStatusBarMessage() {}
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
