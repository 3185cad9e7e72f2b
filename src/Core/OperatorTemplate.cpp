#include "Core/OperatorTemplate.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core/NumberText.h"
#include "Core/Split.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;

template <class T>
std::unique_ptr<T> Copy(const std::unique_ptr<T>& object) {
    return object ? std::make_unique<T>(*object) : nullptr;
}

/// How lists and vectors separate their numbers in a template.
constexpr wchar_t ListSeparator = L' ';

bool IsUnitScale(float scale) {
    constexpr float Tolerance = 1e-6f;
    return std::abs(scale - 1) < Tolerance;
}

/// Integers are cut towards zero and held within their range.
template <class T>
T Scale(const T& value, float scale) {
    if constexpr (std::is_same_v<T, int>) {
        if (scale == 1) return value;
        const double scaled = static_cast<float>(value) * scale;
        using Limits = std::numeric_limits<int>;
        return std::isnan(scaled) ? 0 : static_cast<int>(std::clamp<double>(scaled, Limits::min(), Limits::max()));
    } else {
        return value * scale;
    }
}

/// A number read from a text at the precision of its text, scaled and then rounded once to the float that is kept, so
/// that a saver can write a text that comes back as any float. For a float this is its product with the scale.
float ScaleRead(double number, float scale) {
    return static_cast<float>(number * scale);
}

/// Groom files write a flag as "true" or "false"; "1" and "0" are XML's other spellings of the two. Any other text is
/// false, as stored grooms have always read it, and the reader is told of it.
bool IsTrueText(std::wstring_view text) {
    return text == L"true" || text == L"1";
}

bool ReadFlag(std::wstring_view text, const char* parameterName) {
    if (IsTrueText(text)) return true;
    if (text != L"false" && text != L"0")
        QV_LOG_WARNING("The value \"{}\" of the flag {} is neither \"true\" nor \"false\", and is taken for false",
                       ToMultiByteChar(std::wstring(text)), parameterName);
    return false;
}

float GetScale(ParameterUnits units, float distanceScale, float countScale) {
    switch (units) {
        case ParameterUnits::Distance: return distanceScale;
        case ParameterUnits::InverseDistance: return 1 / distanceScale;
        case ParameterUnits::InverseSquareDistance: return 1 / (distanceScale * distanceScale);
        case ParameterUnits::Count: return countScale;
        default: return 1;
    }
}

using ParameterValues = decltype(OperatorTemplate::parameterValues);

/// Whether a parameter's units hold. Those that hang on a flag or a choice hold while it has one of their values: the
/// one that `values` give it last, or else the container's.
bool AreUnitsInForce(const ParameterDefinition& parameter, const OperatorDefinition& operatorDefinition,
                     const IParameterContainer& container, const ParameterValues& values) {
    if (!parameter.unitsFlag) return true;
    const ParameterDefinition* flag = operatorDefinition.GetDefinition(parameter.unitsFlag);
    if (!flag) return false;
    const bool isBool = flag->type == ParameterType::Bool;
    const auto given = std::find_if(values.rbegin(), values.rend(),
                                    [&](const auto& pair) { return pair.first == parameter.unitsFlag; });
    int value = isBool ? 0 : flag->defaultValue.As<int>();
    if (given != values.rend()) {
        if (isBool)
            value = IsTrueText(given->second) ? 1 : 0;
        else if (!flag->GetValue(given->second.c_str(), value))
            value = flag->defaultValue.As<int>();
    } else if (const int id = container.GetParameterId(parameter.unitsFlag); id != InvalidParameterId) {
        if (isBool) {
            bool isSet = false;
            container.GetParameterValue(id, isSet);
            value = isSet ? 1 : 0;
        } else {
            container.GetParameterValue(id, value);
        }
    }
    return std::ranges::find(parameter.unitsFlagValues, value) != parameter.unitsFlagValues.end();
}

