/*
 * Paints a two-state bar and passes left clicks on to the dialog that holds it. It does not switch
 * itself: the click becomes an action message, and the state changes only when the owner calls
 * SetBool, which stores it and repaints.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/SpanButtonUserArea.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr Vector OnBackground(1, 1, 0), OnTextColor(0.2, 0.2, 0.2);
constexpr Vector OffBackground(0.42, 0.42, 0.42), OffTextColor(0.8, 0.8, 0.8);

}  // namespace

void SpanButtonUserArea::SetText(const String& onText, const String& offText) {
    onText_ = onText;
    offText_ = offText.IsEmpty() ? onText : offText;
}

void SpanButtonUserArea::SetBool(bool isOn) {
    isOn_ = isOn;
    Redraw();
}

void SpanButtonUserArea::DrawMsg(int x1, int y1, int x2, int y2, const BaseContainer&) {
    // Both corners are inside the region, so 0 to 299 is 300 pixels wide.
    SetClippingRegion(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    DrawSetPen(isOn_ ? OnBackground : OffBackground);
    DrawRectangle(x1, y1, x2, y2);
    DrawSetTextCol(isOn_ ? OnTextColor : OffTextColor);
    DrawText(isOn_ ? onText_ : offText_, x1 + GetWidth() / 2, y1 + GetHeight() / 2,
             DRAWTEXT_HALIGN_CENTER | DRAWTEXT_VALIGN_CENTER);
    DrawBorder(BORDER_ROUND, 0, 0, GetWidth() - 1, GetHeight() - 1);
}

bool SpanButtonUserArea::InputEvent(const BaseContainer& input) {
    if (input.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_MOUSE) return false;
    if (input.GetInt32(BFM_INPUT_CHANNEL) != BFM_INPUT_MOUSELEFT) return false;
    BaseContainer action(BFM_ACTION);
    // The dialog receives this as a command with the id of this area.
    action.SetInt32(BFM_ACTION_ID, GetId());
    SendParentMessage(action);
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
