/*
 * Draws a view's primitives into a bitmap with several samples per pixel. Rasterize collects the
 * scene, builds the lighting from its lines, shades those lines, and sorts scene and overlay into
 * bands. Each band gets its own canvas, on which background, scene and overlay are drawn in that
 * order before the samples are averaged into the picture. Bands share the layers and the lighting
 * as constants and write separate rows.
 */
#include "Platform/Host/View/Rasterizer.h"

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Platform/Host/View/Canvas.h"
#include "Platform/Host/View/Primitives.h"

namespace Host {
namespace {

/// Samples along each side of a pixel.
constexpr int Samples = 3;
/// The picture is made in bands of this many rows of pixels, each on one thread.
constexpr int BandHeight = 16;

constexpr Vector32 SkyColor(0.33f, 0.35f, 0.39f);
constexpr Vector32 GroundColor(0.16f, 0.165f, 0.18f);
constexpr float XrayOpacity = 0.35f;
/// How far lines and points are lifted towards the viewer, in pixels: always, and for each step of their z-offset.
constexpr float BaseLift = 1;
constexpr float LiftPerOffset = 0.5f;

/// From the space of some primitives to the canvas.
class Projection {
public:
    /// For pixels.
    Projection() = default;
    /// For camera space.
    explicit Projection(const BaseView& view)
        : isOverlay_(false),
          isPerspective_(view.IsPerspective()),
          scale_(float(view.GetPixelScale())),
          center_(view.GetCenter()) {}

    /// The extent of a pixel at a camera-space z.
    float GetPixelSize(float z) const { return (isPerspective_ ? z : 1) / scale_; }

    CanvasPoint operator()(const Vector32& p, float lift = 0) const {
        // The whole overlay has one nearness, so the order of drawing decides what lies on top
        // there.
        if (isOverlay_) return {ToSamples(p.x), ToSamples(p.y), Canvas::Overlay};
        const float pixelSize = GetPixelSize(p.z);
        // Unlike z, 1 / z varies linearly across a perspective picture. The lift brings a point
        // nearer by about that many pixels: with a scale of 1000 and z = 200 a pixel measures 0.2,
        // and a lift of 1 gives 1.001 / 200, about 1 / 199.8.
        return {ToSamples(center_.x + p.x / pixelSize), ToSamples(center_.y - p.y / pixelSize),
                isPerspective_ ? (1 + lift / scale_) / p.z : lift * pixelSize - p.z};
    }

    /// Turns the weights of a triangle's corners on the canvas into those in space.
    Vector32 ToSpace(const Vector32& weights, const std::array<CanvasPoint, 3>& corners, float nearness) const {
        if (!isPerspective_) return weights;
        // Halfway on the canvas between corners at depths 1 and 3, the nearness is (1 + 1/3) / 2 =
        // 2/3, and the weights 0.5 and 0.5 become 0.75 and 0.25: the near corner counts for more.
        return weights * Vector32(corners[0].nearness, corners[1].nearness, corners[2].nearness) / nearness;
    }

private:
    // A pixel's coordinate is that of its middle sample: pixel 5 lies at 5 * 3 + 1 = 16, amid the
    // samples 15 to 17 that Resolve averages.
    static float ToSamples(float pixel) { return pixel * Samples + (Samples - 1) / 2; }

    bool isOverlay_ = true;
    bool isPerspective_ = false;
    float scale_ = 1;
    Vector32 center_;
};

float GetLift(float zOffset) {
    return BaseLift + LiftPerOffset * zOffset;
}

/// Primitives, sorted into the bands that they touch.
class Layer {
public:
    // The bands point into primitives_, so its lists must stay as they are from here on.
    Layer(Primitives primitives, const Projection& project, int bandCount)
        : primitives_(std::move(primitives)), project_(project), bands_(bandCount) {
        for (const Primitives::Triangle& triangle : primitives_.triangles) {
            const auto& [a, b, c] = triangle.corners;
            Bin(triangle, triangle.isXray ? &Band::xrays : &Band::triangles, {a.position, b.position, c.position}, 0);
        }
        for (const LineSegment& line : primitives_.lines) Bin(line, &Band::lines, {line.a, line.b}, line.width);
        for (const Primitives::Disc& disc : primitives_.discs) Bin(disc, &Band::discs, {disc.position}, disc.width);
    }

    void Draw(int index, const Lighting& lighting, Canvas& canvas) const {
        // Of two equally near things the later one wins, so in the overlay lines cover triangles
        // and discs cover lines. X-ray triangles come last because they blend with the colours
        // that are already there.
        const Band& band = bands_[index];
        for (const Primitives::Triangle* triangle : band.triangles) DrawTriangle(*triangle, lighting, canvas);
        for (const LineSegment* line : band.lines) {
            const float lift = GetLift(line->zOffset);
            canvas.DrawSegment(project_(line->a, lift), project_(line->b, lift), line->colorA, line->colorB,
                               line->width * Samples);
        }
        for (const Primitives::Disc* disc : band.discs) {
            // Half the width is added so that a disc stands clear of the surface around its point:
            // a width of 8 without a z-offset is lifted by 1 + 4 = 5 pixels.
            canvas.DrawDisc(project_(disc->position, GetLift(disc->zOffset) + disc->width / 2), disc->color,
                            disc->width * Samples);
        }
        for (const Primitives::Triangle* triangle : band.xrays) DrawTriangle(*triangle, lighting, canvas);
    }

private:
    struct Band {
        std::vector<const Primitives::Triangle*> triangles, xrays;
        std::vector<const LineSegment*> lines;
        std::vector<const Primitives::Disc*> discs;
    };

