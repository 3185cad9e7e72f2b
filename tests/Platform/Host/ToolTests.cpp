/*
 * Drives a tool and an object with a handle through simulated mouse and key input and checks what
 * reaches them. `DiaryTool` logs its callbacks in order, and `Knob` turns a handle drag into a
 * parameter value, so a test can compare the log or the value with the gesture. The host picks the
 * receiver: the active tool if its state is enabled, otherwise the handles of the selected object.
 * Most tests therefore depend on selecting the knob first.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/View/Viewport.h"

using namespace testing;

namespace {

constexpr int ToolId = 1000001;
constexpr int KnobId = 1000002;
constexpr int KnobValue = 2000;

/// Works only while an object is selected, and writes down what it is given.
struct DiaryTool : ToolData {
    bool InitTool(BaseDocument* doc, BaseContainer&, BaseThread*) override {
        // Counted even when the tool declines for want of a selection, so a test can tell that
        // initialisation was tried.
        ++initCount;
        return doc->GetActiveObject() != nullptr;
    }
    // Asking for `initCount` as well means that a tool which was never initialised stays disabled.
    int GetState(BaseDocument* doc) override { return initCount > 0 && doc->GetActiveObject() ? CMD_ENABLED : 0; }

    bool GetCursorInfo(BaseDocument*, BaseContainer&, BaseDraw*, double x, double, BaseContainer& info) override {
        diary.push_back(info.GetId() == BFM_CURSORINFO_REMOVE ? "gone" : "cursor " + std::to_string(int(x)));
        return true;
    }

    bool MouseInput(BaseDocument*, BaseContainer&, BaseDraw*, EditorWindow* window, const BaseContainer& in) override {
        // The drag has to be started on the window before `MouseDrag` is polled.
        window->MouseDragStart(KEY_MLEFT, in.GetFloat(BFM_INPUT_X), in.GetFloat(BFM_INPUT_Y));
        BaseContainer channels;
        // Each CONTINUE delivers the offset since the previous point together with its channels;
        // any other result ends the loop, and `MouseDragEnd` then tells an escape from a normal
        // end.
        for (double dx, dy; window->MouseDrag(&dx, &dy, &channels) == MOUSEDRAGRESULT::CONTINUE;)
            diary.push_back(String::VectorToString({dx, dy, channels.GetFloat(BFM_INPUT_VALUE_REAL)}).Utf8());
        diary.push_back(window->MouseDragEnd() == MOUSEDRAGRESULT::ESCAPE ? "escape" : "end");
        return true;
    }

    bool KeyboardInput(BaseDocument*, BaseContainer&, BaseDraw*, EditorWindow*, const BaseContainer& in) override {
        return in.GetInt32(BFM_INPUT_CHANNEL) == ']';
    }

    bool Message(BaseDocument*, BaseContainer&, int type, void* data) override {
        // Resizing is offered to the tool only after it has agreed to it here.
        if (type == MSG_TOOL_ASK) static_cast<ToolAskMsgData*>(data)->resize_allowed = true;
        // The cast is made for the resize message alone, since `data` has another type for other
        // messages.
        if (auto* resize = type == MSG_TOOL_RESIZE ? static_cast<ToolResizeData*>(data) : nullptr) {
            diary.push_back("pass " + std::to_string(resize->pass));
            resize->falloff.size += resize->delta;
        }
        return true;
    }

    int initCount = 0;
    std::vector<std::string> diary;
};

/// Has one handle, at its origin, that sets a parameter.
struct Knob : ObjectData {
    int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER) override {
        // The index of the single handle is 0, so a miss needs NOTOK and cannot be reported as 0.
        return view->PointInRange(op->GetMg().off, x, y) ? 0 : NOTOK;
    }
    bool MoveHandle(BaseObject* op, BaseObject*, const Vector& mouse, int, QUALIFIER, BaseDraw*) override {
        return op->SetParameter(KnobValue, mouse.x);
    }
    bool Message(GeListNode*, int type, void*) override {
        if (type == MSG_MOVE_START || type == MSG_MOVE_FINISHED) moves.push_back(type);
        return true;
    }

    std::vector<int> moves;
};

class Tools : public Test {
protected:
    Tools() {
        // The registry owns the tool from here. The raw pointer stays behind for reading the diary
        // and must not be deleted by the fixture.
        RegisterToolPlugin(ToolId, "Diary", 0, {}, "", std::unique_ptr<ToolData>(tool));
        RegisterObjectPlugin(
            KnobId, "Knob", 0, [] { return std::make_unique<Knob>(); }, "");
        knob = doc.InsertObject(BaseObject::Alloc(KnobId));
    }

    // Constructed before the other members and before the registrations in the constructor body,
    // which need a running host.
    Host::Application application;
    BaseDocument& doc = *GetActiveDocument();
    DiaryTool* tool = new DiaryTool;
    BaseObject* knob;
};

TEST_F(Tools, AToolIsInitialisedWhileGreyedOutAndGetsGesturesOnceEnabled) {
    ASSERT_TRUE(CallCommand(ToolId));
    EXPECT_EQ(tool->initCount, 1);
    Host::MouseGesture gesture{.path = {{10, 10}, {14, 7, 0.5}, {14, 7}}};
    // The command made the tool active, but with nothing selected its state is 0, so the gesture
    // is refused and leaves no entry in the diary.
    EXPECT_FALSE(Host::DragMouse(gesture));

    doc.SetActiveObject(knob);
    gesture.escapes = true;
    gesture.afterMove = [&](int point) { tool->diary.push_back("after " + std::to_string(point)); };
    EXPECT_TRUE(Host::DragMouse(gesture));
    Host::RemoveCursor();
    // From (10, 10) to (14, 7) is an offset of 4 and -3 with the third value 0.5. The last point
    // repeats the position without that value, hence three zeros. `afterMove` runs once the tool
    // has handled the point, and "gone" comes from `RemoveCursor`.
    EXPECT_THAT(tool->diary, ElementsAre("cursor 10", "(4;-3;0.5)", "after 1", "(0;0;0)", "after 2", "escape", "gone"));
    // A path with a NaN coordinate and an empty path are both refused.
    EXPECT_FALSE(Host::DragMouse({.path = {{NAN, 0}}}) || Host::DragMouse({}));
}

TEST_F(Tools, KeysAndResizingReachTheToolAndDeleteFallsToTheHost) {
    doc.SetActiveObject(knob);
    // No tool that can be resized is active yet, so the result is empty.
    EXPECT_FALSE(Host::ResizeBrush(5, true));
    doc.SetAction(ToolId);
    EXPECT_EQ(Host::ResizeBrush(5, true).value().falloff.size, 5);
    EXPECT_THAT(tool->diary, ElementsAre("pass 0", "pass 2", "pass 3"));

    EXPECT_TRUE(Host::PressKey(']'));
    EXPECT_FALSE(Host::PressKey('x'));
    // The tool declines this key, so the host deletes the selected object, in a step that can be
    // undone.
    EXPECT_TRUE(Host::PressKey(KEY_DELETE));
    EXPECT_FALSE(doc.GetFirstObject());
    doc.DoUndo();
    EXPECT_TRUE(doc.GetFirstObject());
}

TEST_F(Tools, HandlesAndObjectsAreDraggedAsUndoSteps) {
    doc.SetActiveObject(knob);
    // The knob stands at the world origin, so its handle is grabbed at the pixel onto which that
    // point projects.
    const Vector pixel = Host::GetViewport().WS({});
    EXPECT_FALSE(Host::DragMouse({.path = {{0, 0}, {5, 5}}}));
    EXPECT_TRUE(Host::DragMouse({.path = {{pixel.x, pixel.y}, {70, 0}}}));
    EXPECT_EQ(Host::GetViewport().GetHighlightHandle(knob), 0);
    // An escaped drag is taken back: the value stays 70 from the drag before and does not become
    // 99.
    EXPECT_TRUE(Host::DragMouse({.path = {{pixel.x, pixel.y}, {99, 0}}, .escapes = true}));
    EXPECT_EQ(knob->GetParameter(KnobValue).GetFloat(), 70);

    const std::array path{MatrixMove({1, 0, 0}), MatrixMove({2, 0, 0})};
    EXPECT_TRUE(Host::DragObject(*knob, path));
    EXPECT_EQ(knob->GetMg(), path[1]);
    // The messages frame the whole path, once each, not each of its two matrices.
    EXPECT_THAT(knob->GetNodeData<Knob>()->moves, ElementsAre(MSG_MOVE_START, MSG_MOVE_FINISHED));
    // One undo takes back both moves at once.
    doc.DoUndo();
    EXPECT_EQ(knob->GetMg(), Matrix());
    knob->MakeTag(Tprotection);
    // A protection tag makes the host refuse to move the object.
    EXPECT_FALSE(Host::DragObject(*knob, path));
}

}  // namespace
