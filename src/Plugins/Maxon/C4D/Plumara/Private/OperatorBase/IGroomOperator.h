#pragma once

#include <vector>

#include "Core/IParameterContainer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An operator that groom templates can store and set up.
class IGroomOperator {
public:
    virtual Core::IParameterContainer& GetParameterContainer() = 0;

    /// Called before a template reads the parameters.
    virtual void SaveToGroom() {}
    /// Called after a template has written them.
    virtual void LoadFromGroom() {}
    /// The parameters that choose a strand or UV channel. A template keeps one only where the engine's operator
    /// carries it.
    virtual std::vector<int> GetChannelChoiceIds() const { return {}; }
    /// Whether a parameter of the modifier's own changes the strands that it hands on, so that a template that cannot
    /// keep its value must say so. Settings of tools and of the display do not.
    virtual bool IsShaping(int /*id*/) const { return true; }

protected:
    ~IGroomOperator() = default;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
