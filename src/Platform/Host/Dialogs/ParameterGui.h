#pragma once

#include "Platform/Host/Dialogs/CustomGui.h"
#include "Platform/Host/Values/DescID.h"

namespace Host {

/// One row of the attribute manager: the custom GUI that a node's description names for a parameter. What the GUI
/// reports is written with `EditParameter`, and the parameter's value then comes back through `SetData`.
class ParameterGui : public GeDialog {
public:
    ParameterGui(BaseList2D& node, DescID id);

    /// Null when the parameter has no registered GUI that can show its type.
    iCustomGui* GetGui() const { return gui_; }

    bool CreateLayout() override;
    /// Shows the parameter's present value.
    bool InitValues() override;
    bool Command(int id, const BaseContainer& message) override;

private:
    BaseLink node_;
    DescID id_;
    iCustomGui* gui_ = nullptr;
};

}  // namespace Host
