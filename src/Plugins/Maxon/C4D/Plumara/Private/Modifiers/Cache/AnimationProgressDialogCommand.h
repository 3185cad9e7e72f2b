#pragma once

#include "Platform/Host/Plugins/CommandData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Owns the one progress dialog of the process; running the command opens it. It stays out of the menus.
class AnimationProgressDialogCommand : public CommandData {
public:
    ~AnimationProgressDialogCommand() override;

    bool Execute(BaseDocument* doc, GeDialog* parent) override;
    bool RestoreLayout(void* data) override;

    /// The dialog that the command opened last, while it is open; otherwise null, so that a job sees a closed
    /// dialog and one never opened alike.
    static AnimationProgressDialog* GetDialogInstance();

    static std::unique_ptr<AnimationProgressDialogCommand> Alloc() {
        return std::make_unique<AnimationProgressDialogCommand>();
    }

private:
    GuardedDialog<AnimationProgressDialog> dialog_;
};

bool RegisterAnimationProgressDialogCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
