#pragma once

#include "Platform/Host/Dialogs/CustomGui.h"

inline constexpr int CUSTOMGUI_PROGRESSBAR = 200000265;

/// A bar that `BFM_SETSTATUSBAR` fills. Its data is the fill, from 0 to 1, or no value while it is not shown.
class ProgressBarCustomGui : public iCustomGui {
public:
    int Message(const BaseContainer& message, BaseContainer& result) override {
        if (message.GetId() != BFM_SETSTATUSBAR) return iCustomGui::Message(message, result);
        fill_ = message.GetBool(BFM_STATUSBAR_PROGRESSON) ? GeData(message.GetFloat(BFM_STATUSBAR_PROGRESS)) : GeData();
        return true;
    }

    TriState<GeData> GetData() override { return {fill_}; }

private:
    GeData fill_;
};
