// A plug-in with one class of object, which reports on the console what the host asks of it.

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"

extern "C" [[gnu::visibility("default")]] void Report(const char* what) {
    GePrint(String::IntToString(MODULE_NUMBER) + " " + what);
}

extern "C" [[gnu::visibility("default")]] bool PluginStart() {
    Report("start");
    const String description = "O" + GeGetPluginPath().GetFileString();
    return RegisterObjectPlugin(2000100 + MODULE_NUMBER, GeLoadString(10), 0, nullptr, description);
}

extern "C" [[gnu::visibility("default")]] bool PluginMessage(int id, void* data) {
    if (id == C4DMSG_PRIORITY) *static_cast<int*>(data) = MODULE_NUMBER;
    if (id == C4DPL_BUILDMENU) Report("menu");
    if (id == C4DPL_COMMANDLINEARGS) static_cast<C4DPL_CommandLineArgs*>(data)->argv[MODULE_NUMBER] = nullptr;
    return id == C4DPL_INIT_SYS && GeResource::Init();
}
