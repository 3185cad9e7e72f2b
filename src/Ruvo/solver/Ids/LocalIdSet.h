#pragma once

#include "Ruvo/solver/Ids/Ids.h"
#include "Ruvo/solver/Ids/OrderedRangesSet.h"

namespace Quorvel::Ruvo {

/// Ids of one engine's particles (`T` is `ParticleSet`) or constraints (`ConstraintSet`).
template <class T>
class LocalIdSet : public OrderedRangesSet<LocalId> {
public:
    explicit LocalIdSet(SolverEngineTypeId engine) : engine_(engine) {}

    SolverEngineTypeId GetEngineTypeId() const { return engine_; }

private:
    SolverEngineTypeId engine_;
};

}  // namespace Quorvel::Ruvo
