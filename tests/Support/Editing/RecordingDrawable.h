/*
 * Draw calls append records to public lists, which a test reads directly. The setters only change
 * the current transform and colour; each draw call copies what its record needs, so a later setter
 * leaves earlier records alone.
 */
#pragma once

#include <string>
#include <vector>

#include "Core/IDrawable.h"

namespace Quorvel::Testing {

/// A drawing surface that keeps what it is asked to draw, with the transform and colour in effect for each.
class RecordingDrawable : public Core::IDrawable {
public:
    // The points are as the caller gave them; a test that wants world positions has to apply
    // `transform` itself.
    struct Polyline3d {
        std::vector<Geometry::Vector3f> points;
        bool closed;
        Geometry::Xform3f transform;
        Geometry::Vector3f color;
    };
    // Has no transform: the one that is set plays no part in 2D drawing here.
    struct Polyline2d {
        std::vector<Geometry::Vector2f> points;
        bool closed;
        Geometry::Vector3f color;
    };
    struct Text {
        Geometry::Vector2f position;
        std::wstring text;
        Geometry::Vector3f color;
    };

    explicit RecordingDrawable(const Geometry::Vector2f& dimensions = {640, 480}) : dimensions_(dimensions) {}

    void SetTransform(const Geometry::Xform3f& transform) override { transform_ = transform; }
    void SetLineColor(const Geometry::Vector3f& color) override { color_ = color; }
    void DrawPolyline(const Geometry::Vector3f* points, unsigned count, bool closed) override {
        // Copies the points, as the caller may reuse its array after the call.
        polylines3d.push_back({{points, points + count}, closed, transform_, color_});
    }
    void DrawPolyline(const Geometry::Vector2f* points, unsigned count, bool closed) override {
        polylines2d.push_back({{points, points + count}, closed, color_});
    }
    void DrawText(const Geometry::Vector2f& position, std::wstring_view text) override {
        texts.push_back({position, std::wstring(text), color_});
    }
    Geometry::Vector2f GetDimensions() const override { return dimensions_; }

    /// Forgets what was drawn; the transform and colour stay.
    void Clear() {
        polylines3d.clear();
        polylines2d.clear();
        texts.clear();
    }

    // Order is kept within each list, but not between the three kinds.
    std::vector<Polyline3d> polylines3d;
    std::vector<Polyline2d> polylines2d;
    std::vector<Text> texts;

private:
    Geometry::Vector2f dimensions_;
    Geometry::Xform3f transform_ = Geometry::Xform3f::Identity();
    // White until a colour is set.
    Geometry::Vector3f color_{1, 1, 1};
};

}  // namespace Quorvel::Testing
