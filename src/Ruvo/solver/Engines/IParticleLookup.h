#pragma once

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// The particles of all engines, as an engine sees them whose constraints reach into another's.
class IParticleLookup {
public:
    /// Takes any id.
    virtual bool IsValidParticle(GlobalId id) const = 0;

    /// Takes the id of a live particle.
    virtual Vector3r GetPosition(GlobalId id) const = 0;

protected:
    ~IParticleLookup() = default;
};

}  // namespace Quorvel::Ruvo
