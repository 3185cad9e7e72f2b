/*
 * Makes engines on demand, passes them the shared parameters and routes global particle ids to the
 * engine that owns them.
 */
#include "Ruvo/solver/Engines/SolverFactory.h"

#include <stdexcept>

#include "NativeTools/Log.h"
#include "Ruvo/solver/Engines/ColliderSolver.h"
#include "Ruvo/solver/Engines/PBDSolver.h"

namespace Quorvel::Ruvo {
namespace {

std::unique_ptr<ISolverEngine> CreateEngine(SolverEngineTypeId type, const IParticleLookup& allParticles) {
    if (type == PBDSolverTypeId) return std::make_unique<PBDSolver>();
    if (type == ColliderSolverTypeId) return std::make_unique<ColliderSolver>(allParticles);
    QV_LOG_ERROR("SolverFactory: Unknown SolverEngine type");
    throw std::runtime_error("Unknown SolverEngine type.");
}

}  // namespace

ISolverEngine& SolverFactory::GetSolver(SolverEngineTypeId type) {
    if (!FindSolver(type)) {
        // Creation comes before the array is indexed, so an unknown type throws here without
        // touching engines_.
        std::unique_ptr<ISolverEngine> engine = CreateEngine(type, *this);
        engines_[type] = std::move(engine);
    }
    // Runs on every call, not just after creation, so use FindSolver for a lookup without side
    // effects.
    if (params_) engines_[type]->SetParams(*params_);
    return *engines_[type];
}

void SolverFactory::SetParams(std::shared_ptr<const Ruvo_SolverParams> params) {
    params_ = std::move(params);
    if (!params_) return;
    // Reaches only engines that already exist; later ones receive the record in GetSolver.
    for (ISolverEngine& engine : *this) engine.SetParams(*params_);
}

SolverEngineTypeId SolverFactory::FindNextValidIndex(SolverEngineTypeId index) const {
    while (index < EngineTypeCount && !engines_[index]) ++index;
    // With only engine 1 present, a search from 0 gives 1 and one from 2 gives 2, which equals
    // end().
    return index;
}

bool SolverFactory::IsValidParticle(GlobalId id) const {
    const auto [local, type] = GlobalToLocal(id);
    const ISolverEngine* engine = FindSolver(type);
    return engine && engine->IsValidParticle(local);
}

Vector3r SolverFactory::GetPosition(GlobalId id) const {
    const auto [local, type] = GlobalToLocal(id);
    // Unlike IsValidParticle, this assumes that the id's engine exists.
    return engines_[type]->GetPosition(local);
}

}  // namespace Quorvel::Ruvo
