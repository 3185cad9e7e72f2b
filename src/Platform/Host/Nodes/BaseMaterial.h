#pragma once

#include "Platform/Host/Nodes/TypedNode.h"

class BaseChannel;

/// A material of a document.
class BaseMaterial : public TypedNode<BaseMaterial, Mbase> {
public:
    ~BaseMaterial() override { FreeNodeData(); }

    /// A `CHANNEL_`; null when the material has no such channel.
    virtual BaseChannel* GetChannel(int /*channel*/) { return nullptr; }
};