/// One parameter of a container, to be set from a template.
struct ParameterSetter {
    template <class T>
    bool SetScalar(const wchar_t* text, const ParameterValue* value, float scale) const {
        T scalar = value ? value->As<T>() : T{};
        if (!value && !(text && definition.GetValue(text, scalar))) return false;
        if constexpr (std::is_same_v<T, int>)
            container.SetParameterValue(id, Scale(scalar, scale));
        else
            container.SetParameterValue(id, value || scale == 1 ? Scale(scalar, scale) : ReadScaled<T>(text, scale));
        return true;
    }

    /// A text that reads as a `T`, its numbers each scaled from the text.
    template <class T>
    static T ReadScaled(const wchar_t* text, float scale) {
        if constexpr (std::is_same_v<T, float>) {
            return ScaleRead(StringToDouble(ToAscii(text)), scale);
        } else {
            std::vector<double> numbers;
            Split(text, ListSeparator, numbers);
            return T(ScaleRead(numbers.at(0), scale), ScaleRead(numbers.at(1), scale), ScaleRead(numbers.at(2), scale));
        }
    }

    bool SetFlag(const wchar_t* text, const ParameterValue* value) const {
        if (!value && !text) return false;
        container.SetParameterValue(id, value ? value->As<bool>() : ReadFlag(text, definition.name));
        return true;
    }

    /// Arrays have no default to go back to, so without a text they stay as they are.
    template <class T>
    void SetArray(const wchar_t* text, float scale = 1) const {
        std::vector<T> elements;
        if (!text || !definition.GetValue(text, elements)) return;
        if constexpr (std::is_same_v<T, int>) {
            if (scale != 1)
                for (int& element : elements) element = Scale(element, scale);
        } else if (scale != 1) {
            std::vector<double> numbers;
            Split(text, ListSeparator, numbers);
            for (size_t i = 0; i < elements.size(); ++i)
                if constexpr (std::is_same_v<T, float>)
                    elements[i] = ScaleRead(numbers[i], scale);
                else
                    for (int axis = 0; axis < 3; ++axis) elements[i][axis] = ScaleRead(numbers[3 * i + axis], scale);
        }
        container.SetParameterValue(id, Span<const T>(elements));
    }

    IParameterContainer& container;
    const ParameterDefinition& definition;
    int id;
};

/// The short text of a float where that reads back as the same float, and otherwise one with all the digits that it
/// needs: six decimals would turn a small or finely set value into another.
std::wstring GetExactText(float value) {
    const std::wstring text = OperatorTemplate::GetStringWithoutTrailingZeroes(value);
    const std::string narrow(text.begin(), text.end());
    // Read as templates read a scalar: as a double, then narrowed.
    double read = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), read);
    if (error == std::errc() && static_cast<float>(read) == value) return text;
    const std::string exact = fmt::format("{}", value);
    return {exact.begin(), exact.end()};
}

bool IsSameNumber(float value, float other) {
    return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(other);
}

/// The text of a float in a list, as `ConcatenateExactly` writes it.
std::wstring GetListText(float value) {
    const std::string text = fmt::format("{}", value);
    return {text.begin(), text.end()};
}

/// The text of a float that a reader, scaling by its own factor `readScale`, turns back into `value`, the same to the
/// last bit: the shortest decimal that does, and of equal ones the nearest to the exact quotient. The reader scales a
/// number at the precision of its text and rounds once, so such a decimal is found within nine significant digits;
/// only where the quotient does not fit a double does the text of `scaled`, the value at the saver's scale, stand in.
std::wstring GetReadBackText(float value, float scaled, float readScale, std::wstring (*write)(float)) {
    const double target = static_cast<double>(value) / readScale;
    if (!std::isfinite(value) || !std::isfinite(target)) return write(scaled);
    const auto comesBack = [&](double number) { return IsSameNumber(ScaleRead(number, readScale), value); };
    const auto toText = [](double number) {
        const std::string text = fmt::format("{}", number);
        return std::wstring(text.begin(), text.end());
    };
    if (target == 0) return toText(target);
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits) {
        // The decimals of this many significant digits on either side of the quotient, the nearer first.
        const std::string nearest = fmt::format("{:.{}e}", std::abs(target), digits - 1);
        const size_t exponentAt = nearest.find('e');
        std::string mantissa = nearest.substr(0, exponentAt);
        std::erase(mantissa, '.');
        const long long units = std::stoll(mantissa);
        const int exponent = std::stoi(nearest.substr(exponentAt + 1)) - (digits - 1);
        const auto decimal = [&](long long count) {
            return std::copysign(StringToDouble(fmt::format("{}e{}", count, exponent)), target);
        };
        const double below = decimal(units - 1), above = decimal(units + 1);
        const bool isBelowNearer = std::abs(below - target) <= std::abs(above - target);
        for (const double candidate : {decimal(units), isBelowNearer ? below : above, isBelowNearer ? above : below})
            if (comesBack(candidate)) return toText(candidate);
    }
    return write(scaled);
}

