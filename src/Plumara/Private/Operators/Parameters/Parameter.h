#pragma once

#include <string>
#include <tuple>

#include "Core/OperatorDefinition.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Operators/Parameters/ParameterDescriptor.h"

namespace Quorvel::Plumara::Parameters {

/// The value of the parameter that `Descriptor` describes, with its factors.
template <const auto& Descriptor>
class Parameter : public std::remove_cvref_t<decltype(Descriptor)>::FactorList {
    using Described = std::remove_cvref_t<decltype(Descriptor)>;

public:
    using Stored = typename Described::StoredType;

    const Stored& GetValue() const { return value_; }

    /// Stores what the descriptor's validators make of the value. When one of them throws, the old value stays.
    void SetValue(typename Described::InputType value) {
        Descriptor.traits.template ForEachOfType<ValidatorTrait>(
            [&](const auto& validator) { value = validator.Validate(value, value_); });
        value_ = value;
    }

    /// The parameter as groom templates see it, with the units of its `UnitsTrait`, by which they scale it.
    static Core::ParameterDefinition GetDefinition() {
        Core::ParameterDefinition definition = GetUnmeasuredDefinition();
        Descriptor.traits.template ForEachOfType<UnitsTrait>([&](const UnitsTrait& trait) {
            definition.units = trait.units;
            if (trait.whileFlag) definition.MeasuredWhile(trait.whileFlag, trait.whileValue);
        });
        return definition;
    }

private:
    static Core::ParameterDefinition GetUnmeasuredDefinition() {
        if constexpr (std::is_enum_v<Stored>) {
            const auto& entries = Descriptor.traits.entries;
            return {Descriptor.name, static_cast<int>(Descriptor.defaultValue), {entries.begin(), entries.end()}};
        } else if constexpr (std::is_same_v<Stored, std::string>) {
            return {Descriptor.name, FromUtf8(Descriptor.defaultValue)};
        } else {
            static_assert(std::is_same_v<Stored, float> || std::is_same_v<Stored, bool>);
            constexpr auto Type = std::is_same_v<Stored, bool> ? Core::ParameterType::Bool : Core::ParameterType::Float;
            return {Descriptor.name, Type, Descriptor.defaultValue};
        }
    }

    Stored value_ = Descriptor.defaultValue;
};

/// One `Parameter` for each descriptor, found by that descriptor: `parameters.Get<CurlParameters::Phase>()`.
template <const auto&... Descriptors>
class Container {
public:
    template <const auto& Descriptor>
    Parameter<Descriptor>& Get() {
        return std::get<Parameter<Descriptor>>(parameters_);
    }

    template <const auto& Descriptor>
    const Parameter<Descriptor>& Get() const {
        return std::get<Parameter<Descriptor>>(parameters_);
    }

    template <const auto& Descriptor>
    const auto& GetValue() const {
        return Get<Descriptor>().GetValue();
    }

    /// The definition of an operator that has these parameters, in this order.
    template <class Type>
    static Core::OperatorDefinition CreateOperatorDefinition(const char* name, Type type) {
        return {name, type, {Parameter<Descriptors>::GetDefinition()...}};
    }

private:
    std::tuple<Parameter<Descriptors>...> parameters_;
};

}  // namespace Quorvel::Plumara::Parameters
