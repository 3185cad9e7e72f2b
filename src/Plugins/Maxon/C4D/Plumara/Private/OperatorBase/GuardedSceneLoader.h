#pragma once

#include "Platform/Host/Plugins/SceneLoaderData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A scene loader as the host gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedSceneLoader final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    bool Identify(BaseSceneLoader* node, const Filename& file, std::span<const unsigned char> probe) override {
        return Guard(__func__, false, [&] { return Data::Identify(node, file, probe); });
    }
    FILEERROR Load(BaseSceneLoader* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter, String* error,
                   BaseThread* thread) override {
        return Guard(__func__, FILEERROR::READ, [&] { return Data::Load(node, file, doc, filter, error, thread); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
