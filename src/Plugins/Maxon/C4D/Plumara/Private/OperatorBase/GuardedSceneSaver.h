#pragma once

#include "Platform/Host/Plugins/SceneSaverData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A scene saver as the host gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedSceneSaver final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    FILEERROR Save(BaseSceneSaver* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                   String* error) override {
        return Guard(__func__, FILEERROR::WRITE, [&] { return Data::Save(node, file, doc, filter, error); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
