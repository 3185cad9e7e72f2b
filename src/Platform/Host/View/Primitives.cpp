/*
 * Takes a view's draw calls apart into triangles, line segments and discs. A Collector does the
 * whole work in its constructor: it picks the calls of the scene or of the overlay, brings their
 * corners into camera space or leaves them in pixels, drops what is too large and cuts the rest at
 * the near plane. Take then hands over the result.
 */
#include "Platform/Host/View/Primitives.h"

#include <limits>
#include <numbers>

#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/View/BaseDraw.h"

#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>

namespace Host {
namespace {

using Corner = Primitives::Corner;

/// Beyond this, projecting a point could overflow.
constexpr float LargestCoordinate = 1e12f;
/// A mesh without a phong tag is smoothed only across edges that are this shallow.
constexpr double PlainSmoothingAngle = std::numbers::pi / 6;
constexpr float TextScale = 2;

// Also false for NaN, since every comparison with it fails.
bool IsUsable(const Vector32& p) {
    return std::abs(p.x) < LargestCoordinate && std::abs(p.y) < LargestCoordinate && std::abs(p.z) < LargestCoordinate;
}

class Collector {
public:
    // The overlay is not to be cut by depth, so its near plane lies below every usable coordinate.
    Collector(const BaseDraw& view, bool overlay)
        : view_(view), near_(overlay ? -LargestCoordinate : float(view.GetNearDistance())) {
        const Matrix worldToCamera = view.GetMi();
        for (const DrawCall& call : view.GetDrawCalls())
            if (call.isScreenSpace == overlay) Add(call, overlay ? Matrix() : worldToCamera * call.matrix);
    }

    Primitives Take() { return std::move(primitives_); }

private:
    void Add(const DrawCall& call, const Matrix& toCamera) {
        if (call.kind == DrawCall::Kind::Mesh) return AddMesh(call, toCamera);
        if (call.kind == DrawCall::Kind::Text) return AddText(call.text, call.vertices->front());
        // A size of up to 1, or NaN, gives a width of 1.
        const float width = call.size > 1 ? float(std::min<double>(call.size, BaseView::MaximumSize)) : 1;
        const auto place = [&](const GlVertex& v) { return Corner{Vector32(toCamera * Vector(v.position)), v.color}; };
        call.ForEachStrip([&](std::span<const GlVertex> strip) {
            for (std::size_t i = 0; i < strip.size(); ++i) {
                if (call.kind == DrawCall::Kind::Lines) {
                    if (i >= 1) AddLine(place(strip[i - 1]), place(strip[i]), width, float(call.zOffset));
                } else if (call.kind == DrawCall::Kind::Polygon) {
                    // Builds a fan around the first corner: four corners give the triangles 0 1 2
                    // and 0 2 3.
                    if (i >= 2) AddTriangle({place(strip[0]), place(strip[i - 1]), place(strip[i])}, false);
                } else if (const Corner c = place(strip[i]); IsUsable(c.position) && IsSeen(c)) {
                    primitives_.discs.push_back({c.position, c.color, width, float(call.zOffset)});
                }
            }
        });
    }

    bool IsSeen(const Corner& corner) const { return corner.position.z >= near_; }

    /// Where the way between two corners crosses the near plane.
    Corner Cut(const Corner& a, const Corner& b) const {
        // The callers pass one corner from each side of the plane, so the divisor is not zero.
        // With the plane at 10 and depths of 25 and 5, t = (10 - 25) / (5 - 25) = 0.75.
        const float t = (near_ - a.position.z) / (b.position.z - a.position.z);
        const auto mix = [&](const Vector32& p, const Vector32& q) { return p + (q - p) * t; };
        const Vector32 position = mix(a.position, b.position);
        // Takes near_ itself as the depth, because rounding could leave the mixed one just short
        // of the plane, where IsSeen fails.
        return {{position.x, position.y, near_}, mix(a.color, b.color), mix(a.normal, b.normal)};
    }

    void AddLine(Corner a, Corner b, float width, float zOffset) {
        if (!IsUsable(a.position) || !IsUsable(b.position) || (!IsSeen(a) && !IsSeen(b))) return;
        if (!IsSeen(a)) a = Cut(b, a);
        if (!IsSeen(b)) b = Cut(a, b);
        primitives_.lines.push_back({a.position, b.position, a.color, b.color, width, zOffset});
    }

