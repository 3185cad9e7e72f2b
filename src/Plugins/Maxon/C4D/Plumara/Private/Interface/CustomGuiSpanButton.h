#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Interface/SpanButtonUserArea.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/ValueGui.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedUserArea.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Shows a switch as a bar across the attribute manager.
class CustomGuiSpanButton : public ValueGui {
public:
    static constexpr int Id = PluginId::CustomGuiSpanButton;
    static constexpr const char* ResourceSymbol = "SPANBUTTON";
    static constexpr int ParameterType = DTYPE_BOOL;

    enum Gadget { Group = 1001, Bar = 1002 };

    /// For `GetDDescription`: takes a button's texts from the names of two other parameters. Without the second, the
    /// first serves both states.
    static void SetText(Description* description, int buttonId, int onNameId, int offNameId = 0);

    explicit CustomGuiSpanButton(const BaseContainer& settings);

    bool CreateLayout() override;
    bool Command(int id, const BaseContainer& message) override;
    bool SetData(const TriState<GeData>& data) override;
    TriState<GeData> GetData() override { return {isOn_, isMixed_}; }

private:
    void SetupButton() { area_.SetBool(isOn_); }

    GuardedUserArea<SpanButtonUserArea> area_;
    bool isOn_ = false;
    bool isMixed_ = false;
};

using CustomGuiSpanButtonData = ValueGuiData<CustomGuiSpanButton>;

bool RegisterCustomGuiSpanButton();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
