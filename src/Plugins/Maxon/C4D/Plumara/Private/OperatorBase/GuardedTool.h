/*
 * Overrides the tool callbacks so that each one runs the wrapped class's version inside the
 * private `Guard`, which passes it on to `GuardCallback` with a failure answer chosen for that
 * callback.
 */
#pragma once

#include "Platform/Host/Tools/ToolData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A tool as the host's viewport gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedTool final : public Data {
public:
    using Data::Data;

    bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* thread) override {
        return Guard(__func__, false, [&] { return Data::InitTool(doc, data, thread); });
    }
    // A state of 0 after an exception looks the same to the caller as a 0 that the tool answered
    // itself; only the log tells them apart.
    int GetState(BaseDocument* doc) override {
        return Guard(__func__, 0, [&] { return Data::GetState(doc); });
    }
    // Nothing is rolled back on failure: whatever the tool wrote into `data` or `info` before it
    // threw stays there, although the answer is false.
    bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* view, double x, double y,
                       BaseContainer& info) override {
        return Guard(__func__, false, [&] { return Data::GetCursorInfo(doc, data, view, x, y, info); });
    }
    bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                    const BaseContainer& input) override {
        return Guard(__func__, false, [&] { return Data::MouseInput(doc, data, view, window, input); });
    }
    bool KeyboardInput(BaseDocument* doc, BaseContainer& data, BaseDraw* view, EditorWindow* window,
                       const BaseContainer& input) override {
        return Guard(__func__, false, [&] { return Data::KeyboardInput(doc, data, view, window, input); });
    }
    TOOLDRAW Draw(BaseDocument* doc, BaseContainer& data, BaseDraw* view, BaseDrawHelp* help, BaseThread* thread,
                  TOOLDRAWFLAGS flags) override {
        return Guard(__func__, TOOLDRAW::NONE, [&] { return Data::Draw(doc, data, view, help, thread, flags); });
    }
    bool Message(BaseDocument* doc, BaseContainer& data, int type, void* messageData) override {
        return Guard(__func__, false, [&] { return Data::Message(doc, data, type, messageData); });
    }

private:
    // Static, as it needs nothing of the tool: the lambdas carry `this` and the arguments by
    // reference, which is fine because the body runs before the callback returns.
    template <class Result, class Body>
    static Result Guard(const char* callback, Result failure, Body&& body) {
        return GuardCallback(nullptr, callback, std::move(failure), body);
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
