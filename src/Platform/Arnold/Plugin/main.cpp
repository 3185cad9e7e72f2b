/*
 * Registers the renderer when the plug-in starts, and answers false to every message.
 */
#include "Platform/Arnold/Integration/Registration.h"

extern "C" [[gnu::visibility("default")]] bool PluginStart() {
    return Arnold::RegisterIntegration();
}

extern "C" [[gnu::visibility("default")]] bool PluginMessage(int, void*) {
    return false;
}
