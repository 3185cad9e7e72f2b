#pragma once

#include "Platform/Host/Nodes/TypedNode.h"

// Registration flags of tags.
inline constexpr int TAG_VISIBLE = 1;
inline constexpr int TAG_MULTIPLE = 2;
/// The tag's `Execute` runs in every expression pass.
inline constexpr int TAG_EXPRESSION = 16;

/// A node that adds data or behaviour to an object.
class BaseTag : public TypedNode<BaseTag, Tbase> {
public:
    ~BaseTag() override { FreeNodeData(); }

    /// The object that carries the tag, if any.
    BaseObject* GetObject() const;
};
