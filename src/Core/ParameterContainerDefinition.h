#pragma once

#include <cstdint>
#include <vector>

#include "Core/ParameterDefinition.h"

namespace Quorvel::Core {

class IParameterContainerDefinition {
public:
    virtual const char* GetName() const = 0;

    /// The parameter with this id, which must exist.
    virtual const IParameterDefinition& GetParameter(uint32_t index) const = 0;

    virtual ~IParameterContainerDefinition() = default;
};

/// A named list of parameters. A parameter's id, everywhere, is its position in the list.
class ParameterContainerDefinition : public IParameterContainerDefinition {
public:
    /// The name is not copied.
    explicit ParameterContainerDefinition(const char* name, std::vector<ParameterDefinition> parameters = {});

    void AddParameterDefinition(ParameterDefinition definition);

    /// The first parameter of this name, or null.
    const ParameterDefinition* GetDefinition(const char* name) const;

    const std::vector<ParameterDefinition>& GetParameters() const { return parameters_; }
    const char* GetName() const override { return name_; }
    const ParameterDefinition& GetParameter(uint32_t index) const override { return parameters_[index]; }

private:
    std::vector<ParameterDefinition> parameters_;
    const char* name_;
};

}  // namespace Quorvel::Core
