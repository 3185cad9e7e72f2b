/*
 * Holds the registered classes of all kinds in one table that fills itself with the host's own
 * classes on first use. The functions for single kinds build a `BasePlugin` and hand it to
 * `RegisterPlugin`, the one place where ids are checked and entries added. Lookups return shared
 * pointers to constant entries, so a caller can keep one after the class has been unregistered.
 */
#include "Platform/Host/Plugins/Registry.h"

#include <map>
#include <set>

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Plugins/BuiltIns.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Plugins/MessageData.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"

namespace {

// `inOrder` and `byId` hold the same entries, one for the order of registration and one for
// lookup, and have to change together.
struct Registry {
    std::vector<std::shared_ptr<const BasePlugin>> inOrder;
    std::map<int, std::shared_ptr<const BasePlugin>> byId;
    std::set<int> refusedIds;
    bool isRegisteringBuiltIns = false;
};

Registry& GetRegistry() {
    static Registry registry;
    // `RegisterBuiltIns` comes back here through `RegisterPlugin`. The flag lets that inner call
    // have the partly filled table instead of starting over, and also marks the entries as built
    // in.
    if (registry.inOrder.empty() && !registry.isRegisteringBuiltIns) {
        registry.isRegisteringBuiltIns = true;
        Host::RegisterBuiltIns();
        registry.isRegisteringBuiltIns = false;
    }
    return registry;
}

bool IsOfKind(const BasePlugin& plugin, PLUGINTYPE type) {
    return type == PLUGINTYPE::ANY || plugin.type == type;
}

// Leaves `makeNode` empty, so these nodes are of the plain class of their kind.
BasePlugin MakeNodePlugin(PLUGINTYPE type, int id, const String& name, int info, DataAllocator allocator,
                          const String& description, int diskLevel = 0, PluginIcon icon = {}) {
    return {.id = id,
            .type = type,
            .name = name,
            .info = info,
            .description = description,
            .icon = std::move(icon),
            .allocator = std::move(allocator),
            .diskLevel = diskLevel};
}

}  // namespace

bool RegisterPlugin(BasePlugin plugin) {
    Registry& registry = GetRegistry();
    // Ids are shared by all kinds: once an object has id 5, a tag with id 5 is turned away. The
    // check comes before the description is registered, so a rejected class leaves no description
    // behind.
    if (registry.byId.contains(plugin.id) || registry.refusedIds.contains(plugin.id)) return false;
    if (!plugin.description.IsEmpty()) RegisterDescription(plugin.id, plugin.description);
    // Overwrites whatever the caller has set.
    plugin.isBuiltIn = registry.isRegisteringBuiltIns;
    registry.inOrder.push_back(std::make_shared<const BasePlugin>(std::move(plugin)));
    // `plugin` has been moved from, so the id is read from the stored entry.
    registry.byId[registry.inOrder.back()->id] = registry.inOrder.back();
    return true;
}

bool RegisterObjectPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                          PluginIcon icon, int diskLevel) {
    return RegisterPlugin(MakeNodePlugin(PLUGINTYPE::OBJECT, id, name, info, std::move(allocator), description,
                                         diskLevel, std::move(icon)));
}

bool RegisterTagPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                       PluginIcon icon, int diskLevel) {
    return RegisterPlugin(
        MakeNodePlugin(PLUGINTYPE::TAG, id, name, info, std::move(allocator), description, diskLevel, std::move(icon)));
}

bool RegisterShaderPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                          int diskLevel) {
    return RegisterPlugin(
        MakeNodePlugin(PLUGINTYPE::SHADER, id, name, info, std::move(allocator), description, diskLevel));
}

bool RegisterSceneHookPlugin(int id, const String& name, int info, DataAllocator allocator, int priority,
                             int diskLevel) {
    BasePlugin plugin = MakeNodePlugin(PLUGINTYPE::SCENEHOOK, id, name, info, std::move(allocator), {}, diskLevel);
    plugin.priority = priority;
    return RegisterPlugin(std::move(plugin));
}

bool RegisterSceneSaverPlugin(int id, const String& name, int info, DataAllocator allocator, const String& description,
                              const String& suffix) {
    BasePlugin plugin = MakeNodePlugin(PLUGINTYPE::SCENESAVER, id, name, info, std::move(allocator), description);
    plugin.suffix = suffix;
    return RegisterPlugin(std::move(plugin));
}

