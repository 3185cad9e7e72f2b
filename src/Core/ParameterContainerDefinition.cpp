#include "Core/ParameterContainerDefinition.h"

namespace Quorvel::Core {

ParameterContainerDefinition::ParameterContainerDefinition(const char* name,
                                                           std::vector<ParameterDefinition> parameters)
    : parameters_(std::move(parameters)), name_(name) {}

void ParameterContainerDefinition::AddParameterDefinition(ParameterDefinition definition) {
    parameters_.push_back(std::move(definition));
}

const ParameterDefinition* ParameterContainerDefinition::GetDefinition(const char* name) const {
    for (const ParameterDefinition& parameter : parameters_)
        if (IsSameName(parameter.name, name)) return &parameter;
    return nullptr;
}

}  // namespace Quorvel::Core
