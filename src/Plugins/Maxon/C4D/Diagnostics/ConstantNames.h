#pragma once

// The host's constants as readable text.

#include <string>

#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Plugins/PriorityList.h"
#include "Platform/Host/Shaders/ShaderData.h"
#include "Platform/Host/View/Viewport.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The name, or "(Unknown:5)".
std::string C4DDATypeToString(int type);

/// The name, or "(-1)".
std::string C4DRenderResultToString(INITRENDERRESULT result);

// "5 : MSG_UPDATE", or "3 : ??????". A core message is followed by its two parameters.
std::string C4DMessageToString(int id);
std::string C4DCoreMessageToString(int id, const BaseContainer& message);
std::string C4DNotifyEventToString(NOTIFY_EVENT event);
std::string C4DProjectionTypeToString(int projection);

// "12 : (2=COPYFLAGS_NO_HIERARCHY,COPYFLAGS_NO_ANIMATION)"
std::string C4DExecutionFlagsToString(EXECUTIONFLAGS flags);
std::string C4DCopyFlagsToString(COPYFLAGS flags);
std::string C4DDrawFlagsToString(DRAWFLAGS flags);
std::string C4DShaderInfoToString(SHADERINFO flags);

/// "type(1)id(10),type(15)id(5)"
std::string C4DDescIDToString(const DescID& id);

// Message tracing, whose output is switched off. Only with `verbose` does it take in the most frequent messages.
void DebugMessageType(const std::string& context, int id, bool verbose);
void DebugCoreMessage(const std::string& context, int id, const BaseContainer& message, bool verbose);

}  // namespace Quorvel::Plugins::Maxon::C4D
