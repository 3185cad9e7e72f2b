/*
 * Joins numbers into one text by handing them one at a time to a shared helper, whose format
 * string decides between rounded and exact floats.
 */
#include "Core/NumberText.h"

#include <fmt/format.h>

namespace Quorvel::Core {
namespace {

template <class Number>
void Append(std::wstring& text, fmt::format_string<const Number&> format, const Number& number, wchar_t separator) {
    // The separator goes before each number but the first, so none trails: 1, 2, 3 with a blank
    // give "1 2 3".
    if (!text.empty() && separator != NoSeparator) text += separator;
    const std::string digits = fmt::format(format, number);
    text.append(digits.begin(), digits.end());
}

}  // namespace

std::wstring Concatenate(Span<const int> numbers, wchar_t separator) {
    std::wstring text;
    for (const int number : numbers) Append(text, "{}", number, separator);
    return text;
}

std::wstring Concatenate(Span<const float> numbers, wchar_t separator) {
    std::wstring text;
    for (const float number : numbers) Append(text, "{:g}", number, separator);
    return text;
}

std::wstring Concatenate(Span<const Geometry::Vector3f> vectors, wchar_t separator) {
    std::wstring text;
    // Nothing marks where a vector ends: (1, 2, 3) and (4, 5, 6) with a blank give "1 2 3 4 5 6",
    // to be read in threes.
    for (const Geometry::Vector3f& vector : vectors)
        for (int axis = 0; axis < 3; ++axis) Append(text, "{:g}", vector[axis], separator);
    return text;
}

std::wstring ConcatenateExactly(Span<const float> numbers, wchar_t separator) {
    std::wstring text;
    // One third gives "0.33333334" here, where "{:g}" gives "0.333333", which reads back as
    // another float.
    for (const float number : numbers) Append(text, "{}", number, separator);
    return text;
}

std::wstring ConcatenateExactly(Span<const Geometry::Vector3f> vectors, wchar_t separator) {
    std::wstring text;
    for (const Geometry::Vector3f& vector : vectors)
        for (int axis = 0; axis < 3; ++axis) Append(text, "{}", vector[axis], separator);
    return text;
}

}  // namespace Quorvel::Core
