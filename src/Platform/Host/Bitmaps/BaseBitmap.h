#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/Values/BaseContainer.h"

enum class COLORMODE { ILLEGAL = 0, RGB = 4 };

/// The entry of a bitmap's data that tells how many of its pixels make one of the interface.
inline constexpr int BASEBITMAP_DATA_GUIPIXELRATIO = 100;

/// An image of 8-bit red, green and blue, with or without alpha. A plain value: copy it as you like.
/// Reading outside it gives the nearest pixel, or black when it is empty; writing outside it does nothing.
class BaseBitmap {
public:
    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 255;

        bool operator==(const Pixel&) const = default;
    };

    static constexpr int MaximumSize = 16384;

    /// Makes it black. A depth of 32 bits comes with an opaque alpha channel. False for a size outside 1 to the
    /// maximum.
    bool Init(int width, int height, int depth = 24);
    /// Reads a PNG file; false, and the bitmap empty, when that fails.
    bool Init(const Filename& file);
    /// The same for the bytes of such a file.
    bool InitFromPng(std::string_view bytes);
    /// Writes a PNG file, which replaces an existing one only when it is complete. After false, `reason` says why.
    bool Save(const Filename& file, String* reason = nullptr) const;

    int GetBw() const { return width_; }
    int GetBh() const { return height_; }
    COLORMODE GetColorMode() const { return pixels_.empty() ? COLORMODE::ILLEGAL : COLORMODE::RGB; }

    /// Its alpha is 255 when there is no alpha channel.
    Pixel GetPixel(int x, int y) const;
    /// Red, green and blue divided by 255.
    Vector GetColor(int x, int y) const;
    /// The values are kept within 0 to 255.
    void SetPixel(int x, int y, int r, int g, int b);
    /// The nearest pixel value to a colour of components from 0 to 1.
    void SetColor(int x, int y, const Vector& color);

    /// Adds an opaque alpha channel, unless there is one.
    void AddChannel() { hasAlpha_ = true; }
    bool HasAlpha() const { return hasAlpha_; }
    /// Does nothing without an alpha channel.
    void SetAlphaPixel(int x, int y, int alpha);

    const GeData& GetData(int id) const { return data_.GetData(id); }
    void SetData(int id, GeData value) { data_.SetData(id, std::move(value)); }

private:
    Pixel* Find(int x, int y);

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    std::vector<Pixel> pixels_;
    BaseContainer data_;
};