/// One parameter of a container, to be recorded. Each function gives no text for a value that needs no recording.
/// A length is written at the saver's scale, as the text that the reader, at its own scale, turns back into the
/// container's value.
struct ParameterGetter {
    using Text = std::optional<std::wstring>;

    /// The factors by which the saver and the reader multiply this parameter.
    float GetSaveFactor() const { return GetScale(definition.units, distanceScale, 1); }
    float GetReadFactor() const { return GetScale(definition.units, readScale, 1); }

    /// The container's value where it is not what the reader sets when the template leaves it out: the default,
    /// scaled when the reader scales anything.
    template <class T>
    std::optional<T> GetChanged() const {
        const T fallback = definition.defaultValue.As<T>();
        T value = fallback;
        container.GetParameterValue(id, value);
        T unmentioned = fallback;
        if constexpr (!std::is_same_v<T, bool>)
            if (isReadScaled) unmentioned = Scale(fallback, GetReadFactor());
        return value == unmentioned ? std::nullopt : std::optional(value);
    }

    /// One number of the value, written by `write` where neither side scales it.
    std::wstring GetNumberText(float value, std::wstring (*write)(float)) const {
        const float save = GetSaveFactor(), read = GetReadFactor();
        if (save == 1 && read == 1) return write(value);
        return GetReadBackText(value, Scale(value, save), read, write);
    }

    /// The numbers' texts, each sought on its own, joined in order. A long list is sought in blocks on every thread;
    /// the blocks are the same on any number of threads.
    std::wstring GetNumbersText(const std::vector<float>& numbers) const {
        constexpr int BlockSize = 4096;
        const int count = static_cast<int>(numbers.size());
        std::vector<std::wstring> blocks(GetBlockCount(0, count, BlockSize));
        ParallelForBlocks(0, count, BlockSize, [&](int block, int first, int last) {
            for (int i = first; i < last; ++i) {
                if (i != first) blocks[block] += L' ';
                blocks[block] += GetNumberText(numbers[i], GetListText);
            }
        });
        std::wstring text;
        for (const std::wstring& block : blocks) {
            if (!text.empty()) text += L' ';
            text += block;
        }
        return text;
    }

    template <class T>
    Text GetArrayText() const {
        std::vector<T> elements;
        container.GetParameterValue(id, elements);
        if (elements.empty()) return Text();
        if constexpr (std::is_same_v<T, int>) {
            if (const float scale = GetSaveFactor(); scale != 1)
                for (int& element : elements) element = Scale(element, scale);
            return Concatenate(elements, L' ');
        } else {
            if (GetSaveFactor() == 1 && GetReadFactor() == 1) return ConcatenateExactly(elements, L' ');
            std::vector<float> numbers;
            numbers.reserve(elements.size() * (std::is_same_v<T, float> ? 1 : 3));
            for (const T& element : elements) {
                if constexpr (std::is_same_v<T, float>)
                    numbers.push_back(element);
                else
                    for (int axis = 0; axis < 3; ++axis) numbers.push_back(element[axis]);
            }
            return GetNumbersText(numbers);
        }
    }

    Text GetStringText() const {
        const wchar_t* text = nullptr;
        container.GetParameterValue(id, text);
        return text && text != definition.defaultValue.GetText() ? Text(text) : Text();
    }

