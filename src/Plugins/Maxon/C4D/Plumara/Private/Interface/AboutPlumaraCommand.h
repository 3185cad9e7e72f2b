/*
 * Declares the console version command together with the texts that it shares with the About
 * dialog.
 */
#pragma once

#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Values/String.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Prints the version on the console.
class AboutPlumaraCommand : public CommandData {
public:
    // Static, so that the dialog can ask for it without a command object.
    static String GetPlumaraVersionText();
    static String GetPlumaraAboutText();

    bool Execute(BaseDocument* doc, GeDialog* parent) override;
};

bool RegisterAboutPlumaraCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
