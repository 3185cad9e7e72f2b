#pragma once

#include "Platform/Host/Nodes/TypedNode.h"

/// A material of a document.
class BaseMaterial : public TypedNode<BaseMaterial, Mbase> {
public:
    ~BaseMaterial() override { FreeNodeData(); }
};
