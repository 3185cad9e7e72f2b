// The brush outline over the view: its shape at the cursor or on the surface, its mirror, and a caption.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Core/IDrawable.h"
#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Editing/View/IView3d.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara::Brushes {
namespace {

/// The stick that stands on a brush in space is this share of its radius long.
constexpr float StickLength = 0.5f;
/// How many rings show the falloff.
constexpr int FalloffRingCount = 9;

/// Yellow at strength 0, turning red towards strength 1.
Vector3f GetStrengthColor(float strength) {
    // Strength 0.25 gives a green of 0.75; anything above 1 keeps the red of 1.
    return {1, 1 - std::min(strength, 1.0f), 0.1f};
}

void DrawOutline2d(Core::IDrawable& drawable, Span<const Vector2f> outline, const Vector2f& center, float scale) {
    // The buffer has a fixed size, so an outline may have at most OutlinePointCount points.
    std::array<Vector2f, Base::OutlinePointCount> points;
    for (int i = 0; i < outline.size(); ++i) points[i] = outline[i] * scale + center;
    drawable.DrawPolyline(points.data(), static_cast<unsigned>(outline.size()), true);
}

/// The strength as the caption shows it: at most six significant digits, without trailing zeros.
std::wstring FormatStrength(float strength) {
    // Room enough: a long case such as -1.17549e-38 takes 12 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(strength));
    return {text, text + std::char_traits<char>::length(text)};
}

/// The distance from a point to the nearest corner of a box.
float GetDistanceToNearestCorner(const Box3f& box, const Vector3f& point) {
    float nearest = std::numeric_limits<float>::max();
    // Bits 0, 1 and 2 of `corner` choose the upper bound on x, y and z: corner 5 is upper x, lower
    // y, upper z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3f position((corner & 1) ? box.pmax().x() : box.pmin().x(),
                                (corner & 2) ? box.pmax().y() : box.pmin().y(),
                                (corner & 4) ? box.pmax().z() : box.pmin().z());
        nearest = std::min(nearest, Distance(position, point));
    }
    return nearest;
}

}  // namespace

void Base::DrawCircularBrush(Core::IDrawable& drawable, const Vector2f& center, float scale) {
    DrawOutline2d(drawable, BrushCirclePoints_, center, scale);
}

void Base::DrawSquareBrush(Core::IDrawable& drawable, const Vector2f& center, float scale) {
    DrawOutline2d(drawable, Span<const Vector2f>(BrushSquarePoints_).first(4), center, scale);
}

void Base::DrawLineBrush(Core::IDrawable& drawable, const Vector2f& center, float scale) {
    // Until a line is being drawn, the brush is a plain circle at `center`. After that `center` is
    // ignored and both circles sit at the ends of the line; `scale` resizes the circles but does
    // not move the ends.
    if (!BrushLineActive) {
        DrawCircularBrush(drawable, center, scale);
        return;
    }
    DrawCircularBrush(drawable, BrushLinePointStart, scale);
    const Vector2f stroke[] = {BrushLinePointStart, BrushLinePointEnd};
    drawable.DrawPolyline(stroke, 2, true);
    DrawCircularBrush(drawable, BrushLinePointEnd, scale);
}

void Base::DrawBrush(Core::IDrawable& drawable, const Xform3f& frame, bool in3d) const {
    // Set before any drawing, since the outlines in space are given relative to this frame.
    drawable.SetTransform(frame);
    const Vector3f color = GetStrengthColor(parameters_.GetStrength(true));
    drawable.SetLineColor(color);
    if (in3d) {
        DrawBrushInSpace(drawable, frame);
    } else {
        DrawBrushOnScreen(drawable, color);
    }
}

void Base::DrawBrushInSpace(Core::IDrawable& drawable, const Xform3f& frame) const {
    const auto drawCircle = [&] { drawable.DrawPolyline(BrushCirclePointsIn3d_.data(), OutlinePointCount, true); };
    // Runs along the frame's Z axis from its origin. With radius_ 2 and a first column of length 1
    // it ends at z = 1.
    const Vector3f stick[] = {{}, {0, 0, frame.column(0).length() * radius_ * StickLength}};
    const auto drawStick = [&] { drawable.DrawPolyline(stick, 2, false); };
    switch (parameters_.GetShape()) {
        case Parameters::Circle: drawCircle(); break;
        case Parameters::Square: drawable.DrawPolyline(BrushSquarePointsIn3d_.data(), 4, true); break;
        case Parameters::Line:
            if (BrushLineActive) {
                // The frame's origin is the end of the line, so the start is reached by this
                // offset. A start at (10, 0) and an end at (30, 0) give (-20, 0), and the stroke
                // below, drawn from the start, runs (20, 0) back to the origin.
                const Vector2f offset = BrushLinePointStart - BrushLinePointEnd;
                Xform3f atStart = Xform3f::Identity();
                atStart.setTranslation({offset.x(), offset.y(), 0});
                drawable.SetTransform(frame * atStart);
                drawCircle();
                drawStick();
                const Vector3f stroke[] = {{}, {-offset.x(), -offset.y(), 0}};
                drawable.DrawPolyline(stroke, 2, false);
                // Puts the frame back, because the circle and stick that follow belong to the end
                // of the line.
                drawable.SetTransform(frame);
            }
            drawCircle();
            break;
    }
    // Outside the switch, so that every shape gets its stick.
    drawStick();
}

