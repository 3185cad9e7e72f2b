#pragma once

#include "Platform/Host/View/BaseView.h"
#include "Platform/Host/View/DrawCall.h"

/// The parameter of a view that holds its camera's projection.
inline constexpr int BASEDRAW_DATA_PROJECTION = 1018;

// Draw parameters. The view keeps any that is set; it acts on the line width.
inline constexpr int DRAW_PARAMETER_SETZ = 2;
inline constexpr int DRAW_PARAMETER_USE_Z = 10;
inline constexpr int DRAW_PARAMETER_ALPHA_THRESHOLD = 11;
inline constexpr int DRAW_PARAMETER_PRIMITIVERESTARTINDEX = 14;
inline constexpr int DRAW_PARAMETER_LINEWIDTH = 1000;
inline constexpr int DRAW_PARAMETER_POINTSIZE = 1002;
/// Starts as `DRAW_VIEWTYPE_GL`; only such a view has vertex buffers.
inline constexpr int DRAW_PARAMETER_VIEWTYPE = 1888;
inline constexpr int DRAW_VIEWTYPE_GL = 2;

inline constexpr int VIEWCOLOR_ACTIVEPOINT = 12;
inline constexpr int VIEWCOLOR_SELECTION_PREVIEW = 47;

/// A colour of the host's scheme; grey for an id that it lacks.
Vector GetViewColor(int id);

enum class DRAWHANDLE { MINI = 0, SMALL = 1, MIDDLE = 2, BIG = 3 };

/// What an object's `Draw` is told about the call.
class BaseDrawHelp {
public:
    BaseDrawHelp(BaseDocument* doc, const Matrix& mg) : doc_(doc), mg_(mg) {}

    BaseDocument* GetDocument() const { return doc_; }
    /// The object's world matrix.
    const Matrix& GetMg() const { return mg_; }

private:
    BaseDocument* doc_;
    Matrix mg_;
};

/// A viewport. It records what is drawn, for tests to read and for `Host::Rasterize` to make a picture of.
/// Everything is clipped, so no call takes clipping flags.
class BaseDraw : public BaseView {
public:
    explicit BaseDraw(BaseDocument* doc);

    /// `BASEDRAW_DATA_PROJECTION`; no value for other ids.
    GeData GetParameterData(int id) const;

    // State

    const GeData& GetDrawParam(int id) const { return drawParameters_.GetData(id); }
    void SetDrawParam(int id, GeData value) { drawParameters_.SetData(id, std::move(value)); }
    void SetPen(const Vector& color) { pen_ = color; }
    void SetPointSize(double pixels) { SetDrawParam(DRAW_PARAMETER_POINTSIZE, pixels); }
    /// Lifts lines and points towards the viewer; of two in one place, the higher offset shows.
    void LineZOffset(int offset) { zOffset_ = offset; }
    /// The points that follow are in this space, and belong to `op`, which may be null.
    void SetMatrix_Matrix(const BaseObject* op, const Matrix& matrix);
    /// The points that follow are pixels, drawn over the scene.
    void SetMatrix_Screen() { isScreenSpace_ = true; }

    // Drawing

    void DrawLine(const Vector& start, const Vector& end);
    void LineStripBegin() { strip_.clear(); }
    void LineStrip(const Vector& point, const Vector& color) { strip_.push_back({Vector32(point), Vector32(color)}); }
    void LineStripEnd();
    /// The unit circle of the matrix's first two axes.
    void DrawCircle(const Matrix& matrix);
    /// In the pen's colour, unless there is a colour for each point.
    void DrawPointArray(std::span<const Vector32> points, std::span<const Vector32> colors = {});
    void DrawHandle(const Vector& point, DRAWHANDLE type);
    /// Takes three points and colours, or four with `quad`.
    void DrawPolygon(const Vector* points, const Vector* colors, bool quad);
    /// Draws a polygon object with its own world matrix. It must still exist when the picture is made.
    void DrawPolygonObject(const BaseObject* object, const Vector& color, bool xray = false);
    /// Text whose top left corner is at a pixel.
    void DrawHUDText(int x, int y, const String& text);

    /// The handle of an object that the cursor is over; `NOTOK` for none.
    int GetHighlightHandle(const BaseObject* op) const;
    void SetHighlightHandle(const BaseObject* op, int handle);

    // The recording

    const std::vector<Host::DrawCall>& GetDrawCalls() const { return calls_; }
    void ClearDrawCalls() { calls_.clear(); }
    /// Records a call with the present state, for the caller to fill in.
    Host::DrawCall& Record(Host::DrawCall::Kind kind, std::shared_ptr<const std::vector<GlVertex>> vertices);
    /// Puts the pen, matrix, line width, point size and z-offset back as they are at the start.
    void ResetState();

private:
    Host::DrawCall& Record(Host::DrawCall::Kind kind, std::vector<GlVertex> vertices);

    BaseContainer drawParameters_;
    Vector pen_;
    Matrix matrix_;
    BaseLink matrixObject_;
    bool isScreenSpace_ = false;
    int zOffset_ = 0;
    std::vector<GlVertex> strip_;
    BaseLink highlightedObject_;
    int highlightedHandle_ = NOTOK;
    std::vector<Host::DrawCall> calls_;
};
