#include "Platform/Host/View/Viewport.h"

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/Results.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/LineObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/SceneHookData.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tools/ActiveTool.h"
#include "Platform/Host/View/Rasterizer.h"

namespace Host {
namespace {

constexpr Vector PlainMeshColor(0.72, 0.7, 0.67);
constexpr Vector CurveColor(0.9, 0.9, 0.88);

std::unique_ptr<BaseDraw> viewport;

/// That of the last standard material on the mesh, on what it was made from, or on an object above that.
Vector GetMeshColor(const BaseObject& mesh) {
    for (const BaseList2D* node = &mesh; node && node->IsInstanceOf(Obase); node = node->GetMain()) {
        for (BaseTag* tag = node->As<BaseObject>()->GetLastTag(); tag; tag = tag->GetPred()) {
            const BaseMaterial* material = tag->GetType() == Ttexture ? tag->As<TextureTag>()->GetMaterial() : nullptr;
            if (!material || material->GetType() != Mmaterial) continue;
            const BaseContainer& data = *material->GetDataInstance();
            return data.GetVector(MATERIAL_COLOR_COLOR) * data.GetFloat(MATERIAL_COLOR_BRIGHTNESS);
        }
    }
    return PlainMeshColor;
}

void DrawCurves(const LineObject& line, BaseDraw& view) {
    std::span<const Vector> rest = line.GetPointR();
    for (const Segment& curve : line.GetCurves()) {
        view.LineStripBegin();
        for (const Vector& point : rest.first(curve.count)) view.LineStrip(point, CurveColor);
        if (curve.closed && curve.count > 2) view.LineStrip(rest.front(), CurveColor);
        view.LineStripEnd();
        rest = rest.subspan(curve.count);
    }
}

/// False when the object's plug-in failed to draw it; `reason` then receives what the object says of its first failed
/// pass, which may be nothing.
bool DrawObject(BaseObject& object, BaseDraw& view, String& reason) {
    ForEachResult(object, [&](PointObject& result) {
        view.ResetState();
        view.SetMatrix_Matrix(&object, result.GetMg());
        if (const auto* mesh = result.As<PolygonObject>(); mesh && mesh->GetPolygonCount() > 0)
            view.DrawPolygonObject(mesh, GetMeshColor(*mesh));
        if (const auto* line = result.As<LineObject>()) DrawCurves(*line, view);
    });

    auto* data = object.GetNodeData<ObjectData>();
    if (!data) return true;
    BaseDrawHelp help(view.GetDocument(), object.GetMg());
    bool isDrawn = true;
    for (const DRAWPASS pass : {DRAWPASS::OBJECT, DRAWPASS::HANDLES}) {
        view.ResetState();
        if (pass != DRAWPASS::OBJECT && !object.GetBit(BIT_ACTIVE)) continue;
        if (data->Draw(&object, pass, &view, &help) != DRAWRESULT::FAILURE) continue;
        if (isDrawn) object.Message(MSG_GETDRAWFAILURE, &reason);
        isDrawn = false;
    }
    return isDrawn;
}

/// A modifier is named with the object that it modifies: "Parent: Modifier".
String GetDrawnName(const BaseObject& object) {
    const BaseObject* parent = (object.GetInfo() & OBJECT_MODIFIER) ? object.GetUp() : nullptr;
    return parent ? parent->GetName() + ": " + object.GetName() : object.GetName();
}

void DrawHooksAndTool(BaseDocument& doc, BaseDraw& view, bool highlights) {
    BaseDrawHelp help(&doc, {});
    for (BaseSceneHook* hook : doc.GetSceneHooks()) {
        view.ResetState();
        if (auto* data = hook->GetNodeData<SceneHookData>())
            data->Draw(hook, &doc, &view, &help, nullptr,
                       highlights ? SCENEHOOKDRAW::HIGHLIGHT_PASS : SCENEHOOKDRAW::DRAW_PASS);
    }
    view.ResetState();
    if (const ActiveTool active = GetActiveTool(doc))
        active.tool->Draw(&doc, *active.data, &view, &help, nullptr,
                          highlights ? TOOLDRAWFLAGS::HIGHLIGHT : TOOLDRAWFLAGS::NONE);
}

/// The world points of all that was drawn into the scene.
std::vector<Vector> GetDrawnPoints(const BaseDraw& view) {
    std::vector<Vector> points;
    for (const DrawCall& call : view.GetDrawCalls()) {
        const auto add = [&](const Vector& local) {
            if (const Vector point = call.matrix * local; std::isfinite(point.GetSquaredLength()))
                points.push_back(point);
        };
        if (const BaseList2D* mesh = call.mesh.ForceGetLink()) {
            for (const Vector& point : mesh->As<PolygonObject>()->GetPointR()) add(point);
        } else if (!call.isScreenSpace && call.kind != DrawCall::Kind::Mesh) {
            call.ForEachStrip([&](std::span<const GlVertex> strip) {
                for (const GlVertex& vertex : strip) add(Vector(vertex.position));
            });
        }
    }
    return points;
}

}  // namespace

BaseDraw& GetViewport() {
    if (!viewport) viewport = std::make_unique<BaseDraw>(nullptr);
    viewport->SetDocument(GetActiveDocument());
    return *viewport;
}

void ResetViewport() {
    viewport.reset();
}

String DrawDocument(BaseDraw& view) {
    view.ClearDrawCalls();
    BaseDocument* doc = view.GetDocument();
    if (!doc) return {};
    String failure;
    for (BaseObject* object : doc->GetAllObjects()) {
        String reason;
        if (!object->IsVisible(false) || DrawObject(*object, view, reason) || !failure.IsEmpty()) continue;
        failure = GetDrawnName(*object) + " could not be drawn";
        if (!reason.IsEmpty()) failure = failure + ": " + reason;
    }
    DrawHooksAndTool(*doc, view, false);
    DrawHooksAndTool(*doc, view, true);
    view.ResetState();
    return failure;
}

void FrameDocument(BaseDraw& view, const Vector& direction) {
    DrawDocument(view);
    view.Frame(GetDrawnPoints(view), direction);
}

BaseBitmap TakePicture(BaseDraw& view, String* failure) {
    if (!view.IsCameraSet()) FrameDocument(view);
    // What is drawn may depend on the camera.
    const String drawn = DrawDocument(view);
    if (failure) *failure = drawn;
    return Rasterize(view);
}

}  // namespace Host

bool DrawViews() {
    BaseDocument* doc = GetActiveDocument();
    if (!doc || !doc->ExecutePasses()) return false;
    Host::DrawDocument(Host::GetViewport());
    return true;
}
