/*
 * Supplies the version line and the product description as static functions, and a command that
 * prints the former on the console. The About dialog calls both functions, so the version reads
 * the same in either place.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraCommand.h"

#include "NativeTools/Version.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

String AboutPlumaraCommand::GetPlumaraVersionText() {
    return String("PLUMARA C4D v") + ProductVersion;
}

String AboutPlumaraCommand::GetPlumaraAboutText() {
    return "Plumara grows, grooms and simulates hair, fur and other strands.\n\n"
           "Put a hair object on a surface and stack operators on it. Every step, hand edits included, stays editable.";
}

bool AboutPlumaraCommand::Execute(BaseDocument*, GeDialog*) {
    // The text goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it is.
    PlPrintf("%s", GetPlumaraVersionText().CStr());
    return true;
}

bool RegisterAboutPlumaraCommand() {
    const String name = GeLoadString(StringId::AboutPlumaraCommand);
    // The command is registered without an icon and hidden from the plugin menu; the name doubles
    // as its help text.
    return RegisterCommandPlugin(PluginId::AboutPlumaraCommand, name, PLUGINFLAG_HIDEPLUGINMENU, nullptr, name,
                                 std::make_unique<GuardedCommand<AboutPlumaraCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
