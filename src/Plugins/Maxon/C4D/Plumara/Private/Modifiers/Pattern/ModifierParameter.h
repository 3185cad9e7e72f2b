#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Platform/Host/Values/GeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlugId.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// One row of a modifier's table: a parameter, its default, the engine's parameter that it carries, and what its change
/// invalidates. Start from one of the static functions, and add to it: `Row::Ramp(Curve).For(Frizzer::AmountCurve)`.
struct ModifierParameter {
    enum class Kind {
        Value,
        OperatorValue,
        Custom,
        Array,
        Map,
        Ramp,
        StrandChannel,
        UvChannel,
        ObjectList,
        ObjectLink
    };
    enum class RampShape { Rising, Falling, Flat };
    /// What an object list or link takes besides what its description accepts. `HairObjects` also takes an operator,
    /// and stores the hair object that it belongs to; never the modifier's own.
    enum class Objects { Described, Curves, DistributionMeshes, HairObjects };

    /// A parameter of the engine's operator, by its name or its index.
    using CoreParameter = std::variant<std::monostate, const char*, int>;

    // The levels of invalidation that all modifiers know. A class may add its own.
    static constexpr int Nothing = 0, Output = 1;

    /// A bool, an int, a double, a `String`, a `Vector` or another plain value. Without a default, none is written.
    static ModifierParameter Value(int id, GeData defaultValue = {}) {
        return {id, Kind::Value, std::move(defaultValue)};
    }
    /// A parameter of the operator, with the type and the default that it has there.
    static ModifierParameter Of(int id, CoreParameter core) {
        return ModifierParameter{id, Kind::OperatorValue}.For(core);
    }
    /// The initial value of a custom type, such as an empty `InExcludeData`.
    static ModifierParameter Custom(int id, int typeId) { return {id, Kind::Custom, {}, typeId}; }
    /// An empty array of one of the types in ArrayData.h.
    static ModifierParameter Array(int id, int typeId) { return {id, Kind::Array, {}, typeId}; }
    /// A link to a shader, at first a white one. `invertId` is the switch that inverts it, which needs a row too.
    static ModifierParameter Map(int id, int invertId = 0) {
        return {.id = id, .kind = Kind::Map, .invertId = invertId};
    }
    /// The same, at first of that grey.
    static ModifierParameter GreyMap(int id, double brightness) {
        return {.id = id, .kind = Kind::Map, .defaultValue = brightness};
    }
    /// A link to a shader, at first empty: for a map that, while it is untouched, must give way to other choices.
    static ModifierParameter EmptyMap(int id) { return {.id = id, .kind = Kind::Map, .startsEmpty = true}; }
    static ModifierParameter Ramp(int id, RampShape shape = RampShape::Rising) {
        return {.id = id, .kind = Kind::Ramp, .rampShape = shape};
    }
    static ModifierParameter FlatRamp(int id, double value) {
        return {.id = id, .kind = Kind::Ramp, .defaultValue = value, .rampShape = RampShape::Flat};
    }
    /// An in/exclude list of objects, at first empty.
    static ModifierParameter ObjectList(int id, Objects accepted = Objects::Described) {
        return {.id = id, .kind = Kind::ObjectList, .accepted = accepted};
    }
    /// A link to an object, at first empty.
    static ModifierParameter ObjectLink(int id, Objects accepted = Objects::Described) {
        return {.id = id, .kind = Kind::ObjectLink, .accepted = accepted};
    }
    // A choice among what the strands in a plug have. It starts as no channel, or as the first UV channel.
    static ModifierParameter Channel(int id, PlugId plug = PlugId::OutputStrands) {
        return {.id = id, .kind = Kind::StrandChannel, .defaultValue = 0, .plug = plug};
    }
    static ModifierParameter UvChannel(int id, PlugId plug = PlugId::OutputStrands) {
        return {.id = id, .kind = Kind::UvChannel, .defaultValue = 0, .plug = plug};
    }

    /// Pairs it with a parameter of the operator, for `CopyParametersTo` and for groom files.
    ModifierParameter For(CoreParameter parameter) && {
        core = parameter;
        return std::move(*this);
    }

    /// Pairs it with a further parameter of the operator, which takes the same value.
    ModifierParameter AlsoFor(CoreParameter parameter) && {
        furtherCores.push_back(parameter);
        return std::move(*this);
    }

    /// A change invalidates the output, unless this says otherwise.
    ModifierParameter Invalidates(int level) && {
        invalidation = level;
        return std::move(*this);
    }

    /// Has the hair object evaluate the modifier again when an object of the list or the link changes. With a mask,
    /// only the list's entries that have one of its flags count.
    ModifierParameter Watched(int flagMask = 0) && {
        watchMask = flagMask;
        return std::move(*this);
    }

    /// The index of the operator's parameter; -1 when it carries none. Throws when the operator has no such parameter.
    int GetCoreIndex(const Core::OperatorDefinition* definition) const { return GetCoreIndex(definition, core); }
    /// The same for each parameter that it carries, the further ones last.
    std::vector<int> GetCoreIndices(const Core::OperatorDefinition* definition) const;

    /// Gives a new node the default. The definition is needed only by a row that was made with `Of`.
    bool WriteDefault(GeListNode* node, const Core::OperatorDefinition* definition) const;

    int id = 0;
    Kind kind = Kind::Value;
    GeData defaultValue = {};
    int typeId = 0;
    int invertId = 0;
    bool startsEmpty = false;
    RampShape rampShape = RampShape::Rising;
    PlugId plug = PlugId::None;
    CoreParameter core = {};
    std::vector<CoreParameter> furtherCores = {};
    int invalidation = Output;
    Objects accepted = Objects::Described;
    std::optional<int> watchMask = std::nullopt;

private:
    int GetCoreIndex(const Core::OperatorDefinition* definition, const CoreParameter& parameter) const;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
