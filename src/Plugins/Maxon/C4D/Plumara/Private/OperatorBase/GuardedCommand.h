/*
 * Routes four command callbacks through `GuardCallback`, which runs the wrapped class's own
 * version and answers false if that throws.
 */
#pragma once

#include "Platform/Host/Plugins/CommandData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A command as the host's menus get to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedCommand final : public Data {
public:
    using Data::Data;

    // `__func__` is taken out here because inside the lambda it would name the lambda's call
    // operator. With a null owner the log gives just the callback and the error, as in "Execute
    // failed: out of memory".
    bool Execute(BaseDocument* doc, GeDialog* parent) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::Execute(doc, parent); });
    }
    bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::GetSubContainer(doc, submenu); });
    }
    bool ExecuteSubID(BaseDocument* doc, int subId, GeDialog* parent) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::ExecuteSubID(doc, subId, parent); });
    }
    bool RestoreLayout(void* data) override {
        return GuardCallback(nullptr, __func__, false, [&] { return Data::RestoreLayout(data); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
