#pragma once

#include "Platform/Host/Dialogs/GeDialog.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A command that opens its dialog in the middle of the screen. The dialog keeps its values while it is closed.
template <class Dialog, int Id, int Width, int Height>
class DialogCommand : public CommandData {
public:
    bool Execute(BaseDocument*, GeDialog*) override {
        constexpr int Centered = -2;
        if (!dialog_.IsOpen()) dialog_.Open(DLG_TYPE::ASYNC, Id, Centered, Centered, Width, Height);
        return true;
    }

    bool RestoreLayout(void*) override { return dialog_.RestoreLayout(Id); }

    Dialog& GetDialog() { return dialog_; }

private:
    GuardedDialog<Dialog> dialog_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
