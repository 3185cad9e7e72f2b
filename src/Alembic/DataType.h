#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Alembic {

static_assert(std::endian::native == std::endian::little, "Payloads are copied as they lie in memory");

/// The kinds of plain value, numbered as in files.
enum class Pod : uint8_t { Bool, U8, I8, U16, I16, U32, I32, U64, I64, F16, F32, F64, String, WideString };

/// The bytes of one value; for strings, of one character.
size_t GetPodSize(Pod pod);

/// The name that metadata gives the kind, such as "float32_t".
std::string_view GetPodName(Pod pod);

/// The type of a property's elements: `extent` plain values each.
struct DataType {
    Pod pod = Pod::Bool;
    uint8_t extent = 1;

    /// From the codes of a file; throws when they name no type.
    static DataType FromCodes(uint32_t pod, uint32_t extent);

    bool IsText() const { return pod == Pod::String || pod == Pod::WideString; }

    /// The bytes of one element of a type that is not text.
    size_t GetElementSize() const { return GetPodSize(pod) * extent; }

    bool operator==(const DataType&) const = default;
};

inline constexpr DataType StringType{Pod::String, 1};

/// The data type that holds elements of the C++ type T: numbers, and vectors and arrays of them.
template <class T>
inline constexpr DataType DataTypeOf = [] {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_floating_point_v<T>) {
        return DataType{sizeof(T) == sizeof(float) ? Pod::F32 : Pod::F64, 1};
    } else {
        constexpr Pod Integers[][2] = {
            {Pod::U8, Pod::I8}, {Pod::U16, Pod::I16}, {Pod::U32, Pod::I32}, {Pod::U64, Pod::I64}};
        return DataType{Integers[std::countr_zero(sizeof(T))][std::is_signed_v<T>], 1};
    }
}();

/// Vectors, and matrices as their elements column after column.
template <int Rows, int Columns, class T>
inline constexpr DataType DataTypeOf<Geometry::Matrix<Rows, Columns, T>>{
    DataTypeOf<T>.pod, static_cast<uint8_t>(Geometry::Matrix<Rows, Columns, T>::Size)};

template <class T, size_t Size>
inline constexpr DataType DataTypeOf<std::array<T, Size>>{DataTypeOf<T>.pod, Size};

}  // namespace Quorvel::Alembic
