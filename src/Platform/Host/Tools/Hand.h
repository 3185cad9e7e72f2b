#pragma once

#include <optional>

#include "Platform/Host/Tools/ToolData.h"

/// What the artist does by hand in the viewport (`GetViewport`), to the active document and with its present tool.
/// Each asks the main loop for an evaluation when it may have changed something.
namespace Host {

/// Tells the tool, and highlights the handle of the active object that is there; gives the tool's answer.
bool MoveCursor(double x, double y, int qualifiers = 0);
/// Takes the cursor out of the view.
bool RemoveCursor();

/// Presses where the path begins and drags along it. A plug-in's tool gets the gesture; with a tool of the host, a
/// handle of the active object is dragged as one undo step. False when nothing took it. The cursor is not moved first.
bool PressMouse(const MouseGesture& gesture);
/// Moves the cursor to the beginning of the path, then presses.
bool DragMouse(const MouseGesture& gesture);

/// Offers a key to the scene hooks, then to the tool. Delete and backspace, when left over, delete the selected
/// objects.
bool PressKey(int key, int qualifiers = 0);

/// Drags the size or the strength of the tool's brush by some pixels; gives the record after that step, without its
/// curve, or none when the tool does not allow it.
std::optional<ToolResizeData> ResizeBrush(int delta, bool horizontal);

/// Drags an object through world matrices as one undo step, between `MSG_MOVE_START` and `MSG_MOVE_FINISHED`, and
/// evaluates at each. False for an object that has a protection tag.
bool DragObject(BaseObject& object, std::span<const Matrix> path);

}  // namespace Host
