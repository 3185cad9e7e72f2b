/*
 * Reads and writes the parameters of a node by name. The setters and getters go through
 * FindParameter, which matches both the name and the kind of value held, so a setter cannot change
 * a parameter's kind. When it finds nothing, a setter does nothing and a getter returns an empty
 * value. AiNodeDeclare adds array parameters to those that the entry brought.
 */
#include "Platform/Arnold/Renderer/AtNode.h"

#include <algorithm>

#include "Platform/Arnold/Renderer/Messages.h"

namespace {

using ArrayPointer = std::unique_ptr<AtArray>;

/// The parameter of a name that holds a `Value`; null, with an error, when there is none.
template <class Value, class Node>
auto* FindParameter(Node* node, const char* name) {
    // A null node ends in the same error as an unknown name.
    if (node) {
        for (auto& parameter : node->parameters)
            if (parameter.name == name && std::holds_alternative<Value>(parameter.value)) return &parameter;
    }
    AiMsgError("The node \"%s\" has no parameter \"%s\" of that type", node ? node->name.c_str() : "", name);
    // A null of the same pointer type as above, const for a const node, as `auto` needs both
    // returns to agree.
    return decltype(node->parameters.data()){};
}

/// 0 for a malformed declaration.
std::uint8_t GetDeclaredType(const std::string& declaration) {
    // The whole text must match: "uniform UINT" gives the code of UINT, but a second space or
    // another scope gives 0.
    for (const Arnold::ElementType& type : Arnold::ElementTypes)
        for (const std::string scope : {"uniform ", "varying "})
            if (declaration == scope + type.name) return type.code;
    return 0;
}

}  // namespace

bool AiNodeDeclare(AtNode* node, const char* name, const char* declaration) {
    if (const std::uint8_t type = GetDeclaredType(declaration); node && type != 0) {
        const auto existing = std::ranges::find(node->parameters, name, &AtNode::Parameter::name);
        if (existing == node->parameters.end()) {
            // The array stays null until it is set, and until then a dump shows the declaration
            // alone.
            node->parameters.push_back(
                {.name = name, .value = ArrayPointer(), .elementType = type, .declaration = declaration});
            return true;
        }
        // A parameter of the entry itself has an empty declaration, so it cannot be declared
        // again; nor can a user parameter under a different type or scope.
        if (existing->declaration == declaration) return true;
    }
    AiMsgError("\"%s\" cannot be declared as \"%s\"", name, declaration);
    return false;
}

void AiNodeSetStr(AtNode* node, const char* name, const char* value) {
    AtNode::Parameter* parameter = FindParameter<std::string>(node, name);
    if (!parameter) return;
    // A parameter without choices would accept no string at all.
    if (std::ranges::count(parameter->choices, value) == 0) return AiMsgError("\"%s\" cannot be \"%s\"", name, value);
    parameter->value = value;
}

void AiNodeSetFlt(AtNode* node, const char* name, float value) {
    if (AtNode::Parameter* parameter = FindParameter<float>(node, name)) parameter->value = value;
}

void AiNodeSetArray(AtNode* node, const char* name, std::unique_ptr<AtArray> array) {
    AtNode::Parameter* parameter = FindParameter<ArrayPointer>(node, name);
    if (!parameter) return;
    // Null passes, to clear the parameter. A refused array is freed on return, as this function
    // owns it.
    if (array && array->GetType().code != parameter->elementType)
        return AiMsgError("\"%s\" takes no array of %s", name, array->GetType().name);
    // Pointers and spans into the former array are invalid from here on.
    parameter->value = std::move(array);
}

std::string AiNodeGetStr(const AtNode* node, const char* name) {
    const AtNode::Parameter* parameter = FindParameter<std::string>(node, name);
    return parameter ? std::get<std::string>(parameter->value) : "";
}

float AiNodeGetFlt(const AtNode* node, const char* name) {
    const AtNode::Parameter* parameter = FindParameter<float>(node, name);
    return parameter ? std::get<float>(parameter->value) : 0;
}

AtArray* AiNodeGetArray(const AtNode* node, const char* name) {
    const AtNode::Parameter* parameter = FindParameter<ArrayPointer>(node, name);
    // The node still owns the array, so the pointer lasts until the parameter is set again or the
    // node is destroyed.
    return parameter ? std::get<ArrayPointer>(parameter->value).get() : nullptr;
}
