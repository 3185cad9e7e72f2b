#pragma once

#include <list>

#include "Platform/Arnold/Renderer/AtNode.h"

/// The renderer's scene.
struct AtUniverse {
    /// In the order of their making.
    std::list<AtNode> nodes;
};

/// Adds a "curves" or "polymesh" node; null, with an error, for any other entry. A name that is taken gets a number.
AtNode* AiNode(AtUniverse* universe, const std::string& entry, const std::string& name);
void AiNodeDestroy(AtUniverse* universe, const AtNode* node);
/// Null when there is no such node.
AtNode* AiNodeLookUpByName(AtUniverse* universe, const std::string& name);
