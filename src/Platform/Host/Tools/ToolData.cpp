/*
 * Fills a described tool's container with defaults and passes new tools to the plug-in registry.
 */
#include "Platform/Host/Tools/ToolData.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"

bool DescriptionToolData::InitTool(BaseDocument*, BaseContainer& data, BaseThread*) {
    // A tool works without its description; it then has no settings to start with.
    String ignored;
    const auto description = Host::FindDescription(GetResourceSymbol(), ignored);
    if (!description) return true;
    for (const DescriptionEntry& entry : *description) {
        const GeData* preset = entry.settings.GetDataPointer(DESC_DEFAULT);
        // Only missing settings are filled, so running this again keeps values already in the
        // container. Just the first level of the entry's id serves as the key.
        if (preset && !data.Contains(entry.id[0].id)) data.SetData(entry.id[0].id, *preset);
    }
    return true;
}

bool RegisterToolPlugin(int id, const String& name, int info, PluginIcon icon, const String& help,
                        std::unique_ptr<ToolData> tool) {
    // A null tool stops here, before anything is registered. Otherwise ownership moves into the
    // registration record.
    return tool && RegisterPlugin({.id = id,
                                   .type = PLUGINTYPE::TOOL,
                                   .name = name,
                                   .info = info,
                                   .icon = std::move(icon),
                                   .help = help,
                                   .instance = std::move(tool)});
}
