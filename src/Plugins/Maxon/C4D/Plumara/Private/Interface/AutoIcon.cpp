#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"

#include "Platform/Host/Plugins/Module.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Icons are drawn for screens with two pixels to the point.
constexpr double IconPixelRatio = 2;

}  // namespace

AutoIcon::AutoIcon(const String& name, bool selected) {
    bitmap_->Init(Filename(MakePath(name, selected)));
    bitmap_->SetData(BASEBITMAP_DATA_GUIPIXELRATIO, IconPixelRatio);
}

String AutoIcon::MakePath(const String& name, bool selected) {
    return (GeGetPluginResourcePath() + "icons" + Filename(name + (selected ? "Selected.png" : ".png"))).GetString();
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