    void AddTriangle(const std::array<Corner, 3>& corners, bool isXray) {
        // A cut triangle has four corners left when one was hidden and three when two were.
        std::array<Corner, 4> seen;
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            const Corner &a = corners[i], &b = corners[(i + 1) % 3];
            // Nothing has been stored at this point, so one unusable corner drops the whole
            // triangle.
            if (!IsUsable(a.position)) return;
            if (IsSeen(a)) seen[count++] = a;
            // The seen corner goes first whichever way the edge runs, so two triangles that share
            // the edge get exactly the same point and no gap opens between them.
            if (IsSeen(a) != IsSeen(b)) seen[count++] = IsSeen(a) ? Cut(a, b) : Cut(b, a);
        }
        for (int i = 2; i < count; ++i) primitives_.triangles.push_back({{seen[0], seen[i - 1], seen[i]}, isXray});
    }

    void AddMesh(const DrawCall& call, const Matrix& toCamera) {
        const BaseList2D* node = call.mesh.ForceGetLink();
        if (!node) return;
        const PolygonObject& mesh = *node->As<PolygonObject>();
        std::vector<Vector32> normals = CreatePhongNormals(mesh);
        if (normals.empty()) normals = CreateCornerNormals(mesh, PlainSmoothingAngle);
        std::vector<Vector> points;
        for (const Vector& point : mesh.GetPointR()) points.push_back(toCamera * point);

        const Matrix& m = toCamera;
        // Normals turn as the cross product of two transformed edges does, which keeps them
        // upright on the surface when the scale is uneven. Doubling x alone gives the factors 1, 2
        // and 2, so normals tilt away from x. The offset stays zero because directions do not
        // move.
        const Matrix normalsToCamera({}, Cross(m.v2, m.v3), Cross(m.v3, m.v1), Cross(m.v1, m.v2));
        for (std::size_t i = 0; i < mesh.GetPolygonR().size(); ++i) {
            const CPolygon& polygon = mesh.GetPolygonR()[i];
            if (!HasValidCorners(polygon, mesh.GetPointCount())) continue;
            // The camera sits at the origin, so in perspective a point is also the direction of
            // sight to it. A parallel view looks along z everywhere.
            const Vector sight = view_.IsPerspective() ? points[polygon.a] : Vector(0, 0, 1);
            // A face whose normal points along the line of sight shows its back, and its normals
            // are turned round so that this side is lit.
            const double side = Dot(CalcFaceNormal(points, polygon), sight) > 0 ? -1 : 1;
            const auto corner = [&](int k) {
                // The normals come four to a polygon, for triangles too.
                const Vector normal = (normalsToCamera * Vector(normals[4 * i + k])).GetNormalized() * side;
                return Corner{Vector32(points[polygon[k]]), call.vertices->front().color, Vector32(normal)};
            };
            for (int k = 2; k < polygon.GetCornerCount(); ++k)
                AddTriangle({corner(0), corner(k - 1), corner(k)}, call.isXray);
        }
    }

    void AddText(const String& text, const GlVertex& origin) {
        struct FontVertex {
            float x, y, z;
            unsigned char color[4];
        };
        constexpr std::size_t MostVerticesPerCharacter = 64;

        std::string ascii = text.Utf8();
        // This also removes the bytes of characters beyond ASCII, whether char is signed or not.
        // Line breaks stay, as the font starts a new line at them.
        std::erase_if(ascii, [](char character) { return (character < ' ' || character > '~') && character != '\n'; });
        std::vector<FontVertex> quads(ascii.size() * MostVerticesPerCharacter);
        // The font takes the size of the buffer in bytes and returns a count of quads, each of
        // four vertices.
        const int quadCount =
            stb_easy_font_print(0, 0, ascii.data(), nullptr, quads.data(), int(quads.size() * sizeof(FontVertex)));
        for (int quad = 0; quad < quadCount; ++quad) {
            const auto corner = [&](int k) {
                const FontVertex& vertex = quads[4 * quad + k];
                // Half a pixel back, because whole coordinates are the middles of pixels. From an
                // origin at x = 10, a font unit then spans 9.5 to 11.5 and fills exactly the
                // pixels 10 and 11.
                return Corner{origin.position + Vector32(vertex.x, vertex.y, 0) * TextScale - Vector32(0.5f),
                              origin.color};
            };
            AddTriangle({corner(0), corner(1), corner(2)}, false);
            AddTriangle({corner(0), corner(2), corner(3)}, false);
        }
    }

    const BaseDraw& view_;
    float near_;
    Primitives primitives_;
};

}  // namespace

Primitives GetScenePrimitives(const BaseDraw& view) {
    return Collector(view, false).Take();
}

Primitives GetOverlayPrimitives(const BaseDraw& view) {
    return Collector(view, true).Take();
}

}  // namespace Host
