/*
 * Makes, finds and removes the nodes of a scene. AiNode builds a node with the parameters of its
 * entry, arrays null and choices at their defaults, and adds it only once it is complete, so an
 * unknown entry leaves the scene unchanged. The nodes live in a list, which keeps the pointers to
 * them valid while others are added or removed.
 */
#include "Platform/Arnold/Renderer/AtUniverse.h"

#include <algorithm>

#include "Platform/Arnold/Renderer/Messages.h"

namespace {

void AddArray(AtNode& node, const char* name, std::uint8_t type) {
    node.parameters.push_back({.name = name, .value = std::unique_ptr<AtArray>(), .elementType = type});
}

// Needs at least one choice, since the first becomes the value.
void AddChoice(AtNode& node, const char* name, const std::vector<std::string>& choices) {
    node.parameters.push_back({.name = name, .value = choices.front(), .choices = choices});
}

void AddCurvesParameters(AtNode& node) {
    AddChoice(node, "basis", {"bezier", "b-spline", "catmull-rom", "linear"});
    AddChoice(node, "mode", {"ribbon", "thick", "oriented"});
    node.parameters.push_back({"min_pixel_width", 0.0f});
    AddArray(node, "num_points", AI_TYPE_INT);
    AddArray(node, "points", AI_TYPE_VECTOR);
    AddArray(node, "radius", AI_TYPE_FLOAT);
    AddArray(node, "uvs", AI_TYPE_VECTOR2);
    AddArray(node, "orientations", AI_TYPE_VECTOR);
}

void AddPolymeshParameters(AtNode& node) {
    AddArray(node, "nsides", AI_TYPE_UINT);
    AddArray(node, "vidxs", AI_TYPE_UINT);
    AddArray(node, "vlist", AI_TYPE_VECTOR);
}

}  // namespace

AtNode* AiNode(AtUniverse* universe, const std::string& entry, const std::string& name) {
    AtNode node{entry, name, {}};
    // Both entries have a matrix, and being added first it also comes first in a dump.
    AddArray(node, "matrix", AI_TYPE_MATRIX);
    if (entry == "curves") {
        AddCurvesParameters(node);
    } else if (entry == "polymesh") {
        AddPolymeshParameters(node);
    } else {
        AiMsgError("There is no node entry \"%s\"", entry.c_str());
        return nullptr;
    }
    // The number is always added to the name asked for: with "hair" and "hair.1" taken, the next
    // "hair" becomes "hair.2".
    for (int number = 1; AiNodeLookUpByName(universe, node.name); ++number)
        node.name = name + "." + std::to_string(number);
    return &universe->nodes.emplace_back(std::move(node));
}

void AiNodeDestroy(AtUniverse* universe, const AtNode* node) {
    // Compares addresses and not names, so null or a node of another universe removes nothing.
    universe->nodes.remove_if([node](const AtNode& other) { return &other == node; });
}

AtNode* AiNodeLookUpByName(AtUniverse* universe, const std::string& name) {
    const auto found = std::ranges::find(universe->nodes, name, &AtNode::name);
    return found == universe->nodes.end() ? nullptr : &*found;
}
