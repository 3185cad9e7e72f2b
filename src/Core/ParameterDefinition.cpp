#include "Core/ParameterDefinition.h"

#include <algorithm>
#include <stdexcept>

#include "Core/Split.h"
#include "NativeTools/Assert.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

constexpr wchar_t ListSeparator = L' ';

/// Runs a conversion and tells whether its text was a number. One that is out of range still throws.
template <class Conversion>
bool TryConvert(Conversion convert) {
    try {
        convert();
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

ParameterDefinition::ParameterDefinition(const char* name, ParameterType type, ParameterValue defaultValue,
                                         ParameterUnits units)
    : name(name), type(type), defaultValue(std::move(defaultValue)), units(units) {}

ParameterDefinition::ParameterDefinition(const char* name, int defaultIndex, std::vector<std::wstring> entries)
    : name(name), type(ParameterType::Int), valueEnumerationEntries(std::move(entries)), defaultValue(defaultIndex) {}

ParameterDefinition::ParameterDefinition(const char* name, std::wstring defaultText, ParameterUnits units)
    : ParameterDefinition(name, ParameterType::String, std::move(defaultText), units) {}

ParameterDefinition& ParameterDefinition::AddEntry(std::wstring text) {
    valueEnumerationEntries.push_back(std::move(text));
    return *this;
}

ParameterDefinition& ParameterDefinition::MeasuredWhile(const char* flag, bool value) {
    return MeasuredWhileOneOf(flag, {value ? 1 : 0});
}

ParameterDefinition& ParameterDefinition::MeasuredWhileOneOf(const char* choice, std::vector<int> entries) {
    unitsFlag = choice;
    unitsFlagValues = std::move(entries);
    return *this;
}

bool ParameterDefinition::GetValue(const wchar_t* text, int& value) const {
    const std::vector<std::wstring>& entries = valueEnumerationEntries;
    if (entries.empty()) return TryConvert([&] { value = StringToInt(ToAscii(text)); });

    const auto entry = std::find(entries.begin(), entries.end(), text);
    value = static_cast<int>(entry - entries.begin());
    return entry != entries.end();
}

bool ParameterDefinition::GetValue(const wchar_t* text, float& value) const {
    return TryConvert([&] { value = static_cast<float>(StringToDouble(ToAscii(text))); });
}

bool ParameterDefinition::GetValue(const wchar_t* text, Geometry::Vector3f& value) const {
    std::vector<float> floatValues;
    if (!TryConvert([&] { Split(text, ListSeparator, floatValues); })) return false;
    if (!QV_VERIFY(floatValues.size() == 3)) return false;
    value = {floatValues[0], floatValues[1], floatValues[2]};
    return true;
}

bool ParameterDefinition::GetValue(const wchar_t* text, std::vector<int>& values) const {
    Split(text, ListSeparator, values);
    return true;
}

bool ParameterDefinition::GetValue(const wchar_t* text, std::vector<float>& values) const {
    Split(text, ListSeparator, values);
    return true;
}

bool ParameterDefinition::GetValue(const wchar_t* text, std::vector<Geometry::Vector3f>& values) const {
    std::vector<float> numbers;
    Split(text, ListSeparator, numbers);
    values.clear();
    for (size_t i = 0; i + 2 < numbers.size(); i += 3) values.emplace_back(numbers[i], numbers[i + 1], numbers[i + 2]);
    return true;
}

}  // namespace Quorvel::Core
