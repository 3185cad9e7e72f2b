#pragma once

#include <functional>

#include "Platform/Host/Nodes/BaseList2D.h"

/// The type of the nodes of the script list.
inline constexpr int ID_SCRIPT = 1026256;
/// The parameter that holds a script's file.
inline constexpr int SCRIPT_FILE = 1000;
/// Makes a script's node run it. The message has no data.
inline constexpr int MSG_SCRIPT_EXECUTE = 1001184;

/// The node whose children are the scripts and the folders of scripts; never null.
GeListNode* GetScriptHead();

namespace Host {

/// Adds the ".py" files of a folder and its sub-folders to the list, each named without its suffix.
void AddScriptFolder(const Filename& folder);

/// What runs a script's file; false when the script fails. The program installs its interpreter here.
void SetScriptRunner(std::function<bool(const Filename& file)> runner);

/// Empties the list and drops the runner.
void ResetScripts();

}  // namespace Host