    template <class Primitive>
    void Bin(const Primitive& primitive, std::vector<const Primitive*> Band::*list,
             std::initializer_list<Vector32> points, float width) {
        float top = std::numeric_limits<float>::max(), bottom = -top;
        for (const Vector32& point : points) {
            const CanvasPoint p = project_(point);
            // The sum is not finite if one of its parts is not, as after a division by a zero
            // depth. Such a primitive goes into no band.
            if (!std::isfinite(p.x + p.y + p.nearness)) return;
            // In rows of pixels. A sloping line reaches up to 0.71 of its width above or below its
            // ends, so a whole width is enough; too small a margin would clip it at the border of
            // a band.
            top = std::min(top, p.y / Samples - width);
            bottom = std::max(bottom, p.y / Samples + width);
        }
        // Rows 10 to 40 touch the bands 0 to 2. What lies above or below the picture lands in the
        // first or last band, where the canvas clips it.
        const auto toBand = [&](float row) { return int(std::clamp<float>(row / BandHeight, 0, bands_.size() - 1)); };
        for (int band = toBand(top); band <= toBand(bottom); ++band) (bands_[band].*list).push_back(&primitive);
    }

    void DrawTriangle(const Primitives::Triangle& triangle, const Lighting& lighting, Canvas& canvas) const {
        const Primitives::Corner &a = triangle.corners[0], &b = triangle.corners[1], &c = triangle.corners[2];
        // A see-through copy of a surface must not flicker with the surface.
        const float lift = triangle.isXray ? BaseLift : 0;
        const std::array corners{project_(a.position, lift), project_(b.position, lift), project_(c.position, lift)};
        canvas.FillTriangle(corners, [&](Canvas::Sample& sample, const Vector32& weights, float nearness) {
            const Vector32 w = project_.ToSpace(weights, corners, nearness);
            const auto mix = [&](auto member) { return a.*member * w.x + b.*member * w.y + c.*member * w.z; };
            Vector32 color = mix(&Primitives::Corner::color);
            // Mixing shortens the normals, so the result is normalised again. A zero normal leaves
            // the colour unlit.
            if (const Vector32 normal = mix(&Primitives::Corner::normal); normal != Vector32())
                color = lighting.ShadeSurface(color, mix(&Primitives::Corner::position), normal.GetNormalized());
            // The sample keeps its nearness here, so x-ray triangles do not hide one another,
            // whatever their order.
            if (triangle.isXray)
                sample.color += (color - sample.color) * XrayOpacity;
            else
                sample = {color, nearness};
        });
    }

    Primitives primitives_;
    Projection project_;
    std::vector<Band> bands_;
};

void ShadeLines(std::span<LineSegment> lines, const Lighting& lighting) {
    Quorvel::ParallelForEach(0, int(lines.size()), [&](int i) {
        LineSegment& line = lines[i];
        // Either direction will do, since ShadeLine uses only the sine of the angles to it.
        const Vector32 tangent = (line.b - line.a).GetNormalized();
        line.colorA = lighting.ShadeLine(line.colorA, line.a, tangent);
        line.colorB = lighting.ShadeLine(line.colorB, line.b, tangent);
    });
}

void PaintBackground(Canvas& canvas, int top, int bottom, const BaseBitmap& picture) {
    for (int y = top * Samples; y < bottom * Samples; ++y) {
        // Here y counts from the top of the whole picture, so the gradient runs on from band to
        // band. The nearness stays at Background, which lets everything drawn later pass.
        const Vector32 color = SkyColor + (GroundColor - SkyColor) * (float(y) / (picture.GetBh() * Samples));
        for (int x = 0; x < picture.GetBw() * Samples; ++x) canvas.At(x, y).color = color;
    }
}

void Resolve(Canvas& canvas, int top, int bottom, BaseBitmap& picture) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.GetBw(); ++x) {
            Vector32 sum;
            // Goes through the samples of the pixel row by row: i = 5 is column 2 of row 1.
            for (int i = 0; i < Samples * Samples; ++i)
                sum += canvas.At(x * Samples + i % Samples, y * Samples + i / Samples).color;
            picture.SetColor(x, y, Vector(sum) / (Samples * Samples));
        }
    }
}

}  // namespace

BaseBitmap Rasterize(const BaseDraw& view) {
    const Projection project(view);
    Primitives primitives = GetScenePrimitives(view);
    // Lighting reads the lines only while it is built, so they can be recoloured and moved away
    // afterwards. The size of a pixel is taken at the depth of the view's target.
    const Lighting lighting(primitives.lines, project.GetPixelSize(float((view.GetMi() * view.GetTarget()).z)));
    ShadeLines(primitives.lines, lighting);

    // Range and block size must match those of ParallelForBlocks below, whose band numbers index
    // the bands of both layers.
    const int bandCount = Quorvel::GetBlockCount(0, view.GetHeight(), BandHeight);
    // The overlay gets the default projection, which takes positions as pixels, and its lines keep
    // their colours because ShadeLines saw only those of the scene.
    const Layer scene(std::move(primitives), project, bandCount), overlay(GetOverlayPrimitives(view), {}, bandCount);
    BaseBitmap picture;
    picture.Init(view.GetWidth(), view.GetHeight());
    Quorvel::ParallelForBlocks(0, view.GetHeight(), BandHeight, [&](int band, int top, int bottom) {
        // The canvas counts in samples: the pixel rows from 16 up to 32 become 48 rows that start
        // at row 48.
        Canvas canvas(view.GetWidth() * Samples, top * Samples, (bottom - top) * Samples);
        PaintBackground(canvas, top, bottom, picture);
        scene.Draw(band, lighting, canvas);
        overlay.Draw(band, lighting, canvas);
        Resolve(canvas, top, bottom, picture);
    });
    return picture;
}

}  // namespace Host
