#pragma once

#include "Platform/Host/Plugins/NodeData.h"

namespace Host {

/// `ID_SCRIPT`: an entry of the script list.
class ScriptNode : public NodeData {
public:
    bool Message(GeListNode* node, int type, void* data) override;
};

}  // namespace Host
