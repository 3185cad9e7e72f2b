#pragma once

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace Quorvel {
namespace Detail {

std::string NarrowArgument(std::wstring_view text);
std::string NarrowArgument(const wchar_t* text);

template <class T>
concept WideText = std::is_convertible_v<const T&, std::wstring_view>;

/// The type under which an argument reaches the formatting library.
template <class T>
using Formatted = std::conditional_t<WideText<T>, std::string, const T&>;

template <class T>
Formatted<T> ToFormatted(const T& value) {
    if constexpr (WideText<T>) {
        return NarrowArgument(value);
    } else {
        return value;
    }
}

}  // namespace Detail

/// A text with "{}" placeholders, checked against its arguments at compile time.
template <class... Args>
using FormatString = fmt::format_string<Detail::Formatted<Args>...>;

/// Formats into UTF-8. Unlike `fmt::format` it takes wide strings as arguments too.
template <class... Args>
std::string Format(FormatString<Args...> format, const Args&... args) {
    return fmt::vformat(format, fmt::make_format_args(Detail::ToFormatted(args)...));
}

}  // namespace Quorvel