    /// False for a choice that has no entry.
    bool GetIntText(Text& text) const {
        const std::optional<int> changed = GetChanged<int>();
        if (!changed) return true;
        const int value = Scale(*changed, GetSaveFactor());
        const auto& entries = definition.valueEnumerationEntries;
        if (!QV_VERIFY_AS(entries.empty() || (value >= 0 && value < std::ssize(entries)),
                          "value >= 0 && value < int( parameterDefinition.valueEnumerationEntries.size() )",
                          "Parameter {}, value {}, size {}", definition.name, value, entries.size()))
            return false;
        text = entries.empty() ? std::to_wstring(value) : entries[value];
        return true;
    }

    bool GetText(Text& text) const {
        switch (definition.type) {
            case ParameterType::Int: return GetIntText(text);
            case ParameterType::Float:
                if (const auto value = GetChanged<float>()) text = GetNumberText(*value, GetExactText);
                break;
            case ParameterType::Bool:
                if (const auto value = GetChanged<bool>()) text = *value ? L"true" : L"false";
                break;
            case ParameterType::Vector3:
                if (const auto value = GetChanged<Vector3f>())
                    text = GetNumberText(value->x(), GetExactText) + L' ' + GetNumberText(value->y(), GetExactText) +
                           L' ' + GetNumberText(value->z(), GetExactText);
                break;
            case ParameterType::String: text = GetStringText(); break;
            case ParameterType::IntArray: text = GetArrayText<int>(); break;
            case ParameterType::FloatArray: text = GetArrayText<float>(); break;
            case ParameterType::Vector3Array: text = GetArrayText<Vector3f>(); break;
            case ParameterType::BoolArray:
            case ParameterType::Invalid: break;
        }
        return true;
    }

    const IParameterContainer& container;
    const ParameterDefinition& definition;
    int id;
    /// Of this parameter: 1 while its units do not hold.
    float distanceScale;
    float readScale;
    /// Whether the reader scales the operator's defaults.
    bool isReadScaled;
};

/// The spellings of a flag: groom files write "true" or "false", and "1" and "0" are XML's other spellings of the two.
bool IsFlagText(std::wstring_view text) {
    return text == L"true" || text == L"false" || text == L"1" || text == L"0";
}

/// Why one number of a value is none that its parameter holds; null when it is one. A count must be a whole number
/// that an int holds, any other number one that a float holds: a reader of numbers stops where a number ends, so
/// "5cm" would read as 5, and "30.5" as a count of 30.
const char* FindNumberFault(std::wstring_view piece, bool isInteger) {
    const std::string narrow = ToAscii(std::wstring(piece));
    if (isInteger) {
        std::int64_t integer = 0;
        switch (ReadWholeNumber(narrow, integer)) {
            case WholeNumber::Read: return std::in_range<int>(integer) ? nullptr : "is beyond the range of its numbers";
            case WholeNumber::OutOfRange: return "is beyond the range of its numbers";
            case WholeNumber::NotANumber: break;
        }
        double real = 0;
        return ReadWholeNumber(narrow, real) == WholeNumber::Read ? "is not a whole number" : "is not a number";
    }
    float real = 0;
    switch (ReadWholeNumber(narrow, real)) {
        case WholeNumber::Read: return nullptr;
        case WholeNumber::OutOfRange: return "is out of range";
        case WholeNumber::NotANumber: break;
    }
    std::string word = narrow.starts_with('+') || narrow.starts_with('-') ? narrow.substr(1) : narrow;
    std::ranges::transform(word, word.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return word == "inf" || word == "infinity" ? "is not finite" : "is not a number";
}

/// Why a list of numbers is none that its parameter holds: `count` numbers, or any number of them when it is 0.
const char* FindNumbersFault(const std::wstring& text, bool isInteger, std::size_t count) {
    // A line's end in an attribute reads as a blank, and so as an empty piece at the end.
    std::vector<std::wstring> pieces;
    SplitList(text, ListSeparator, pieces);
    if (pieces.empty()) return "is not a number";
    for (const std::wstring& piece : pieces)
        if (const char* fault = FindNumberFault(piece, isInteger)) return fault;
    if (count != 0 && pieces.size() != count) return count == 1 ? "is not a number" : "is not three numbers";
    return nullptr;
}

/// Why a text is no value of a parameter's type; null when it is one.
const char* FindFault(const ParameterDefinition& parameter, const std::wstring& text) {
    switch (parameter.type) {
        case ParameterType::Int:
            if (!parameter.valueEnumerationEntries.empty())
                return std::ranges::count(parameter.valueEnumerationEntries, text) ? nullptr
                                                                                   : "is not one of its choices";
            return FindNumbersFault(text, true, 1);
        case ParameterType::Bool: return IsFlagText(text) ? nullptr : "is neither true nor false";
        case ParameterType::IntArray: return text.empty() ? nullptr : FindNumbersFault(text, true, 0);
        case ParameterType::Float: return FindNumbersFault(text, false, 1);
        case ParameterType::Vector3: return FindNumbersFault(text, false, 3);
        case ParameterType::FloatArray: return text.empty() ? nullptr : FindNumbersFault(text, false, 0);
        case ParameterType::Vector3Array: {
            if (text.empty()) return nullptr;
            if (const char* fault = FindNumbersFault(text, false, 0)) return fault;
            return std::ranges::count(text, ListSeparator) % 3 == 2 ? nullptr : "is not numbers in threes";
        }
        default: return nullptr;
    }
}

bool SetScaledDefaults(IParameterContainer& container, const OperatorDefinition& operatorDefinition,
                       const ParameterValues& values, float distanceScale, float countScale) {
    for (const ParameterDefinition& parameter : operatorDefinition.GetParameters()) {
        if (parameter.units == ParameterUnits::None) continue;
        const int id = container.GetParameterId(parameter.name);
        if (!QV_VERIFY_AS(id != InvalidParameterId, "parameterId != -1")) return false;
        const bool isMeasured = AreUnitsInForce(parameter, operatorDefinition, container, values);
        OperatorTemplate::SetParameterValue(container, nullptr, &parameter.defaultValue, parameter, id,
                                            isMeasured ? distanceScale : 1, isMeasured ? countScale : 1);
    }
    return true;
}

}  // namespace

