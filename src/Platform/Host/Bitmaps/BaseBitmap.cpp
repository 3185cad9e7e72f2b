#include "Platform/Host/Bitmaps/BaseBitmap.h"

#include <png.h>

#include <algorithm>

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Application/Files.h"

static_assert(sizeof(BaseBitmap::Pixel) == 4);

namespace {

std::uint8_t ClampToByte(int value) {
    return std::uint8_t(std::clamp(value, 0, 255));
}

/// Zero for a value that is not a number.
int Quantize(double value) {
    return value > 0 ? int(std::min(value, 1.0) * 255 + 0.5) : 0;
}

struct PngImage : png_image {
    PngImage() : png_image{} { version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(this); }
};

/// Deflate packs at most 1032 bytes into one, and every row of an image holds a filter byte and at least a bit a
/// pixel. A file too short for the size that its header declares is damaged, and gets no pixels allocated for it.
bool CanHoldImage(std::size_t fileSize, png_uint_32 width, png_uint_32 height) {
    constexpr std::uint64_t MaximumDeflateRatio = 1032;
    const std::uint64_t leastRowBytes = 1 + (std::uint64_t{width} + 7) / 8;
    return std::uint64_t{height} * leastRowBytes <= MaximumDeflateRatio * fileSize;
}

}  // namespace

bool BaseBitmap::Init(int width, int height, int depth) {
    if (std::min(width, height) < 1 || std::max(width, height) > MaximumSize) return false;
    width_ = width;
    height_ = height;
    hasAlpha_ = depth == 32;
    pixels_.assign(std::size_t(width) * height, Pixel());
    return true;
}

bool BaseBitmap::Init(const Filename& file) {
    return InitFromPng(Host::ReadWholeFile(file).value_or(""));
}

bool BaseBitmap::InitFromPng(std::string_view bytes) {
    PngImage image;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) &&
        CanHoldImage(bytes.size(), image.width, image.height) &&
        Init(int(image.width), int(image.height), image.format & PNG_FORMAT_FLAG_ALPHA ? 32 : 24)) {
        image.format = PNG_FORMAT_RGBA;
        if (png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr)) return true;
    }
    width_ = height_ = 0;
    hasAlpha_ = false;
    pixels_ = {};
    return false;
}

bool BaseBitmap::Save(const Filename& file, String* reason) const {
    if (pixels_.empty()) return Host::Fail(reason, "the picture is empty");
    std::vector<std::uint8_t> samples;
    samples.reserve(4 * pixels_.size());
    for (const Pixel& pixel : pixels_) {
        samples.insert(samples.end(), {pixel.r, pixel.g, pixel.b});
        if (hasAlpha_) samples.push_back(pixel.a);
    }

    PngImage image;
    image.width = width_;
    image.height = height_;
    image.format = hasAlpha_ ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, false, samples.data(), 0, nullptr))
        return Host::Fail(reason, "the picture cannot be encoded");
    return Host::ReplaceFile(file, {std::string_view(bytes.data(), size)}, reason);
}

BaseBitmap::Pixel BaseBitmap::GetPixel(int x, int y) const {
    if (pixels_.empty()) return {};
    return pixels_[std::size_t(std::clamp(y, 0, height_ - 1)) * width_ + std::clamp(x, 0, width_ - 1)];
}

Vector BaseBitmap::GetColor(int x, int y) const {
    const Pixel pixel = GetPixel(x, y);
    return Vector(pixel.r, pixel.g, pixel.b) / 255;
}

void BaseBitmap::SetPixel(int x, int y, int r, int g, int b) {
    if (Pixel* pixel = Find(x, y)) *pixel = {ClampToByte(r), ClampToByte(g), ClampToByte(b), pixel->a};
}

void BaseBitmap::SetColor(int x, int y, const Vector& color) {
    SetPixel(x, y, Quantize(color.x), Quantize(color.y), Quantize(color.z));
}

void BaseBitmap::SetAlphaPixel(int x, int y, int alpha) {
    if (Pixel* pixel = Find(x, y); pixel && hasAlpha_) pixel->a = ClampToByte(alpha);
}

BaseBitmap::Pixel* BaseBitmap::Find(int x, int y) {
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? &pixels_[std::size_t(y) * width_ + x] : nullptr;
}
