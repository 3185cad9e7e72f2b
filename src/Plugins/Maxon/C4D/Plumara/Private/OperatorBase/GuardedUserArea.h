#pragma once

#include "Platform/Host/Dialogs/GeUserArea.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A user area as the host gets to see it: no exception leaves its drawing or its input, and input that fails is
/// not used.
template <class Data>
class GuardedUserArea final : public Data {
public:
    using Data::Data;

    void DrawMsg(int x1, int y1, int x2, int y2, const BaseContainer& message) override {
        GuardCallback(nullptr, __func__, [&] { Data::DrawMsg(x1, y1, x2, y2, message); });
    }
    bool InputEvent(const BaseContainer& input) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::InputEvent(input); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
