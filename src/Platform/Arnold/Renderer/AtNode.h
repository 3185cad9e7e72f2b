#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Platform/Arnold/Renderer/AtArray.h"

/// A shape of the renderer's scene. Its entry, such as "curves", fixes its parameters; more can be declared.
struct AtNode {
    struct Parameter {
        std::string name;
        /// A string, a float or an array, for good. An array is null until it is set.
        std::variant<std::string, float, std::unique_ptr<AtArray>> value;
        /// The type that an array must have.
        std::uint8_t elementType = 0;
        /// The values that a string may have; the first is its default.
        std::vector<std::string> choices = {};
        /// What a user parameter was declared as.
        std::string declaration = {};
    };

    std::string entry;
    std::string name;
    std::vector<Parameter> parameters;
};

// Naming a parameter that the node does not have, or giving one a value that it cannot take, logs an error and changes
// nothing.

/// Adds an array parameter. The declaration is "uniform" (an element a curve or face) or "varying" (one a vertex), and
/// a type such as "UINT". Repeating a declaration does no harm.
bool AiNodeDeclare(AtNode* node, const char* name, const char* declaration);

void AiNodeSetStr(AtNode* node, const char* name, const char* value);
void AiNodeSetFlt(AtNode* node, const char* name, float value);
/// Frees the array that the parameter had. Null takes it away.
void AiNodeSetArray(AtNode* node, const char* name, std::unique_ptr<AtArray> array);

std::string AiNodeGetStr(const AtNode* node, const char* name);
float AiNodeGetFlt(const AtNode* node, const char* name);
/// Null for an array that has not been set.
AtArray* AiNodeGetArray(const AtNode* node, const char* name);

/// Gives a parameter a new array of zeros, and returns its first key.
template <class T>
std::span<T> AiNodeMakeArray(AtNode* node, const char* name, std::uint32_t elementCount, std::uint8_t keyCount = 1) {
    AiNodeSetArray(node, name, AiArrayAllocate(elementCount, keyCount, Arnold::TypeCode<T>));
    return AiArrayMapKey<T>(AiNodeGetArray(node, name));
}
