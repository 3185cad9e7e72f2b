#pragma once

#include <memory>

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An icon from the plug-in's resources. It converts to what the host's registration functions take.
class AutoIcon {
public:
    /// A name without a file gives an empty bitmap.
    explicit AutoIcon(const String& name, bool selected = false);

    /// "icons/<name>.png" in the resource folder, or "icons/<name>Selected.png".
    static String MakePath(const String& name, bool selected);

    /// Answers the host's request for the picture of a button; false when it is about another or there is no file.
    /// A selected icon that has no file of its own is made from the normal one.
    static bool BitmapButton_GetBitmap(DescriptionGetBitmap* request, int buttonId, const String& name, bool selected);

    /// Lays an icon that has an alpha channel over yellow with a red frame.
    static void MakeSelected(BaseBitmap& bitmap);

    /// Never null.
    const std::shared_ptr<BaseBitmap>& GetBitmap() const { return bitmap_; }
    operator PluginIcon() const { return bitmap_; }

private:
    std::shared_ptr<BaseBitmap> bitmap_ = std::make_shared<BaseBitmap>();
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
