/*
 * Renders an evaluated clone of a document with the renderer that its settings name. Renderers are
 * kept in the plug-in registry as functions wrapped in plug-in data, and are found again by id and
 * type. The document and its clone each hear when the render starts and ends, on failure too.
 */
#include "Platform/Host/Documents/Render.h"

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/BaseData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {

namespace {

struct RendererData : BaseData {
    explicit RendererData(Renderer render) : render(std::move(render)) {}

    Renderer render;
};

/// Tells a document that a render starts and, whatever becomes of the render, that it ends.
class RenderNotice {
public:
    RenderNotice(BaseDocument& doc, bool external) : doc_(doc), external_(external) { Send(true); }
    ~RenderNotice() { Send(false); }

private:
    void Send(bool start) {
        RenderNotificationData data{&doc_, start, external_};
        doc_.MultiMessage(MSG_MULTI_RENDERNOTIFICATION, &data);
    }

    BaseDocument& doc_;
    bool external_;
};

}  // namespace

bool WithRenderClone(BaseDocument& doc, const std::function<bool(BaseDocument&)>& render, bool external) {
    const RenderNotice notice(doc, external);
    const std::unique_ptr<BaseDocument> clone = CloneNode(doc, COPYFLAGS::DOCUMENT);
    if (!clone) return false;
    // Declared after the clone, and so destroyed before it: the clone hears of the end while it
    // still exists, and the document hears of it last.
    const RenderNotice cloneNotice(*clone, external);
    const BUILDFLAGS flags = external ? BUILDFLAGS::EXTERNALRENDERER : BUILDFLAGS::INTERNALRENDERER;
    return clone->ExecutePasses(nullptr, true, true, true, flags) && render(*clone);
}

bool RegisterRenderer(int id, const String& name, Renderer renderer) {
    return RegisterPlugin({.id = id,
                           .type = PLUGINTYPE::RENDERER,
                           .name = name,
                           .instance = std::make_shared<RendererData>(std::move(renderer))});
}

bool RenderDocument(BaseDocument& doc, const Filename& output, String* error) {
    const int id = doc.GetActiveRenderData()->GetDataInstance()->GetInt32(RDATA_RENDERENGINE);
    if (id == 0) return Fail(error, "The render settings name no renderer");
    const auto plugin = FindPlugin(id, PLUGINTYPE::RENDERER);
    if (!plugin) return Fail(error, "The renderer " + String::IntToString(id) + " is not installed");
    // The cast relies on plug-ins of this type carrying a `RendererData`, as `RegisterRenderer`
    // gives them.
    const Renderer& render = static_cast<const RendererData&>(*plugin->instance).render;
    // An object that failed in the render's evaluation would be missing from the picture, or be what it left over.
    String failure;
    const bool isRendered = WithRenderClone(doc, [&](BaseDocument& evaluated) {
        failure = FindEvaluationFailure(evaluated);
        return failure.IsEmpty() && render(evaluated, output, &failure);
    });
    // `failure` holds either an object's reason or the line that the renderer wrote. If it is
    // empty, as when cloning fails, the general message below is used.
    if (!isRendered && !failure.IsEmpty()) return Fail(error, "Cannot render " + output.GetString() + ": " + failure);
    return isRendered || Fail(error, plugin->name + " could not render " + output.GetString());
}

}  // namespace Host
