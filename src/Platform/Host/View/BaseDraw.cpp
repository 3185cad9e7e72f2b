/*
 * Turns drawing requests into a list of draw calls instead of pixels. The pen is written into the
 * vertices at once, while `Record` copies the matrix, its object, the sizes and the z-offset into
 * the call, so a later change of state does not touch what is already recorded. Methods that need
 * something else than the present state overwrite it in the call that `Record` returns.
 */
#include "Platform/Host/View/BaseDraw.h"

#include <numbers>

using Kind = Host::DrawCall::Kind;

namespace {

constexpr int CircleSegmentCount = 64;
constexpr Vector32 TextColor(1, 1, 1);

}  // namespace

Vector GetViewColor(int id) {
    if (id == VIEWCOLOR_ACTIVEPOINT) return {1, 0.6, 0.15};
    return id == VIEWCOLOR_SELECTION_PREVIEW ? Vector(1) : Vector(0.5);
}

BaseDraw::BaseDraw(BaseDocument* doc) : BaseView(doc) {
    // Set here and not in `ResetState`, so a reset leaves the view type as it is.
    SetDrawParam(DRAW_PARAMETER_VIEWTYPE, DRAW_VIEWTYPE_GL);
    ResetState();
}

GeData BaseDraw::GetParameterData(int id) const {
    return id == BASEDRAW_DATA_PROJECTION ? GeData(GetProjection()) : GeData();
}

void BaseDraw::ResetState() {
    SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 1.0);
    SetPointSize(1);
    SetPen(Vector(1));
    LineZOffset(0);
    // This also leaves screen space, which has no other way back.
    SetMatrix_Matrix(nullptr, {});
}

void BaseDraw::SetMatrix_Matrix(const BaseObject* op, const Matrix& matrix) {
    matrix_ = matrix;
    matrixObject_.SetLink(op);
    isScreenSpace_ = false;
}

void BaseDraw::DrawLine(const Vector& start, const Vector& end) {
    Record(Kind::Lines, std::vector<GlVertex>{{Vector32(start), Vector32(pen_)}, {Vector32(end), Vector32(pen_)}});
}

void BaseDraw::LineStripEnd() {
    // The strip is copied into the call, and an empty one records nothing.
    if (!strip_.empty()) Record(Kind::Lines, strip_);
    strip_.clear();
}

void BaseDraw::DrawCircle(const Matrix& matrix) {
    LineStripBegin();
    for (int i = 0; i <= CircleSegmentCount; ++i) {
        // 64 segments take 65 points. The modulo brings the last one back to angle 0, so the ring
        // closes on exactly its first point, which the rounded sine of a full turn would miss.
        const double angle = 2 * std::numbers::pi * (i % CircleSegmentCount) / CircleSegmentCount;
        LineStrip(matrix * Vector(std::cos(angle), std::sin(angle), 0), pen_);
    }
    LineStripEnd();
}

void BaseDraw::DrawPointArray(std::span<const Vector32> points, std::span<const Vector32> colors) {
    std::vector<GlVertex> vertices(points.size());
    // Colours count only when there are as many as points; with any other number, all points take
    // the pen's.
    for (std::size_t i = 0; i < points.size(); ++i)
        vertices[i] = {points[i], colors.size() == points.size() ? colors[i] : Vector32(pen_)};
    Record(Kind::Points, std::move(vertices));
}

void BaseDraw::DrawHandle(const Vector& point, DRAWHANDLE type) {
    // A handle's size follows from its type and replaces the point size that `Record` filled in.
    Record(Kind::Handle, std::vector{GlVertex{Vector32(point), Vector32(pen_)}}).size = 3 + 2 * ToBits(type);
}

void BaseDraw::DrawPolygon(const Vector* points, const Vector* colors, bool quad) {
    std::vector<GlVertex> vertices;
    for (int i = 0; i < (quad ? 4 : 3); ++i) vertices.push_back({Vector32(points[i]), Vector32(colors[i])});
    Record(Kind::Polygon, std::move(vertices));
}

void BaseDraw::DrawPolygonObject(const BaseObject* object, const Vector& color, bool xray) {
    if (!object || !object->IsInstanceOf(Opolygon)) return;
    // The single vertex only carries the colour; the shape comes from the linked object.
    Host::DrawCall& call = Record(Kind::Mesh, std::vector{GlVertex{{}, Vector32(color)}});
    // The object's world matrix replaces the view's, and screen space is switched off, so the
    // present state does not displace the mesh.
    call.matrix = object->GetMg();
    call.isScreenSpace = false;
    call.mesh.SetLink(object);
    call.isXray = xray;
}

void BaseDraw::DrawHUDText(int x, int y, const String& text) {
    Host::DrawCall& call = Record(Kind::Text, std::vector{GlVertex{Vector32(Vector(x, y, 0)), TextColor}});
    call.isScreenSpace = true;
    call.text = text;
}

int BaseDraw::GetHighlightHandle(const BaseObject* op) const {
    // Null is ruled out first, since it would otherwise match an empty link.
    return op && highlightedObject_.ForceGetLink() == op ? highlightedHandle_ : NOTOK;
}

void BaseDraw::SetHighlightHandle(const BaseObject* op, int handle) {
    highlightedObject_.SetLink(op);
    highlightedHandle_ = handle;
}

Host::DrawCall& BaseDraw::Record(Kind kind, std::shared_ptr<const std::vector<GlVertex>> vertices) {
    // Lines take the line width; every other kind starts with the point size.
    const int sizeParameter = kind == Kind::Lines ? DRAW_PARAMETER_LINEWIDTH : DRAW_PARAMETER_POINTSIZE;
    // The reference holds only until the next call is recorded, which may move the list's
    // elements.
    return calls_.emplace_back(Host::DrawCall{.kind = kind,
                                              .matrix = matrix_,
                                              .isScreenSpace = isScreenSpace_,
                                              .object = matrixObject_,
                                              .size = GetDrawParam(sizeParameter).GetFloat(),
                                              .zOffset = zOffset_,
                                              .vertices = std::move(vertices)});
}

Host::DrawCall& BaseDraw::Record(Kind kind, std::vector<GlVertex> vertices) {
    return Record(kind, std::make_shared<const std::vector<GlVertex>>(std::move(vertices)));
}
