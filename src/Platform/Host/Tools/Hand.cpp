/*
 * Turns mouse, key and brush actions into calls on the active document's tool, or on the active
 * object's handles when no plug-in has that tool. The cursor position is shared state:
 * `MoveCursor` and `RemoveCursor` set it, and key presses and brush resizing read it. `PressMouse`
 * leaves it alone, so `DragMouse` moves it first. Undo steps are opened here only for handle
 * drags, deletions and object drags; a plug-in's tool is just called.
 */
#include "Platform/Host/Tools/Hand.h"

#include <algorithm>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Plugins/SceneHookData.h"
#include "Platform/Host/Tools/ActiveTool.h"
#include "Platform/Host/View/Viewport.h"

namespace Host {
namespace {

/// No screen reaches this far; the bound keeps positions fit for an integer.
constexpr double FarthestPixel = 1e6;

MouseGesture::Point cursor;

// A NaN fails both comparisons, so it is rejected along with infinities and far positions before
// `DetectHandle` casts to int.
bool IsOnScreen(const MouseGesture::Point& point) {
    return std::abs(point.x) < FarthestPixel && std::abs(point.y) < FarthestPixel;
}

BaseContainer MakeInput(int device, int channel, int qualifiers, const MouseGesture::Point& point) {
    BaseContainer input(BFM_INPUT);
    input.SetInt32(BFM_INPUT_DEVICE, device);
    input.SetInt32(BFM_INPUT_CHANNEL, channel);
    input.SetInt32(BFM_INPUT_QUALIFIER, qualifiers);
    input.SetFloat(BFM_INPUT_X, point.x);
    input.SetFloat(BFM_INPUT_Y, point.y);
    input.SetFloat(BFM_INPUT_VALUE_REAL, point.pressure);
    return input;
}

bool HasPluginTool(const BaseDocument& doc) {
    const auto plugin = FindPlugin(doc.GetAction(), PLUGINTYPE::TOOL);
    return plugin && plugin->instance;
}

// No object, or one without `ObjectData`, gives `NOTOK`, which callers treat as no handle hit.
int DetectHandle(BaseObject* object, const MouseGesture::Point& point, int qualifiers) {
    auto* data = object ? object->GetNodeData<ObjectData>() : nullptr;
    return data ? data->DetectHandle(object, &GetViewport(), int(point.x), int(point.y), QUALIFIER(qualifiers)) : NOTOK;
}

bool DragHandle(BaseDocument& doc, const MouseGesture& gesture) {
    BaseObject* object = doc.GetActiveObject();
    const int handle = DetectHandle(object, gesture.path.front(), gesture.qualifiers);
    if (handle == NOTOK) return false;

    // Each `MoveHandle` gets this same clone from before the drag, next to the object that is
    // being changed.
    const auto before = object->GetClone(COPYFLAGS::NO_HIERARCHY);
    doc.StartUndo();
    doc.AddUndo(UNDOTYPE::CHANGE, object);
    // Point 0 is the press that found the handle, so moves start at 1. A path of one point moves
    // nothing but still opens and closes an undo step.
    for (int i = 1; i < int(gesture.path.size()); ++i) {
        object->GetNodeData<ObjectData>()->MoveHandle(object, before.get(), {gesture.path[i].x, gesture.path[i].y, 0},
                                                      handle, QUALIFIER(gesture.qualifiers), &GetViewport());
        DrawViews();
        if (gesture.afterMove) gesture.afterMove(i);
    }
    // An escaped drag is taken back through the undo step instead of closing it.
    return gesture.escapes ? doc.DoUndo() : doc.EndUndo();
}

bool DeleteSelectedObjects(BaseDocument& doc) {
    // Links are gathered before anything is deleted, so a later one can be checked again when its
    // turn comes. If nothing may be deleted, no undo step is opened and the key counts as unused.
    BaseLinkArray doomed;
    for (BaseList2D* object : doc.GetActiveObjects())
        if (!object->GetNBit(NBIT::NO_DELETE)) doomed.emplace_back(object);
    if (doomed.empty()) return false;

    doc.StartUndo();
    for (const BaseLink& link : doomed) {
        // It may have gone with its parent.
        if (BaseList2D* object = link.GetLink(&doc)) {
            doc.AddUndo(UNDOTYPE::DELETEOBJ, object);
            object->Delete();
        }
    }
    return doc.EndUndo();
}

// The first taker ends the search, so a hook or tool that answers true for delete keeps the
// selected objects from being removed. The window has an empty gesture: a drag begun in it
// finishes at once.
bool OfferKey(BaseDocument& doc, int key, int qualifiers) {
    const BaseContainer input = MakeInput(BFM_INPUT_KEYBOARD, key, qualifiers, cursor);
    EditorWindow window;
    for (BaseSceneHook* hook : doc.GetSceneHooks()) {
        auto* data = hook->GetNodeData<SceneHookData>();
        if (data && data->KeyboardInput(hook, &doc, &GetViewport(), &window, input)) return true;
    }
    const ActiveTool active = GetActiveTool(doc);
    if (active && active.tool->KeyboardInput(&doc, *active.data, &GetViewport(), &window, input)) return true;
    return (key == KEY_DELETE || key == KEY_BACKSPACE) && DeleteSelectedObjects(doc);
}

// Takes `info` by value because the tool receives it as a changeable reference.
bool SendCursorInfo(BaseContainer info) {
    BaseDocument* doc = GetActiveDocument();
    const ActiveTool active = doc ? GetActiveTool(*doc) : ActiveTool();
    return active && active.tool->GetCursorInfo(doc, *active.data, &GetViewport(), cursor.x, cursor.y, info);
}

}  // namespace

bool MoveCursor(double x, double y, int qualifiers) {
    BaseDocument* doc = GetActiveDocument();
    if (!doc || !IsOnScreen({x, y})) return false;
    cursor = {x, y};
    // With a plug-in's tool the object is null, so `DetectHandle` gives `NOTOK` and an earlier
    // highlight is replaced.
    BaseObject* object = HasPluginTool(*doc) ? nullptr : doc->GetActiveObject();
    GetViewport().SetHighlightHandle(object, DetectHandle(object, cursor, qualifiers));
    return SendCursorInfo(MakeInput(BFM_INPUT_MOUSE, 0, qualifiers, cursor));
}

bool RemoveCursor() {
    cursor = {-1, -1};
    GetViewport().SetHighlightHandle(nullptr, NOTOK);
    return SendCursorInfo(BaseContainer(BFM_CURSORINFO_REMOVE));
}

bool PressMouse(const MouseGesture& gesture) {
    BaseDocument* doc = GetActiveDocument();
    if (!doc || gesture.path.empty() || !std::ranges::all_of(gesture.path, IsOnScreen)) return false;
    // Comes before the press is handled, so an evaluation is requested even if the answer is
    // false.
    EventAdd();
    if (!HasPluginTool(*doc)) return DragHandle(*doc, gesture);

    // A plug-in's tool that is greyed out or fails to initialise makes the press fail; it does not
    // fall back to dragging handles.
    const ActiveTool active = GetActiveTool(*doc);
    EditorWindow window(gesture);
    return active && active.tool->MouseInput(
                         doc, *active.data, &GetViewport(), &window,
                         MakeInput(BFM_INPUT_MOUSE, gesture.button, gesture.qualifiers, gesture.path.front()));
}

bool DragMouse(const MouseGesture& gesture) {
    // The result can be ignored: it is the tool's answer to the movement, and `PressMouse` checks
    // the document and the path itself.
    if (!gesture.path.empty()) MoveCursor(gesture.path.front().x, gesture.path.front().y, gesture.qualifiers);
    return PressMouse(gesture);
}

bool PressKey(int key, int qualifiers) {
    BaseDocument* doc = GetActiveDocument();
    if (!doc || !OfferKey(*doc, key, qualifiers)) return false;
    EventAdd();
    return true;
}

std::optional<ToolResizeData> ResizeBrush(int delta, bool horizontal) {
    BaseDocument* doc = GetActiveDocument();
    const ActiveTool active = doc ? GetActiveTool(*doc) : ActiveTool();
    if (!active) return std::nullopt;
    // `resize_allowed` starts false, so a tool that leaves the question unanswered refuses the
    // resize.
    ToolAskMsgData question{.cursor_x = int(cursor.x), .cursor_y = int(cursor.y)};
    active.tool->Message(doc, *active.data, MSG_TOOL_ASK, &question);
    if (!question.resize_allowed) return std::nullopt;

    // One record serves all passes, so what the tool writes in one is still there in the next.
    ToolResizeData record{.horizontal = horizontal, .data = active.data};
    const auto send = [&](ToolResizeData::Pass pass, int step) {
        record.pass = pass;
        record.delta = step;
        return active.tool->Message(doc, *active.data, MSG_TOOL_RESIZE, &record);
    };
    if (!send(ToolResizeData::RESIZE_PASS_INIT, 0)) return std::nullopt;
    // A vertical drag is sent only if the tool has set `cross_type` by now, during the first pass.
    // Otherwise the resize pass is skipped, but the end pass still follows.
    if (horizontal || record.cross_type) send(ToolResizeData::RESIZE_PASS_RESIZE, delta);
    // Copied before the end pass, which may change the record. The curve is a borrowed pointer, so
    // the copy drops it; `data` still points to the tool's own container.
    ToolResizeData result = record;
    result.falloff.curve = nullptr;
    send(ToolResizeData::RESIZE_PASS_END, 0);
    EventAdd();
    return result;
}

bool DragObject(BaseObject& object, std::span<const Matrix> path) {
    BaseDocument* doc = object.GetDocument();
    if (!doc || object.GetTag(Tprotection)) return false;
    doc->StartUndo();
    // The undo entry is added before the first `SetMg`, while the object still has its old matrix.
    doc->AddUndo(UNDOTYPE::CHANGE, &object);
    object.Message(MSG_MOVE_START);
    for (const Matrix& mg : path) {
        object.SetMg(mg);
        doc->ExecutePasses();
    }
    object.Message(MSG_MOVE_FINISHED);
    EventAdd();
    return doc->EndUndo();
}

}  // namespace Host
