#pragma once

#include "Platform/Host/Dialogs/CustomGui.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A dialog as the host gets to see it: no exception leaves any of its callbacks. A layout that fails leaves the
/// dialog closed, and a message that fails counts as not handled.
template <class Data>
class GuardedDialog : public Data {
public:
    using Data::Data;

    bool CreateLayout() override {
        return Guard(__func__, false, [&] { return Data::CreateLayout(); });
    }
    bool InitValues() override {
        return Guard(__func__, false, [&] { return Data::InitValues(); });
    }
    bool Command(int id, const BaseContainer& message) override {
        return Guard(__func__, false, [&] { return Data::Command(id, message); });
    }
    int Message(const BaseContainer& message, BaseContainer& result) override {
        return Guard(__func__, 0, [&] { return Data::Message(message, result); });
    }
    bool CoreMessage(int id, const BaseContainer& message) override {
        return Guard(__func__, false, [&] { return Data::CoreMessage(id, message); });
    }
    void Timer(const BaseContainer& message) override {
        GuardCallback(this->GetWindowTitle(), __func__, [&] { Data::Timer(message); });
    }

protected:
    template <class Result, class Body>
    Result Guard(const char* callback, Result failure, Body&& body) {
        return GuardCallback(this->GetWindowTitle(), callback, std::move(failure), body);
    }
};

/// A custom GUI as the host gets to see it: a dialog of its own, whose value is passed in and out as well.
template <class Data>
class GuardedCustomGui final : public GuardedDialog<Data> {
public:
    using GuardedDialog<Data>::GuardedDialog;

    bool SetData(const TriState<GeData>& data) override {
        return this->Guard(__func__, false, [&] { return Data::SetData(data); });
    }
    TriState<GeData> GetData() override {
        return this->Guard(__func__, TriState<GeData>(), [&] { return Data::GetData(); });
    }
};

/// The class of a custom GUI as the host gets to see it: a GUI that cannot be made is none.
template <class Data>
class GuardedCustomGuiData final : public Data {
public:
    using Data::Data;

    std::vector<int> GetResourceDataType() const override {
        return GuardCallback(nullptr, __func__, std::vector<int>(), [&] { return Data::GetResourceDataType(); });
    }
    std::unique_ptr<iCustomGui> Alloc(const BaseContainer& settings) override {
        return GuardCallback(nullptr, __func__, std::unique_ptr<iCustomGui>(), [&] { return Data::Alloc(settings); });
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
