#pragma once

#include <vector>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A tool that works on an operator. When the artist picks it, the core-message plug-in selects that operator.
class IOperatorTool {
public:
    /// The types of operator that the tool works on.
    virtual const std::vector<int>& GetOperatorPluginIds() const = 0;

    /// Puts the operator that has just been selected into the mode that the tool needs.
    virtual void ConfigurePlumaraToolOperator(BaseObject* /*op*/) const {}

protected:
    ~IOperatorTool() = default;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
