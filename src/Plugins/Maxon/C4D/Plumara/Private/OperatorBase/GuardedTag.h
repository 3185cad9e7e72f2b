#pragma once

#include "Platform/Host/Plugins/TagData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A tag class as the host gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedTag final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override {
        return Guard(__func__, EXECUTIONRESULT::OK,
                     [&] { return Data::Execute(tag, doc, op, thread, priority, flags); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
