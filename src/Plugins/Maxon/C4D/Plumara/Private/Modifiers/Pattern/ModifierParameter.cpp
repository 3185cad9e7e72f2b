/*
 * Gives a new node the default of a modifier's table row, and finds which engine parameters a row
 * carries. The row's kind decides how `WriteDefault` gets the value: from the engine's definition,
 * from an empty host type, from a new shader or ramp, or from the row itself. Index lookups go
 * through `GetCoreIndex`, which throws when a row names a parameter that the definition lacks.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierParameter.h"

#include "NativeTools/Assert.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// Picks the host type by the engine parameter's declared type. A float is widened, because the
// host keeps its reals as doubles. Types outside these five end in a throw.
GeData GetHostDefault(const Core::ParameterDefinition& parameter) {
    const Core::ParameterValue& value = parameter.defaultValue;
    switch (parameter.type) {
        case Core::ParameterType::Int: return value.As<int>();
        case Core::ParameterType::Bool: return value.As<bool>();
        case Core::ParameterType::Float: return static_cast<double>(value.As<float>());
        case Core::ParameterType::String: return ToMaxonString(value.GetText());
        case Core::ParameterType::Vector3: return Vector(GetHostValue(value.As<Geometry::Vector3f>()));
        default: QV_THROW(Logic, "A list has no default: it takes a row for a ramp or an array");
    }
}

bool WriteRamp(GeListNode* node, const ModifierParameter& row) {
    // The spline data goes in under the row's id first, so that the ramp is attached to data that
    // is already there.
    node->GetDataInstance()->SetData(row.id, GeData::Default(SplineData::TypeId));
    RampAttributeFunction ramp;
    ramp.Set(node, row.id);
    switch (row.rampShape) {
        case ModifierParameter::RampShape::Rising: return ramp.InitializeRampUp();
        case ModifierParameter::RampShape::Falling: return ramp.InitializeRampDown();
        default: return ramp.InitializeFlat(static_cast<float>(row.defaultValue.GetFloat()));
    }
}

}  // namespace

std::vector<int> ModifierParameter::GetCoreIndices(const Core::OperatorDefinition* definition) const {
    std::vector<int> indices;
    // A row without an engine parameter yields -1 here and adds nothing, so a plain row gives an
    // empty list.
    if (const int index = GetCoreIndex(definition); index >= 0) indices.push_back(index);
    for (const CoreParameter& parameter : furtherCores) indices.push_back(GetCoreIndex(definition, parameter));
    return indices;
}

int ModifierParameter::GetCoreIndex(const Core::OperatorDefinition* definition, const CoreParameter& parameter) const {
    // This test comes before the definition is required, so that plain rows work in a table that
    // has no operator.
    if (std::holds_alternative<std::monostate>(parameter)) return -1;
    QV_REQUIRE(definition, "Parameter {} belongs to an operator, but the table names none", id);

    const std::vector<Core::ParameterDefinition>& parameters = definition->GetParameters();
    int index = std::holds_alternative<int>(parameter) ? std::get<int>(parameter) : -1;
    // A name becomes an index by its distance from the first definition, which needs
    // `GetDefinition` to point into this same vector. An unknown name leaves -1, which the range
    // check below turns into a throw.
    if (const char* const* name = std::get_if<const char*>(&parameter))
        if (const Core::ParameterDefinition* found = definition->GetDefinition(*name))
            index = static_cast<int>(found - parameters.data());
    QV_REQUIRE_RANGE(index >= 0 && index < std::ssize(parameters), "Invalid id index");
    return index;
}

bool ModifierParameter::WriteDefault(GeListNode* node, const Core::OperatorDefinition* definition) const {
    BaseContainer& values = *node->GetDataInstance();
    switch (kind) {
        case Kind::OperatorValue:
            values.SetData(id, GetHostDefault(definition->GetParameter(GetCoreIndex(definition))));
            break;
        case Kind::Custom: values.SetData(id, GeData::Default(typeId)); break;
        case Kind::Array: InitializeNodeArray(node, typeId, id); break;
        case Kind::Map: {
            // `GreyMap(id, 0.5)` stores a real, so its shader gets 0.5; `Map(id)` stores no
            // default and gets 1.0, which is white.
            const double brightness = defaultValue.GetType() == DA_REAL ? defaultValue.GetFloat() : 1.0;
            values.SetLink(id, startsEmpty ? nullptr : MakeColorShader(node, brightness));
            break;
        }
        case Kind::Ramp: return WriteRamp(node, *this);
        case Kind::ObjectList: values.SetData(id, GeData::Default(InExcludeData::TypeId)); break;
        case Kind::ObjectLink: values.SetLink(id, nullptr); break;
        default:
            // Plain values and both channel kinds end here. A `Value` row without a default holds
            // nil, and the container is left untouched.
            if (defaultValue.GetType() != DA_NIL) values.SetData(id, defaultValue);
    }
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
