#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// An object's slot within its engine.
using LocalId = std::uint32_t;

/// Names an engine; the top two bits of a global id.
using SolverEngineTypeId = std::uint32_t;
inline constexpr SolverEngineTypeId PBDSolverTypeId = 0;
inline constexpr SolverEngineTypeId ColliderSolverTypeId = 1;

inline constexpr int LocalIdBits = 30;
inline constexpr LocalId MaxLocalId = (LocalId{1} << LocalIdBits) - 1;
inline constexpr SolverEngineTypeId MaxEngineTypeId = 3;

/// Throws `std::runtime_error` when either part does not fit its bits.
constexpr GlobalId LocalToGlobal(LocalId id, SolverEngineTypeId engine) {
    if (id > MaxLocalId || engine > MaxEngineTypeId) {
        throw std::runtime_error("Local id or solver id exceeds available range.");
    }
    return engine << LocalIdBits | id;
}

constexpr std::pair<LocalId, SolverEngineTypeId> GlobalToLocal(GlobalId id) {
    return {id & MaxLocalId, id >> LocalIdBits};
}

}  // namespace Quorvel::Ruvo
