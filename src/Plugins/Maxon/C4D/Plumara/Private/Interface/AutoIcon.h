#pragma once

#include <memory>

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An icon from the plug-in's resources. It converts to what the host's registration functions take.
class AutoIcon {
public:
    /// A name without a file gives an empty bitmap.
    explicit AutoIcon(const String& name, bool selected = false);

    /// "icons/<name>.png" in the resource folder, or "icons/<name>Selected.png".
    static String MakePath(const String& name, bool selected);

    /// Never null.
    const std::shared_ptr<BaseBitmap>& GetBitmap() const { return bitmap_; }
    operator PluginIcon() const { return bitmap_; }

private:
    std::shared_ptr<BaseBitmap> bitmap_ = std::make_shared<BaseBitmap>();
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
