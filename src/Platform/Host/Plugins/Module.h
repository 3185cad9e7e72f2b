#pragma once

#include <vector>

#include "Platform/Host/Values/Filename.h"

// Messages to a module's `PluginMessage`, each with the type that its data points to.
inline constexpr int C4DMSG_PRIORITY = 0;           ///< An `int` to fill. Modules of a higher priority start earlier.
inline constexpr int C4DPL_INIT_SYS = 1;            ///< None. Sent before `PluginStart`, to load resources.
inline constexpr int C4DPL_COMMANDLINEARGS = 1002;  ///< `C4DPL_CommandLineArgs`
inline constexpr int C4DPL_BUILDMENU = 1001188;     ///< None.

/// The command line. A module removes an argument by setting its entry to null.
struct C4DPL_CommandLineArgs {
    int argc = 0;
    char** argv = nullptr;
};

/// Sends a message to every started module, whatever they answer.
void GePluginMessage(int id, void* data);

namespace Host {

/// The two functions that a module exports, with C linkage, as `PluginStart` and `PluginMessage`.
using PluginStartFunction = bool (*)();
using PluginMessageFunction = bool (*)(int id, void* data);

/// Loads a module, privately and for good; its folder is the plug-in's folder. `error` receives one line.
bool LoadModule(const Filename& file, String* error = nullptr);
/// Loads every `<folder>/<Name>/<Name>.so`, in the order of their names.
bool LoadModules(const Filename& folder, String* error = nullptr);
/// Adds a plug-in that is linked into the program.
void AddModule(const Filename& folder, PluginStartFunction start, PluginMessageFunction message);

/// Starts the modules that have not been started, by priority, then has them build their menus.
/// False when one refuses; the others are started all the same.
bool StartModules(String* error = nullptr);
/// Offers the command line to the started modules, and gives back the arguments that none of them took.
std::vector<std::string> SendCommandLine(std::vector<std::string> arguments);

/// The resource folders of all modules.
std::vector<Filename> GetResourceFolders();
/// Forgets all modules.
void ResetModules();

// What the functions below are made of: the module is told by an address inside it.
Filename GetModuleFolder(const void* address);
bool LoadModuleStrings(const void* address);
String GetModuleString(const void* address, int id);
[[gnu::visibility("hidden")]] inline const char thisModule = 0;

}  // namespace Host

/// The folder of the calling plug-in.
[[gnu::visibility("hidden")]] inline Filename GeGetPluginPath() {
    return Host::GetModuleFolder(&Host::thisModule);
}

/// Its `res` folder.
[[gnu::visibility("hidden")]] inline Filename GeGetPluginResourcePath() {
    return GeGetPluginPath() + "res";
}

/// The resources of the calling plug-in.
struct GeResource {
    /// Loads the string table `res/strings.txt`; false, with the reason on the console, when it cannot.
    [[gnu::visibility("hidden")]] static bool Init() { return Host::LoadModuleStrings(&Host::thisModule); }
};

/// An entry of the calling plug-in's string table; "StrNotFound" when it has none.
[[gnu::visibility("hidden")]] inline String GeLoadString(int id) {
    return Host::GetModuleString(&Host::thisModule, id);
}
