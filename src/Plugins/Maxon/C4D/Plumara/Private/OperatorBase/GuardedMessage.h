#pragma once

#include "Platform/Host/Plugins/MessageData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A receiver of core messages as the host gets to see it: no exception leaves it.
template <class Data>
class GuardedMessage final : public Data {
public:
    using Data::Data;

    bool CoreMessage(int id, const BaseContainer& message) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::CoreMessage(id, message); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
