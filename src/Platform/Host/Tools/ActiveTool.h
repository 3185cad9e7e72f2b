#pragma once

#include "Platform/Host/Tools/ToolData.h"

namespace Host {

/// A plug-in's tool that takes input, with its container.
struct ActiveTool {
    ToolData* tool = nullptr;
    BaseContainer* data = nullptr;

    explicit operator bool() const { return tool != nullptr; }
};

/// Initialises the tool that a document has just been given.
void StartTool(BaseDocument& doc);

/// The document's tool; none when that is the host's own, cannot be initialised, or is greyed out.
ActiveTool GetActiveTool(BaseDocument& doc);

/// The container that the host keeps for a tool.
BaseContainer& GetToolData(int id);

void ResetTools();

}  // namespace Host
