#pragma once

#include <cstdint>

// The types of the elements of an array.
inline constexpr std::uint8_t AI_TYPE_INT = 1;
inline constexpr std::uint8_t AI_TYPE_UINT = 2;
inline constexpr std::uint8_t AI_TYPE_FLOAT = 4;
inline constexpr std::uint8_t AI_TYPE_VECTOR = 7;
inline constexpr std::uint8_t AI_TYPE_VECTOR2 = 9;
inline constexpr std::uint8_t AI_TYPE_MATRIX = 14;

struct AtVector {
    float x = 0, y = 0, z = 0;

    bool operator==(const AtVector&) const = default;
};
static_assert(sizeof(AtVector) == 12);

struct AtVector2 {
    float x = 0, y = 0;

    bool operator==(const AtVector2&) const = default;
};
static_assert(sizeof(AtVector2) == 8);

/// Its rows are the three axes and the translation.
struct AtMatrix {
    float rows[4][4] = {};
};
static_assert(sizeof(AtMatrix) == 64);

namespace Arnold {

/// The code of an element's C++ type.
template <class T>
inline constexpr std::uint8_t TypeCode = 0;
template <>
inline constexpr std::uint8_t TypeCode<int> = AI_TYPE_INT;
template <>
inline constexpr std::uint8_t TypeCode<unsigned> = AI_TYPE_UINT;
template <>
inline constexpr std::uint8_t TypeCode<float> = AI_TYPE_FLOAT;
template <>
inline constexpr std::uint8_t TypeCode<AtVector> = AI_TYPE_VECTOR;
template <>
inline constexpr std::uint8_t TypeCode<AtVector2> = AI_TYPE_VECTOR2;
template <>
inline constexpr std::uint8_t TypeCode<AtMatrix> = AI_TYPE_MATRIX;

struct ElementType {
    std::uint8_t code;
    const char* name;
    /// The 32-bit numbers that make up one element.
    int componentCount;
};

inline constexpr ElementType ElementTypes[] = {
    {AI_TYPE_INT, "INT", 1},       {AI_TYPE_UINT, "UINT", 1},       {AI_TYPE_FLOAT, "FLOAT", 1},
    {AI_TYPE_VECTOR, "VECTOR", 3}, {AI_TYPE_VECTOR2, "VECTOR2", 2}, {AI_TYPE_MATRIX, "MATRIX", 16},
};

}  // namespace Arnold
