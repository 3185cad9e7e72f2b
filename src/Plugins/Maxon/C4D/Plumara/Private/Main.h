#pragma once

// The two functions that the module exports. The host calls both on its main thread.

/// Sets up the logs and registers every class; false, with the reason on the console, when the host refuses one.
extern "C" [[gnu::visibility("default")]] bool PluginStart();

/// Answers a message of the host to the plug-in as a whole.
extern "C" [[gnu::visibility("default")]] bool PluginMessage(int id, void* data);
