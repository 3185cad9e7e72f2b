/*
 * Walks the host's argument array once, acts on the entries that are switches of the plug-in and
 * nulls them. The values of the two test switches end up in the global strings, while -forcefail
 * sets the exit code on the spot.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/CommandLine.h"

#include <span>
#include <string_view>
#include <utility>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

std::string plumaraTestScript;
std::string plumaraTestOutput;

namespace {

constexpr int ForcedFailureExitCode = 6;

/// Takes the argument after a switch, which another plug-in may have removed.
void TakeValue(std::span<char*> following, std::string& value, const char* complaint) {
    // Empty when the switch is the last argument, null when the value's slot was already cleared.
    // A value that is taken is nulled here, so the loop in CommandLineRendering skips it: for
    // "-plumaraTestScript a" in slots 1 and 2, slot 2 is cleared here and slot 1 by the loop.
    if (following.empty() || !following[0])
        PlPrintf("%s", complaint);
    else
        value = std::exchange(following[0], nullptr);
}

/// False for an argument that is none of the plug-in's switches.
bool TakeSwitch(std::string_view argument, std::span<char*> following) {
    if (argument == "-plumaraTestScript")
        TakeValue(following, plumaraTestScript, "-plumaraTestScript: missing script name");
    else if (argument == "-plumaraTestOutput")
        TakeValue(following, plumaraTestOutput, "-plumaraTestOutput: missing file path");
    else if (argument == "-forcefail")
        SetExitCode(ForcedFailureExitCode);
    else
        return argument == "-plumara";
    return true;
}

}  // namespace

void CommandLineRendering(C4DPL_CommandLineArgs* args) {
    if (!args || !args->argv || args->argc <= 0) return;
    const std::span<char*> arguments(args->argv, args->argc);
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i] && TakeSwitch(arguments[i], arguments.subspan(i + 1))) arguments[i] = nullptr;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
