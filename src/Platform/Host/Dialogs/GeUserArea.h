#pragma once

#include "Platform/Host/Dialogs/Gadget.h"

inline constexpr int DRAWTEXT_HALIGN_CENTER = 1;
inline constexpr int DRAWTEXT_VALIGN_CENTER = 16;

/// A gadget that draws itself. What it drew last is kept for tests to read.
class GeUserArea {
public:
    struct Shape {
        enum class Kind { Rectangle, Text, Border };

        Kind kind;
        /// Left, top, right and bottom, within the clipping region; a text has its point twice.
        std::array<int, 4> bounds;
        Vector color = {};
        String text = {};
        /// A text's alignment, or a border's style.
        int style = 0;
    };

    virtual ~GeUserArea() = default;

    virtual void DrawMsg(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, const BaseContainer& /*message*/) {}
    /// True when the input was used.
    virtual bool InputEvent(const BaseContainer& /*input*/) { return false; }

    /// Those of its gadget; 0 until it is attached.
    int GetId() const { return id_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    void SendParentMessage(const BaseContainer& message);
    /// Calls `DrawMsg` for the whole area, once it is attached.
    void Redraw();

    // For `DrawMsg`. Drawing is always off-screen, and text never has a background.
    void SetClippingRegion(int x, int y, int width, int height) { clip_ = {x, y, x + width - 1, y + height - 1}; }
    void DrawSetPen(const Vector& color) { pen_ = color; }
    void DrawSetTextCol(const Vector& color) { textColor_ = color; }
    void DrawRectangle(int x1, int y1, int x2, int y2);
    void DrawText(const String& text, int x, int y, int alignment);
    void DrawBorder(int style, int x1, int y1, int x2, int y2);

    const std::vector<Shape>& GetShapes() const { return shapes_; }

private:
    friend class GeDialog;

    std::array<int, 4> Clip(int x1, int y1, int x2, int y2) const;

    GeDialog* dialog_ = nullptr;
    int id_ = 0;
    int width_ = 0, height_ = 0;
    std::array<int, 4> clip_{};
    Vector pen_, textColor_;
    std::vector<Shape> shapes_;
};