// Draws either the one outline at the cursor or, while the falloff is previewed, a set of rings in
// the middle of the view. The shape is chosen in one lambda so that both cases draw the same one.
void Base::DrawBrushOnScreen(Core::IDrawable& drawable, const Vector3f& color) const {
    const Parameters::PlumaraEditGuidesBrushShape shape = parameters_.GetShape();
    const auto drawShape = [&](const Vector2f& center, float scale) {
        switch (shape) {
            case Parameters::Line: DrawLineBrush(drawable, center, scale); break;
            case Parameters::Square: DrawSquareBrush(drawable, center, scale); break;
            case Parameters::Circle: DrawCircularBrush(drawable, center, scale); break;
        }
    };
    if (!parameters_.PreviewFalloff) {
        drawable.SetLineColor(color);
        drawShape(parameters_.CursorPosition, 1);
        return;
    }
    // Rings shrinking towards the middle of the view, each in the colour of the falloff at its size; without a curve
    // they show the linear falloff that the weights then take.
    const Vector2f center = drawable.GetDimensions() * 0.5f;
    const RampFunction* curve = parameters_.GetBrushStrengthAttenuationDiagram();
    for (int i = 1; i <= FalloffRingCount; ++i) {
        // Sizes run from 8/9 down to 0, so the full size is not drawn and the last ring shrinks to
        // a point. For i = 3 the size is 2/3, and without a curve the falloff is 1/3.
        const float size = 1 - static_cast<float>(i) / FalloffRingCount;
        const float falloff = curve ? curve->Evaluate(size) : 1 - size;
        drawable.SetLineColor(GetStrengthColor(falloff));
        drawShape(center, size);
    }
}

// Draws the brush, then its mirror image if mirroring is on, then the caption. A surface brush is
// mirrored by its frame alone; a screen brush has no place in space, so one is worked out from the
// view and the guides, and left out when their bounds are empty.
void Base::DrawBrush(Core::IDrawable& drawable) const {
    DrawBrush(drawable, brushToWorld_, surfaceMode_);
    if (parameters_.IsMirroringBrushChanges()) {
        const Xform3f mirror = parameters_.GetBrushMirrorPlaneObjectTransform();
        if (surfaceMode_) {
            DrawBrush(drawable, mirror * brushToWorld_, true);
        } else if (const Box3f bounds = Editor() ? GetObjectBounds(Editor()->GetGuides()) : Box3f();
                   !bounds.isEmpty()) {
            // The screen brush of the mirrored view, drawn in space at the depth of the guides' nearest corner.
            const IView3d& view = View();
            const Xform3f mirroredView = mirror * view.GetViewToWorldTransform();
            // The mirrored eye is taken out of world space by the inverse object transform, to be
            // measured against the guides' object bounds.
            const Vector3f eye = Inverse(GetObjectToWorld()) * mirroredView.translation();
            float depth = GetDistanceToNearestCorner(bounds, eye);
            // Views that allow negative Z coordinates get the depth with its sign turned.
            if (view.IsNegativeZCoordinateAllowed()) depth = -depth;
            const float w = static_cast<float>(view.GetWidth()) / 2, h = static_cast<float>(view.GetHeight()) / 2;
            // The width of one pixel at this depth, in view units, taken from two points a pixel
            // apart at the middle: x = 401 and x = 400 in a view 800 wide.
            const float pixel =
                view.GetViewCoordinate({w + 1, h}, depth).x() - view.GetViewCoordinate({w, h}, depth).x();
            const Vector3f position = view.GetViewCoordinate(mirrorCursor_, depth);
            Xform3f frame = mirroredView;
            // Scales the axes so that an outline measured in pixels keeps its size on screen: with
            // a pixel of 0.01, a radius of 50 becomes 0.5.
            for (int axis = 0; axis < 3; ++axis) frame.setColumn(axis, mirroredView.column(axis) * pixel);
            // Uses the unscaled mirrored view, since `position` is already in view units and must
            // not be multiplied by the pixel size again.
            frame.setTranslation(mirroredView * position);
            DrawBrush(drawable, frame, true);
        }
    }
    // Replaces the strength colour that the outlines left set.
    drawable.SetLineColor({1, 1, 1});
    drawable.DrawText({20, 70}, L"[ " + GetBrushName() + L" ] " + FormatStrength(parameters_.GetStrength(false)));
}

}  // namespace Quorvel::Plumara::Brushes
