#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/View/BaseDraw.h"

/// What a redraw leaves out.
enum class DRAWFLAGS { NONE = 0 };

/// Evaluates the active document and draws it into the viewport at once, as a tool does while it drags.
bool DrawViews();

namespace Host {

/// From the front, a little from the right and from above.
inline constexpr Vector DefaultViewSide(0.55, 0.4, -1);

/// The application's one viewport. It shows the active document.
BaseDraw& GetViewport();
void ResetViewport();

/// Replaces a view's recording with its document as that was last evaluated: the polygons and lines of the visible
/// objects, their plug-ins' drawing, the scene hooks' and the tool's. Gives "Name could not be drawn" for the first
/// object whose plug-in answered `DRAWRESULT::FAILURE`, and else nothing. A modifier is named "Parent: Modifier". An
/// object that failed to draw may answer `MSG_GETDRAWFAILURE`, right after, with true and why in the `String` that the
/// message points to: "Name could not be drawn: reason".
String DrawDocument(BaseDraw& view);

/// Moves a view's camera so that all that its document draws is seen, from the given side.
void FrameDocument(BaseDraw& view, const Vector& direction = DefaultViewSide);

/// Draws a view's document, framed unless the camera has been set, and makes a picture of it. `failure`, when given,
/// receives what `DrawDocument` gives: a picture without what failed to draw is not the scene.
BaseBitmap TakePicture(BaseDraw& view, String* failure = nullptr);

}  // namespace Host
