#pragma once

#include <cstdint>
#include <utility>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Tells whether a hair has changed since the last call.
class DirtyHairChecker {
public:
    bool IsDirty(const Hair& hair) { return std::exchange(stamp_, hair.GetDirty()) != hair.GetDirty(); }

    /// For what a plug holds; false when it holds nothing.
    bool IsDirty(const PlOperator& op, PlugId plug) {
        GeData holder;
        const Hair* hair = HairCacheState{plug, GetPlugDataType(plug)}.GetHair(op.Get(), holder);
        return hair && IsDirty(*hair);
    }

private:
    std::uint32_t stamp_ = 0;
};

/// A plug knows whether it holds guides, so one class serves both.
using DirtyGuidesChecker = DirtyHairChecker;

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
