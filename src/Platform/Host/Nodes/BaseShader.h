#pragma once

#include "Platform/Host/Nodes/TypedNode.h"

/// A texture. It belongs to the node that it was inserted into, whose parameters link to it.
class BaseShader : public TypedNode<BaseShader, Xbase> {
public:
    ~BaseShader() override { FreeNodeData(); }
};
