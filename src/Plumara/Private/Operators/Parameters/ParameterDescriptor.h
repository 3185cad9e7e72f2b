#pragma once

// Parameters that are declared at compile time: a descriptor is a constant, and the operator's definition and its
// typed, validated values both follow from it.

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "Core/ParameterDefinition.h"

namespace Quorvel::Plumara::Parameters {

/// One object made of components of different types.
template <class... Components>
struct Composite : Components... {
    /// Calls `visit` with each component that is a `Kind`.
    template <class Kind, class Visitor>
    constexpr void ForEachOfType([[maybe_unused]] Visitor visit) const {
        (VisitIfOfType<Kind, Components>(visit), ...);
    }

private:
    template <class Kind, class Component, class Visitor>
    constexpr void VisitIfOfType(Visitor& visit) const {
        if constexpr (std::is_base_of_v<Kind, Component>) visit(static_cast<const Component&>(*this));
    }
};

/// Marks a trait whose `Validate(candidate, previous)` gives the value to store, or throws.
struct ValidatorTrait {};

[[noreturn]] inline void ThrowOutOfRange() {
    throw std::out_of_range("Value out of range");
}

/// The names of the values 0 to N - 1 of an enumeration, which are the only ones allowed.
template <int N>
struct EnumerableTrait : ValidatorTrait {
    template <class... Names>
    constexpr EnumerableTrait(Names... names) : entries{names...} {}

    template <class Enum>
    Enum Validate(Enum candidate, Enum) const {
        if (static_cast<int>(candidate) < 0 || static_cast<int>(candidate) >= N) ThrowOutOfRange();
        return candidate;
    }

    std::array<const wchar_t*, N> entries;
};

/// What the parameter measures, as groom templates scale it: while the `Bool` parameter `whileFlag` is `whileValue`,
/// when a flag is named.
struct UnitsTrait {
    Core::ParameterUnits units;
    const char* whileFlag = nullptr;
    bool whileValue = true;
};

/// The values that are allowed, and those that a slider should offer.
template <class T>
struct RangeCheckTrait : ValidatorTrait {
    struct Range {
        T minimum, maximum;
    };
    enum class Policy { KeepPrevious, Clamp, Throw };

    /// Allows every value.
    static constexpr RangeCheckTrait Suggest(T minimum, T maximum) { return {{}, {}, Range{minimum, maximum}}; }

    T Validate(T candidate, T previous) const {
        if (!allowed || !(candidate < allowed->minimum || candidate > allowed->maximum)) return candidate;
        if (policy == Policy::KeepPrevious) return previous;
        if (policy != Policy::Clamp) ThrowOutOfRange();
        return std::clamp(candidate, allowed->minimum, allowed->maximum);
    }

    std::optional<Range> allowed;
    std::optional<Range> suggested;
    Policy policy = Policy::Clamp;
};

/// A parameter whose value is kept as a `Stored` and given as an `Input`. Both lists are `Composite`s: the traits
/// describe and check the value, and the factors are what else can be set to modulate it.
template <class Id, class Stored, class Traits = Composite<>, class Factors = Composite<>, class Input = Stored>
struct ParameterDescriptor {
    using StoredType = Stored;
    using InputType = Input;
    using FactorList = Factors;

    Id id;
    const char* name;
    Input defaultValue;
    Traits traits = {};
};

}  // namespace Quorvel::Plumara::Parameters
