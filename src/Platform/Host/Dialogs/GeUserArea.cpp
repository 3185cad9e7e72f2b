/*
 * Records what an area draws as a list of shapes. `Redraw` empties the list and resets the
 * clipping region before `DrawMsg` runs, and each drawing method then appends one shape cut to
 * that region.
 */
#include "Platform/Host/Dialogs/GeUserArea.h"

#include <algorithm>

#include "Platform/Host/Dialogs/GeDialog.h"

void GeUserArea::SendParentMessage(const BaseContainer& message) {
    BaseContainer result;
    if (dialog_) dialog_->Message(message, result);
}

void GeUserArea::Redraw() {
    if (!dialog_) return;
    shapes_.clear();
    SetClippingRegion(0, 0, width_, height_);
    DrawMsg(0, 0, width_ - 1, height_ - 1, {});
}

void GeUserArea::DrawRectangle(int x1, int y1, int x2, int y2) {
    shapes_.push_back({.kind = Shape::Kind::Rectangle, .bounds = Clip(x1, y1, x2, y2), .color = pen_});
}

void GeUserArea::DrawText(const String& text, int x, int y, int alignment) {
    shapes_.push_back({Shape::Kind::Text, Clip(x, y, x, y), textColor_, text, alignment});
}

void GeUserArea::DrawBorder(int style, int x1, int y1, int x2, int y2) {
    shapes_.push_back({.kind = Shape::Kind::Border, .bounds = Clip(x1, y1, x2, y2), .style = style});
}

// Bounds are inclusive: an area 100 wide has a region from 0 to 99, so a rectangle from -5 to 120
// is kept as 0 to 99.
std::array<int, 4> GeUserArea::Clip(int x1, int y1, int x2, int y2) const {
    return {std::max(x1, clip_[0]), std::max(y1, clip_[1]), std::min(x2, clip_[2]), std::min(y2, clip_[3])};
}
