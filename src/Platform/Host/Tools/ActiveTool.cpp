/*
 * Keeps one settings container and one initialisation flag for each tool id, so documents that use
 * the same tool share both. `StartTool` runs the tool's `InitTool` and stores its answer;
 * `GetActiveTool` tries again while that answer is false.
 */
#include "Platform/Host/Tools/ActiveTool.h"

#include <map>

#include "Platform/Host/Documents/BaseDocument.h"

namespace Host {
namespace {

struct ToolState {
    BaseContainer data;
    bool isInitialized = false;
};

std::map<int, ToolState> toolStates;

ToolData* FindTool(int id) {
    const auto plugin = FindPlugin(id, PLUGINTYPE::TOOL);
    return plugin ? static_cast<ToolData*>(plugin->instance.get()) : nullptr;
}

}  // namespace

void StartTool(BaseDocument& doc) {
    ToolData* tool = FindTool(doc.GetAction());
    if (!tool) return;
    ToolState& state = toolStates[doc.GetAction()];
    state.isInitialized = tool->InitTool(&doc, state.data, nullptr);
}

ActiveTool GetActiveTool(BaseDocument& doc) {
    ToolData* tool = FindTool(doc.GetAction());
    if (!tool) return {};
    ToolState& state = toolStates[doc.GetAction()];
    if (!state.isInitialized) StartTool(doc);
    if (!state.isInitialized || !(tool->GetState(&doc) & CMD_ENABLED)) return {};
    // `std::map` does not move its values when others are added, so this pointer holds until
    // `ResetTools`.
    return {tool, &state.data};
}

BaseContainer& GetToolData(int id) {
    return toolStates[id].data;
}

void ResetTools() {
    toolStates.clear();
}

}  // namespace Host
