#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/IRampAttributeFunction.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// One element of a parameter that holds an array of ramps. It is only evaluated: it has no stored form of its own.
class RampArrayAttributeFunction : public IRampAttributeFunction {
public:
    /// Binds to an element and reads it.
    void Set(const GeListNode* node, int arrayParameterId, int elementIndex);

    void SetData(Span<const float>) override {}
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
