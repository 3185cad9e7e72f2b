#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Plugins/BaseData.h"

/// Receives every core message, on the main thread. See Events.h.
class MessageData : public BaseData {
public:
    virtual bool CoreMessage(int id, const BaseContainer& message) = 0;
};
