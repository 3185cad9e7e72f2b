#pragma once

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/Flags.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Tells whether a node, or the shader that one of its parameters links, has changed since the last check.
class DirtyChecker {
public:
    /// `parameterId` links the shader; 0 for none.
    explicit DirtyChecker(int parameterId = 0) : parameterId_(parameterId) {}

    int GetParameterId() const { return parameterId_; }

    bool IsDirty(const GeListNode* node, DIRTYFLAGS flags);

    /// Whether the shader came, went or changed, or the tag changed that it reads as a vertex map.
    bool IsShaderLinkDirty(const GeListNode* node, const BaseDocument* doc);

    /// Whether that tag changed. Painting does not always count as a change, so its values are compared too.
    bool IsDependentDirty(const BaseDocument* doc);

private:
    static constexpr int NoShader = -1;

    int parameterId_;
    int lastDirty_ = NoShader;
    unsigned dependentDirty_ = 0;
    float dependentSum_ = 0;
    BaseLink dependentLink_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
