#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Core/ParameterValue.h"

namespace Quorvel::Core {

enum class ParameterType { Int, IntArray, Float, FloatArray, String, Bool, BoolArray, Vector3, Vector3Array, Invalid };

/// What a parameter measures. A groom grown at a scale scales what is measured in lengths: a distance by the scale,
/// a spatial frequency (so much per unit of length) by its inverse, and a rate that grows along a length, so much per
/// unit of length squared, by the inverse of its square. Its detail factor scales counts. The others only describe.
enum class ParameterUnits {
    None,
    Distance,
    Angle,
    Fraction,
    Time,
    InverseDistance,
    Count,
    Seed,
    FilePath,
    InverseSquareDistance,
};

class IParameterDefinition {
public:
    virtual ParameterType GetType() const = 0;

protected:
    ~IParameterDefinition() = default;
};

/// One parameter of an operator: its name, type, default and units.
class ParameterDefinition final : public IParameterDefinition {
public:
    /// A placeholder that keeps the id of a retired parameter taken.
    ParameterDefinition() = default;

    /// Arrays take no default: they start empty. The name is not copied.
    ParameterDefinition(const char* name, ParameterType type, ParameterValue defaultValue = {},
                        ParameterUnits units = ParameterUnits::None);

    /// A choice: an `Int` whose value is the index of one of the entries.
    ParameterDefinition(const char* name, int defaultIndex, std::vector<std::wstring> entries);

    /// A `String`.
    ParameterDefinition(const char* name, std::wstring defaultText, ParameterUnits units = ParameterUnits::None);

    /// Appends an entry to a choice.
    ParameterDefinition& AddEntry(std::wstring text);

    /// Has the units hold only while the `Bool` parameter `flag` of the same operator is `value`; otherwise the
    /// parameter is a plain number. So a length that can also be given as a share of another is scaled only as a
    /// length.
    ParameterDefinition& MeasuredWhile(const char* flag, bool value);

    /// Has the units hold only while the choice `choice` of the same operator is one of `entries`, given by their
    /// indices: so a range is scaled only while it ranges over lengths.
    ParameterDefinition& MeasuredWhileOneOf(const char* choice, std::vector<int> entries);

    ParameterType GetType() const override { return type; }

    /// Parses a value; a choice is read by the text of its entry. False for a text that is no such value, but a
    /// number that is out of range throws.
    bool GetValue(const wchar_t* text, int& value) const;
    bool GetValue(const wchar_t* text, float& value) const;
    bool GetValue(const wchar_t* text, Geometry::Vector3f& value) const;

    /// Parses numbers separated by single spaces, and throws on a piece that is not a number.
    bool GetValue(const wchar_t* text, std::vector<int>& values) const;
    bool GetValue(const wchar_t* text, std::vector<float>& values) const;
    bool GetValue(const wchar_t* text, std::vector<Geometry::Vector3f>& values) const;

    const char* name = nullptr;
    ParameterType type = ParameterType::Invalid;
    std::vector<std::wstring> valueEnumerationEntries;
    ParameterValue defaultValue;
    ParameterUnits units = ParameterUnits::None;
    /// The flag or choice that the units hang on, and the values for which they hold, a flag's as 0 or 1; null when
    /// they always hold.
    const char* unitsFlag = nullptr;
    std::vector<int> unitsFlagValues;
};

/// Compares the names of definitions, where a null name counts as empty.
inline bool IsSameName(const char* a, const char* b) {
    return std::string_view(a ? a : "") == std::string_view(b ? b : "");
}

}  // namespace Quorvel::Core
