#pragma once

#include <array>
#include <concepts>
#include <cstring>
#include <string>

#include "Geometry/Native/Matrix.h"

namespace Quorvel::Core {

/// The types that fit a parameter's scalar slot.
template <class T>
concept ScalarParameter =
    std::same_as<T, int> || std::same_as<T, float> || std::same_as<T, bool> || std::same_as<T, Geometry::Vector3f>;

/// One value of a parameter that is not an array. It does not know its type: the parameter's definition does.
class ParameterValue {
public:
    /// Zero in every scalar type, and the empty text.
    ParameterValue() = default;

    template <ScalarParameter T>
    ParameterValue(T value) {
        std::memcpy(scalar_.data(), &value, sizeof value);
    }

    /// A text; a null pointer gives the null string, which is not the empty one.
    ParameterValue(const wchar_t* text) : text_(text ? text : L""), isNullString_(!text) {}
    ParameterValue(std::wstring text) : text_(std::move(text)) {}

    template <ScalarParameter T>
    T As() const {
        if constexpr (std::same_as<T, bool>) {
            return scalar_[0] != 0;
        } else {
            T value;
            std::memcpy(static_cast<void*>(&value), scalar_.data(), sizeof value);
            return value;
        }
    }

    const std::wstring& GetText() const { return text_; }

    /// The characters of the text, or null for the null string.
    const wchar_t* GetTextOrNull() const { return isNullString_ ? nullptr : text_.c_str(); }

    bool IsNullString() const { return isNullString_; }

private:
    std::array<unsigned char, sizeof(Geometry::Vector3f)> scalar_{};
    std::wstring text_;
    bool isNullString_ = false;
};

}  // namespace Quorvel::Core
