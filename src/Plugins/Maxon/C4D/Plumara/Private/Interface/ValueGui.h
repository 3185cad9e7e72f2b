#pragma once

#include "Platform/Host/Dialogs/CustomGui.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A custom GUI that shows an integer. It never changes the value itself: it asks the host to, and the value comes
/// back through `SetData`.
class ValueGui : public iCustomGui {
protected:
    void RequestValue(int value) {
        BaseContainer action(BFM_ACTION);
        action.SetInt32(BFM_ACTION_ID, GetId());
        action.SetInt32(BFM_ACTION_VALUE, value);
        SendParentMessage(action);
    }
};

/// The host's class for a GUI that has the constants `Id`, `ResourceSymbol` and `ParameterType`.
template <class Gui>
class ValueGuiData : public CustomGuiData {
public:
    static bool Register(int nameStringId) {
        return RegisterCustomGuiPlugin(GeLoadString(nameStringId), 0,
                                       std::make_unique<GuardedCustomGuiData<ValueGuiData>>());
    }

    int GetId() const override { return Gui::Id; }
    const char* GetResourceSym() const override { return Gui::ResourceSymbol; }
    std::vector<int> GetResourceDataType() const override { return {Gui::ParameterType}; }
    std::unique_ptr<iCustomGui> Alloc(const BaseContainer& settings) override {
        return std::make_unique<GuardedCustomGui<Gui>>(settings);
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
