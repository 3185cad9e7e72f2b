#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class IPlumaraSurfaceDragToolUser;

/// A tool that places things on the distribution mesh of the selected operator: the press fixes a point on the mesh,
/// the first movement asks the operator for a new component there, and every movement updates it. The whole drag is
/// one undo step, which escape takes back.
class PlumaraSurfaceDragTool : public PlumaraTool {
public:
    bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* view, double x, double y,
                       BaseContainer& info) override;
    bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                    const BaseContainer& input) override;

protected:
    /// Null unless the selected operator places things through the tool.
    IPlumaraSurfaceDragToolUser* GetSelectedOperatorSurfaceToolUser(const BaseDocument* doc) const;
    void UpdateActiveView(BaseDraw* view) override { view_ = view; }

private:
    /// Where the cursor was last seen; null once it has left.
    BaseDraw* view_ = nullptr;
    /// The cursor's pixel at the last cursor feedback, which is where a press hits the mesh.
    int cursorX_ = 0, cursorY_ = 0;
    double startX_ = 0, startY_ = 0;
    double x_ = 0, y_ = 0;
    double previousX_ = 0, previousY_ = 0;
    /// The drag has asked the operator for its component, whatever the answer was.
    bool hasAskedForComponent_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
