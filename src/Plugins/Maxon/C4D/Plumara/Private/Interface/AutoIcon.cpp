/*
 * Loads named PNG icons from the plugin's resource folder and answers the host's requests for
 * button pictures. A selected icon comes from its own file when there is one; otherwise the plain
 * icon is loaded and MakeSelected paints a highlight behind it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Plugins/Module.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// Icons are drawn for screens with two pixels to the point.
constexpr double IconPixelRatio = 2;

constexpr int SelectedFrameWidth = 2;
constexpr int Full = 255;

}  // namespace

AutoIcon::AutoIcon(const String& name, bool selected) {
    bitmap_->Init(Filename(MakePath(name, selected)));
    bitmap_->SetData(BASEBITMAP_DATA_GUIPIXELRATIO, IconPixelRatio);
}

String AutoIcon::MakePath(const String& name, bool selected) {
    return (GeGetPluginResourcePath() + "icons" + Filename(name + (selected ? "Selected.png" : ".png"))).GetString();
}

bool AutoIcon::BitmapButton_GetBitmap(DescriptionGetBitmap* request, int buttonId, const String& name, bool selected) {
    // False tells the caller that the request was not answered, be it for another button or for an
    // icon without a file.
    if (!request || request->id[0].id != buttonId) return false;
    const bool hasOwnFile = GeFExist(MakePath(name, selected));
    if (!hasOwnFile && !GeFExist(MakePath(name, false))) return false;

    // Without a file of its own for the selected state, this loads the plain icon, which the next
    // line then alters in place.
    request->bitmap = AutoIcon(name, selected && hasOwnFile).GetBitmap();
    if (!hasOwnFile) MakeSelected(*request->bitmap);
    return true;
}

// Blends the icon over a yellow ground with a red frame two pixels wide. An icon without alpha is
// left alone, since no ground would show through it.
void AutoIcon::MakeSelected(BaseBitmap& bitmap) {
    if (!bitmap.HasAlpha()) return;
    const auto isInside = [](int position, int size) {
        return position >= SelectedFrameWidth && position < size - SelectedFrameWidth;
    };

    for (int y = 0; y < bitmap.GetBh(); ++y) {
        for (int x = 0; x < bitmap.GetBw(); ++x) {
            const BaseBitmap::Pixel pixel = bitmap.GetPixel(x, y);
            const float opacity = pixel.a / float{Full};
            const auto over = [&](int icon, int ground) {
                // At alpha 0 the result is the ground alone, at 255 the icon alone.
                return static_cast<int>(ground * (1 - opacity)) + static_cast<int>(icon * opacity);
            };
            // Red is full and blue is 0 everywhere, so green alone tells frame from ground. In an
            // icon 64 pixels wide, columns 2 to 61 are inside.
            const int groundGreen = isInside(x, bitmap.GetBw()) && isInside(y, bitmap.GetBh()) ? Full : 0;
            bitmap.SetPixel(x, y, over(pixel.r, Full), over(pixel.g, groundGreen), over(pixel.b, 0));
            // The ground is already mixed into the colour, so the pixel must become opaque for it
            // to be seen.
            bitmap.SetAlphaPixel(x, y, Full);
        }
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
