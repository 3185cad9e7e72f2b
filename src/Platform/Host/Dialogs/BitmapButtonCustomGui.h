#pragma once

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Dialogs/CustomGui.h"

inline constexpr int CUSTOMGUI_BITMAPBUTTON = 1000479;

/// A picture that is a button when its settings hold `BITMAPBUTTON_BUTTON`.
class BitmapButtonCustomGui : public iCustomGui {
public:
    explicit BitmapButtonCustomGui(const BaseContainer& settings)
        : tooltip_(settings.GetString(BITMAPBUTTON_TOOLTIP)), isButton_(settings.GetBool(BITMAPBUTTON_BUTTON)) {}

    /// Keeps a copy.
    void SetImage(const BaseBitmap& image) { image_ = image; }
    const BaseBitmap& GetImage() const { return image_; }

    /// Whether it is shown pushed.
    void SetToggleState(bool isPushed) { isPushed_ = isPushed; }
    bool GetToggleState() const { return isPushed_; }

    const String& GetTooltip() const { return tooltip_; }
    bool IsButton() const { return isButton_; }

private:
    BaseBitmap image_;
    String tooltip_;
    bool isButton_;
    bool isPushed_ = false;
};
