#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/String.h"

class BaseData;
class CommandData;
class CustomDataTypeClass;
class MessageData;

enum class PLUGINTYPE {
    ANY,
    OBJECT,
    TAG,
    SHADER,
    MATERIAL,
    VIDEOPOST,
    SCENEHOOK,
    SCENESAVER,
    SCENELOADER,
    NODE,  ///< Any other kind of node.
    COMMAND,
    COREMESSAGE,
    TOOL,
    CUSTOMDATATYPE,
    CUSTOMGUI,
    RENDERER,
};

/// The class is left out of the host's plug-in menu.
inline constexpr int PLUGINFLAG_HIDEPLUGINMENU = 0x10000000;
/// The class is not offered to the artist at all.
inline constexpr int PLUGINFLAG_HIDE = 0x20000000;

/// Makes the plug-in's side of a new node.
using DataAllocator = std::function<std::unique_ptr<NodeData>()>;
using PluginIcon = std::shared_ptr<const BaseBitmap>;

/// A registered class.
struct BasePlugin {
    int id = 0;
    PLUGINTYPE type = PLUGINTYPE::NODE;
    String name = {};
    /// The registration flags.
    int info = 0;
    /// The name of its description; may be empty.
    String description = {};
    PluginIcon icon = {};
    String help = {};

    /// For nodes: makes the plug-in's side. May be empty.
    DataAllocator allocator = {};
    /// For nodes: makes the node itself. When empty, that is the plain class of the kind, such as `BaseObject`.
    std::function<std::unique_ptr<BaseList2D>()> makeNode = {};
    /// Stored with each node, and handed to `NodeData::Read`.
    int diskLevel = 0;

    /// For commands, message plug-ins, tools, custom GUIs and renderers: their one instance.
    std::shared_ptr<BaseData> instance = {};
    /// For scene savers: the suffix of their files.
    String suffix = {};
    /// For scene hooks.
    int priority = 0;
    /// Set by the registry for the host's own classes.
    bool isBuiltIn = false;
};

/// Registers a class of any kind, and its description under the same id. False when the id is taken or refused.
/// Classes are registered on the main thread while plug-ins start.
bool RegisterPlugin(BasePlugin plugin);

bool RegisterObjectPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                          PluginIcon icon = {}, int diskLevel = 0);
bool RegisterTagPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                       PluginIcon icon = {}, int diskLevel = 0);
bool RegisterShaderPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                          int diskLevel = 0);
bool RegisterSceneHookPlugin(int id, const String& name, int info, DataAllocator allocator, int priority,
                             int diskLevel = 0);
bool RegisterSceneSaverPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                              const String& suffix);
bool RegisterSceneLoaderPlugin(int id, const String& name, int info, DataAllocator allocator,
                               const String& description);
bool RegisterCommandPlugin(int id, const String& name, int info, PluginIcon icon, const String& help,
                           std::unique_ptr<CommandData> command);
bool RegisterMessagePlugin(int id, const String& name, int info, std::unique_ptr<MessageData> handler);
bool RegisterCustomDataTypePlugin(const String& name, int info, std::unique_ptr<CustomDataTypeClass> dataClass,
                                  int diskLevel);

/// Null when no class of that kind has the id.
std::shared_ptr<const BasePlugin> FindPlugin(int id, PLUGINTYPE type = PLUGINTYPE::ANY);
/// The classes of a kind, in the order of their registration.
std::vector<std::shared_ptr<const BasePlugin>> GetPlugins(PLUGINTYPE type = PLUGINTYPE::ANY);
/// The name of an object class; empty for any other id.
String GetObjectName(int type);

namespace Host {

/// Forgets a plug-in's class, if there is one, so that a test can put another in its place. Its nodes live on.
void UnregisterPlugin(int id);

/// Makes every later registration under an id fail.
void RefuseRegistration(int id);
bool IsRegistrationRefused(int id);

/// Forgets all classes but the host's own, and all refusals.
void ResetRegistry();

}  // namespace Host
