#include "Core/OperatorTemplate.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ranges>
#include <string_view>
#include <type_traits>

#include "Core/NumberText.h"
#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;

template <class T>
std::unique_ptr<T> Copy(const std::unique_ptr<T>& object) {
    return object ? std::make_unique<T>(*object) : nullptr;
}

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
    const auto given = std::ranges::find(values | std::views::reverse, std::string_view(parameter.unitsFlag),
                                         [](const auto& pair) { return std::string_view(pair.first); });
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
        container.SetParameterValue(id, Scale(scalar, scale));
        return true;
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
        if (scale != 1)
            for (T& element : elements) element = Scale(element, scale);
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

/// One parameter of a container, to be recorded. Each function gives no text for a value that needs no recording.
struct ParameterGetter {
    using Text = std::optional<std::wstring>;

    template <class T>
    std::optional<T> GetChanged() const {
        T value = definition.defaultValue.As<T>();
        container.GetParameterValue(id, value);
        if constexpr (!std::is_same_v<T, bool>) value = Scale(value, GetScale(definition.units, distanceScale, 1));
        return value == definition.defaultValue.As<T>() ? std::nullopt : std::optional(value);
    }

    template <class T>
    Text GetArrayText() const {
        std::vector<T> elements;
        container.GetParameterValue(id, elements);
        if (elements.empty()) return Text();
        if (const float scale = GetScale(definition.units, distanceScale, 1); scale != 1)
            for (T& element : elements) element = Scale(element, scale);
        if constexpr (std::is_same_v<T, int>)
            return Concatenate(elements, L' ');
        else
            return ConcatenateExactly(elements, L' ');
    }

    Text GetStringText() const {
        const wchar_t* text = nullptr;
        container.GetParameterValue(id, text);
        return text && text != definition.defaultValue.GetText() ? Text(text) : Text();
    }

    /// False for a choice that has no entry.
    bool GetIntText(Text& text) const {
        const std::optional<int> value = GetChanged<int>();
        if (!value) return true;
        const auto& entries = definition.valueEnumerationEntries;
        if (!QV_VERIFY_AS(entries.empty() || (*value >= 0 && *value < std::ssize(entries)),
                          "value >= 0 && value < int( parameterDefinition.valueEnumerationEntries.size() )",
                          "Parameter {}, value {}, size {}", definition.name, *value, entries.size()))
            return false;
        text = entries.empty() ? std::to_wstring(*value) : entries[*value];
        return true;
    }

    bool GetText(Text& text) const {
        constexpr auto toText = GetExactText;
        switch (definition.type) {
            case ParameterType::Int: return GetIntText(text);
            case ParameterType::Float:
                if (const auto value = GetChanged<float>()) text = toText(*value);
                break;
            case ParameterType::Bool:
                if (const auto value = GetChanged<bool>()) text = *value ? L"true" : L"false";
                break;
            case ParameterType::Vector3:
                if (const auto value = GetChanged<Vector3f>())
                    text = toText(value->x()) + L' ' + toText(value->y()) + L' ' + toText(value->z());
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
    float distanceScale;
};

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
    const bool isScaled = !IsUnitScale(distanceScale) || !IsUnitScale(countScale);
    if (isScaled && !SetScaledDefaults(container, *operatorDefinition, parameterValues, distanceScale, countScale))
        return false;

    bool appliedAll = true;
    for (const auto& [parameterName, text] : parameterValues) {
        if (parameterName == NameParameterName) continue;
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
    }
    return appliedAll;
}

bool OperatorTemplate::GetParameterValues(const IParameterContainer& container,
                                          const IOperatorDefinitionLibrary& library, float distanceScale) {
    const OperatorDefinition* operatorDefinition = library.GetDefinition(type);
    if (!QV_VERIFY(operatorDefinition != nullptr)) return false;

    for (const ParameterDefinition& parameter : operatorDefinition->GetParameters()) {
        if (!parameter.name) continue;
        const int id = container.GetParameterId(parameter.name);
        if (id == InvalidParameterId) {
            QV_LOG_ERROR("Parameter {} is not exported for grooms", parameter.name);
            continue;
        }
        ParameterGetter::Text text;
        const float scale = AreUnitsInForce(parameter, *operatorDefinition, container, {}) ? distanceScale : 1;
        if (!ParameterGetter{container, parameter, id, scale}.GetText(text)) return false;
        if (text) parameterValues.emplace_back(parameter.name, std::move(*text));
    }
    return true;
}

std::wstring OperatorTemplate::GetStringWithoutTrailingZeroes(float value) {
    std::string text = fmt::format("{:.6f}", value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
    return {text.begin(), text.end()};
}

}  // namespace Quorvel::Core
