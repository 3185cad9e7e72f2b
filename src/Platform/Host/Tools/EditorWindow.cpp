/*
 * Plays a stored gesture back through relative movements: after `MouseDragStart`, each `MouseDrag`
 * hands out one more point until the path ends.
 */
#include "Platform/Host/Tools/EditorWindow.h"

#include <utility>

void EditorWindow::MouseDragStart(int button, double x, double y) {
    isDragging_ = (button == KEY_MLEFT && gesture_.button == BFM_INPUT_MOUSELEFT) ||
                  (button == KEY_MRIGHT && gesture_.button == BFM_INPUT_MOUSERIGHT);
    x_ = x;
    y_ = y;
}

MOUSEDRAGRESULT EditorWindow::MouseDrag(double* dx, double* dy, BaseContainer* channels) {
    *dx = *dy = 0;
    // `position_` is still the point given by the previous call, which the tool has handled by
    // now. Index 0, the press, is not reported.
    if (isDragging_ && position_ > 0 && gesture_.afterMove) gesture_.afterMove(position_);
    if (!isDragging_ || position_ + 1 >= int(gesture_.path.size())) return MouseDragEnd();

    // With `x_` at 10 and the next point at 14, `dx` becomes 4 and `x_` 14.
    const Host::MouseGesture::Point& point = gesture_.path[++position_];
    *dx = point.x - std::exchange(x_, point.x);
    *dy = point.y - std::exchange(y_, point.y);
    if (channels) {
        channels->SetInt32(BFM_INPUT_QUALIFIER, gesture_.qualifiers);
        channels->SetFloat(BFM_INPUT_VALUE_REAL, point.pressure);
    }
    return MOUSEDRAGRESULT::CONTINUE;
}

MOUSEDRAGRESULT EditorWindow::MouseDragEnd() {
    isDragging_ = false;
    return gesture_.escapes ? MOUSEDRAGRESULT::ESCAPE : MOUSEDRAGRESULT::FINISHED;
}
