#pragma once

#include <string>

struct C4DPL_CommandLineArgs;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// What the command line asked of the self-test object: the script to run, and the file for its results.
extern std::string plumaraTestScript;
extern std::string plumaraTestOutput;

/// Acts on the plug-in's switches, and removes them so that the host does not take them for its own.
void CommandLineRendering(C4DPL_CommandLineArgs* args);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