OperatorTemplate::OperatorTemplate(const OperatorTemplate& other)
    : type(other.type),
      name(other.name),
      parameterValues(other.parameterValues),
      polygonMesh(Copy(other.polygonMesh)),
      polylineMesh(Copy(other.polylineMesh)),
      curves(Copy(other.curves)),
      referenced(other.referenced),
      optional(other.optional) {}

bool OperatorTemplate::SetParameterValue(IParameterContainer& container, const wchar_t* text,
                                         const ParameterValue* value, const ParameterDefinition& definition, int id,
                                         float distanceScale, float countScale) {
    const ParameterSetter setter{container, definition, id};
    const float scale = GetScale(definition.units, distanceScale, countScale);
    switch (definition.type) {
        case ParameterType::Int: return setter.SetScalar<int>(text, value, scale);
        case ParameterType::Float: return setter.SetScalar<float>(text, value, scale);
        case ParameterType::Vector3: return setter.SetScalar<Vector3f>(text, value, scale);
        case ParameterType::Bool: return setter.SetFlag(text, value);
        case ParameterType::String: container.SetParameterValue(id, value ? value->GetTextOrNull() : text); break;
        case ParameterType::IntArray: setter.SetArray<int>(text); break;
        case ParameterType::FloatArray: setter.SetArray<float>(text, scale); break;
        case ParameterType::Vector3Array: setter.SetArray<Vector3f>(text, scale); break;
        case ParameterType::BoolArray:
        case ParameterType::Invalid: break;
    }
    return true;
}

