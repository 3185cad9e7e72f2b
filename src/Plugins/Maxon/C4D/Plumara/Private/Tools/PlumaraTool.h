#pragma once

#include <vector>

#include "Platform/Host/Tools/ToolData.h"
#include "Platform/Host/Values/Matrix.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/IOperatorTool.h"

class C4DObjectList;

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

    /// Puts the cursor's pixel and what lies under it in the status bar.
    void MouseStatus(BaseDocument* doc, BaseDraw* view, int x, int y);
    /// The nearest object at a pixel, with the world point of its surface there; null when there is none.
    BaseObject* GetTopmostObject(BaseDocument* doc, BaseDraw* view, int x, int y, C4DObjectList& objects,
                                 Vector& position);
    /// The world point of a pixel at a depth that `projection` gave; the origin for a view without area.
    static Vector GetWorldCoordinates(const BaseDraw* view, const Matrix4d& projection, double x, double y, double z);

protected:
    /// Where the cursor is, as the start of a tool's cursor feedback makes it out.
    enum class CursorPlace { NoOperator, Left, InView };
    /// The start of the cursor feedback that the tools share: without an operator the tool is inactive; once the
    /// cursor has left the view, the tool forgets the view and the status text is cleared; otherwise the tool takes
    /// the view.
    CursorPlace TakeCursor(bool hasOperator, BaseDraw* view, const BaseContainer& info);
    /// Remembers the view in which the cursor was last seen; null once it has left.
    virtual void UpdateActiveView(BaseDraw* /*view*/) {}

    /// Null unless the active object is an operator of the tool's types.
    PlOperator* GetSelectedOperator(const BaseDocument* doc) const;
    BaseObject* GetSelectedOperatorNode(const BaseDocument* doc) const;
    /// The name under which the tool is registered.
    String GetToolName();
    /// What the status bar says while no operator is selected: nothing.
    void DisplayInactiveStatusBarMessage() {}
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
