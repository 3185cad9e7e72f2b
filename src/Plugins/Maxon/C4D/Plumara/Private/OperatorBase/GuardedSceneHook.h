#pragma once

#include "Platform/Host/Plugins/SceneHookData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A scene hook class as the host gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedSceneHook final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    bool KeyboardInput(BaseSceneHook* hook, BaseDocument* doc, BaseDraw* view, EditorWindow* window,
                       const BaseContainer& input) override {
        return Guard(__func__, false, [&] { return Data::KeyboardInput(hook, doc, view, window, input); });
    }
    bool Draw(BaseSceneHook* hook, BaseDocument* doc, BaseDraw* view, BaseDrawHelp* help, BaseThread* thread,
              SCENEHOOKDRAW flags) override {
        return Guard(__func__, false, [&] { return Data::Draw(hook, doc, view, help, thread, flags); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