bool OperatorTemplate::SetParameterValues(IParameterContainer& container, const IOperatorDefinitionLibrary& library,
                                          float distanceScale, float countScale) const {
    const OperatorDefinition* operatorDefinition = library.GetDefinition(type);
    if (!QV_VERIFY(operatorDefinition != nullptr)) return false;

    // The flags and choices that units hang on are set first, since a container may also store the values that hang
    // on them in other units: so each value is read as what the template's own flag makes it.
    const auto isUnitsFlag = [&](const std::string& name) {
        return std::ranges::any_of(operatorDefinition->GetParameters(), [&](const ParameterDefinition& parameter) {
            return parameter.unitsFlag && name == parameter.unitsFlag;
        });
    };
    bool appliedAll = true;
    const auto apply = [&](const std::string& parameterName, const std::wstring& text) {
        const int id = container.GetParameterId(parameterName.c_str());
        const ParameterDefinition* parameter = operatorDefinition->GetDefinition(parameterName.c_str());
        if (!QV_VERIFY_AS(id != InvalidParameterId && parameter, "parameterId != -1", "{} parameter is not supported",
                          parameterName))
            return false;
        const bool isMeasured = AreUnitsInForce(*parameter, *operatorDefinition, container, parameterValues);
        if (!SetParameterValue(container, text.c_str(), nullptr, *parameter, id, isMeasured ? distanceScale : 1,
                               isMeasured ? countScale : 1)) {
            QV_LOG_ERROR("The value {} of the parameter {} cannot be read", ToMultiByteChar(text), parameterName);
            appliedAll = false;
        }
        return true;
    };
    for (const auto& [parameterName, text] : parameterValues)
        if (isUnitsFlag(parameterName) && !apply(parameterName, text)) return false;

    const bool isScaled = !IsUnitScale(distanceScale) || !IsUnitScale(countScale);
    if (isScaled && !SetScaledDefaults(container, *operatorDefinition, parameterValues, distanceScale, countScale))
        return false;
    for (const auto& [parameterName, text] : parameterValues)
        if (parameterName != NameParameterName && !isUnitsFlag(parameterName) && !apply(parameterName, text))
            return false;
    return appliedAll;
}

bool OperatorTemplate::GetParameterValues(const IParameterContainer& container,
                                          const IOperatorDefinitionLibrary& library, float distanceScale,
                                          std::optional<float> readScale, const ParameterScales& others) {
    const OperatorDefinition* operatorDefinition = library.GetDefinition(type);
    if (!QV_VERIFY(operatorDefinition != nullptr)) return false;
    const float ownReader = readScale.value_or(1 / distanceScale);

    for (const ParameterDefinition& parameter : operatorDefinition->GetParameters()) {
        if (!parameter.name) continue;
        const int id = container.GetParameterId(parameter.name);
        if (id == InvalidParameterId) {
            QV_LOG_ERROR("Parameter {} is not exported for grooms", parameter.name);
            continue;
        }
        ParameterGetter::Text text;
        const bool isOther = std::ranges::any_of(
            others.names, [&](const char* name) { return std::string_view(name) == parameter.name; });
        const float saver = isOther ? others.distanceScale : distanceScale;
        const float reader = isOther ? others.readScale : ownReader;
        const bool isMeasured = AreUnitsInForce(parameter, *operatorDefinition, container, {});
        const ParameterGetter getter{
            container, parameter, id, isMeasured ? saver : 1, isMeasured ? reader : 1, !IsUnitScale(reader)};
        if (!getter.GetText(text)) return false;
        if (text) parameterValues.emplace_back(parameter.name, std::move(*text));
    }
    return true;
}

std::optional<OperatorTemplate::UnreadableValue> OperatorTemplate::FindUnreadableValue(
    const IOperatorDefinitionLibrary& library, std::span<const std::string_view> flags) const {
    const OperatorDefinition* operatorDefinition = library.GetDefinition(type);
    if (!operatorDefinition) return std::nullopt;
    for (const auto& [parameterName, text] : parameterValues) {
        if (parameterName == NameParameterName || std::ranges::find(flags, parameterName) != flags.end()) continue;
        const ParameterDefinition* parameter = operatorDefinition->GetDefinition(parameterName.c_str());
        if (!parameter) return UnreadableValue{parameterName, text, "names no parameter of the operator"};
        if (const char* reason = FindFault(*parameter, text)) return UnreadableValue{parameterName, text, reason};
    }
    return std::nullopt;
}

std::wstring OperatorTemplate::GetStringWithoutTrailingZeroes(float value) {
    std::string text = fmt::format("{:.6f}", value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
    return {text.begin(), text.end()};
}

}  // namespace Quorvel::Core
