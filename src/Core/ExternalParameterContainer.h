#pragma once

#include <map>
#include <string>

#include "Core/IParameterContainer.h"

namespace Quorvel::Core {

/// The base of containers whose values somebody else holds, such as a node of the host.
class ExternalParameterContainer : public IParameterContainer {
public:
    using ParameterIds = std::map<std::string, int, std::less<>>;

    int GetParameterId(const char* name) const override {
        const ParameterIds& ids = GetParameters();
        const auto found = ids.find(name ? name : "");
        return found == ids.end() ? InvalidParameterId : found->second;
    }

    /// Does nothing: the defaults are the holder's too.
    void SetDefaultValue(int) override {}

    bool IsSingleton() const override { return false; }

    /// The holder's id for each parameter name.
    virtual const ParameterIds& GetParameters() const = 0;
};

}  // namespace Quorvel::Core
