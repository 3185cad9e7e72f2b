#pragma once

#include "Platform/Host/Dialogs/GeDialog.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Shows the logo, the version and a few words about the product.
class AboutPlumaraDialog : public GeDialog {
public:
    enum GadgetId { OuterGroup = 2000, TextGroup, Logo, VersionText, AboutText, CloseButton };

    bool CreateLayout() override;
    bool Command(int id, const BaseContainer& message) override;

private:
    void AddLogo();
};

/// Opens that dialog.
class AboutPlumaraDialogCommand : public CommandData {
public:
    bool Execute(BaseDocument* doc, GeDialog* parent) override;
    bool RestoreLayout(void* data) override;

private:
    GuardedDialog<AboutPlumaraDialog> dialog_;
};

bool RegisterAboutPlumaraDialogCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
