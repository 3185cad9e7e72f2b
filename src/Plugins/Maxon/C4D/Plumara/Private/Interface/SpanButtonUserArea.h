#pragma once

#include "Platform/Host/Dialogs/GeUserArea.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A bar whose colour and text tell whether something is on. A click is reported to its dialog.
class SpanButtonUserArea : public GeUserArea {
public:
    /// Without a text for off, the one for on serves both states.
    void SetText(const String& onText, const String& offText);
    void SetBool(bool isOn);

    void DrawMsg(int x1, int y1, int x2, int y2, const BaseContainer& message) override;
    bool InputEvent(const BaseContainer& input) override;

private:
    bool isOn_ = false;
    String onText_, offText_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