bool RegisterSceneLoaderPlugin(int id, const String& name, int info, DataAllocator allocator,
                               const String& description) {
    return RegisterPlugin(MakeNodePlugin(PLUGINTYPE::SCENELOADER, id, name, info, std::move(allocator), description));
}

bool RegisterCommandPlugin(int id, const String& name, int info, PluginIcon icon, const String& help,
                           std::unique_ptr<CommandData> command) {
    // A null command fails before the registry is touched. Any other is moved into the entry, so
    // it is destroyed if the registration fails.
    return command && RegisterPlugin({.id = id,
                                      .type = PLUGINTYPE::COMMAND,
                                      .name = name,
                                      .info = info,
                                      .icon = std::move(icon),
                                      .help = help,
                                      .instance = std::move(command)});
}

bool RegisterMessagePlugin(int id, const String& name, int info, std::unique_ptr<MessageData> handler) {
    return handler &&
           RegisterPlugin(
               {.id = id, .type = PLUGINTYPE::COREMESSAGE, .name = name, .info = info, .instance = std::move(handler)});
}

bool RegisterCustomDataTypePlugin(const String& name, int info, std::unique_ptr<CustomDataTypeClass> dataClass,
                                  int diskLevel) {
    // Has to come before `GetId` is called on it below.
    if (!dataClass) return false;
    const BasePlugin plugin{.id = dataClass->GetId(),
                            .type = PLUGINTYPE::CUSTOMDATATYPE,
                            .name = name,
                            .info = info,
                            .diskLevel = diskLevel};
    // The id is checked before `Add`, which takes the data class over; otherwise a taken id would
    // fail only in `RegisterPlugin`, with the data class already added.
    return !FindPlugin(plugin.id) && !Host::IsRegistrationRefused(plugin.id) &&
           CustomDataTypeClass::Add(std::move(dataClass), diskLevel) && RegisterPlugin(plugin);
}

std::shared_ptr<const BasePlugin> FindPlugin(int id, PLUGINTYPE type) {
    const Registry& registry = GetRegistry();
    const auto found = registry.byId.find(id);
    // An id that exists under another kind counts as not found.
    return found != registry.byId.end() && IsOfKind(*found->second, type) ? found->second : nullptr;
}

std::vector<std::shared_ptr<const BasePlugin>> GetPlugins(PLUGINTYPE type) {
    // A copy of the list, so a caller can register or unregister classes while going through it.
    std::vector<std::shared_ptr<const BasePlugin>> plugins = GetRegistry().inOrder;
    std::erase_if(plugins, [&](const auto& plugin) { return !IsOfKind(*plugin, type); });
    return plugins;
}

String GetObjectName(int type) {
    const auto plugin = FindPlugin(type, PLUGINTYPE::OBJECT);
    return plugin ? plugin->name : String();
}

void Host::RefuseRegistration(int id) {
    // `GetRegistry` registers the built-ins before the id goes in, so a refusal does not keep them
    // out. A class that is already registered stays.
    GetRegistry().refusedIds.insert(id);
}

bool Host::IsRegistrationRefused(int id) {
    return GetRegistry().refusedIds.contains(id);
}

void Host::UnregisterPlugin(int id) {
    Registry& registry = GetRegistry();
    const auto found = registry.byId.find(id);
    if (found == registry.byId.end() || found->second->isBuiltIn) return;
    // `found` is still needed here, so the map entry is erased second.
    std::erase(registry.inOrder, found->second);
    registry.byId.erase(found);
    UnregisterDescription(id);
}

void Host::ResetRegistry() {
    // The plug-ins' instances go first, while they can still look things up.
    Registry& registry = GetRegistry();
    // Emptying the map first leaves `inOrder` holding the registry's last references, so the loop
    // below releases the plug-ins in reverse order of registration. It ends at the built-ins,
    // which were registered before them.
    std::erase_if(registry.byId, [](const auto& entry) { return !entry.second->isBuiltIn; });
    while (!registry.inOrder.back()->isBuiltIn) registry.inOrder.pop_back();
    // Also drops the built-ins and the refusals. The empty table is what makes the last call here
    // register the built-ins again, after descriptions and added data types have been cleared for
    // them.
    registry = {};
    ResetDescriptions();
    CustomDataTypeClass::RemoveAdded();
    GetRegistry();
}
