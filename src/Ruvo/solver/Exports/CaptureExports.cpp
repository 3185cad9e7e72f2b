/*
 * Offers captures of solver state through free functions on opaque handles. Each handle is a
 * heap-allocated `CaptureCell` that owns at most one capture. The create functions return a cell
 * even when there is nothing to put in it, and the readers go through `GetCapture`, so a null
 * handle and an empty cell behave alike. A handle, empty or not, must end in `Ruvo_DeleteCapture`.
 */
#include <tuple>

#include "Ruvo/RuvoApi.h"
#include "Ruvo/solver/Capture/StateCapture.h"
#include "Ruvo/solver/SolverManager.h"

using namespace Quorvel::Ruvo;

namespace {

/// Holds null for a capture that could not be made.
struct CaptureCell : Ruvo_StateCapture {
    std::unique_ptr<const StateCapture> capture;
};

// Folds two cases into one null result: no handle at all, and a cell without a capture. Callers
// need a single test for both.
const StateCapture* GetCapture(const Ruvo_StateCapture* handle) {
    return handle ? static_cast<const CaptureCell*>(handle)->capture.get() : nullptr;
}

}  // namespace

const Ruvo_StateCapture* Ruvo_CreateCapture(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* particles,
                                            const Ruvo_ConstraintSet* constraints, bool filterConstraints,
                                            bool copyMeshData) {
    // Without a solver the caller still gets a non-null handle, which has to be deleted like the
    // others.
    if (!solver) return new CaptureCell;
    const SolverManager& manager = SolverManager::FromHandle(solver);
    // `filterConstraints` has no effect on this path. If just one of the two sets is null, the
    // call below runs and passes that null on.
    if (!particles && !constraints) return new CaptureCell{{}, std::make_unique<StateCapture>(manager, copyMeshData)};
    return new CaptureCell{
        {}, std::make_unique<StateCapture>(manager, particles, constraints, filterConstraints, copyMeshData)};
}

const Ruvo_StateCapture* Ruvo_CreateCaptureFromFile(const wchar_t* path) {
    return new CaptureCell{{}, path ? StateCapture::CreateFromFile(path) : nullptr};
}

// The cast back to `CaptureCell` makes the delete destroy the owned capture too. A null handle is
// a no-op.
void Ruvo_DeleteCapture(const Ruvo_StateCapture* capture) {
    delete static_cast<const CaptureCell*>(capture);
}

int Ruvo_Capture_GetParticleCount(const Ruvo_StateCapture* capture) {
    const StateCapture* state = GetCapture(capture);
    // Zero stands for a capture without particles as well as for no capture.
    return state ? static_cast<int>(state->GetParticles().size()) : 0;
}

int Ruvo_Capture_GetConstraintCount(const Ruvo_StateCapture* capture) {
    const StateCapture* state = GetCapture(capture);
    return state ? static_cast<int>(state->GetConstraints().size()) : 0;
}

bool Ruvo_Capture_WriteToFile(const Ruvo_StateCapture* capture, const wchar_t* path) {
    const StateCapture* state = GetCapture(capture);
    if (state && path) return state->WriteToFile(path);
    // The capture is judged first: if both it and the path are missing, the message says "empty
    // capture".
    QV_LOG_WARNING("Cannot save solver state capture: {}", state ? "null file name" : "empty capture");
    return false;
}

void Ruvo_Solver_CreateObjectsFromCapture(Ruvo_SolverManager* solver, const Ruvo_StateCapture* capture,
                                          const Ruvo_ParticleSet** outParticles,
                                          const Ruvo_ConstraintSet** outConstraints) {
    const StateCapture* state = GetCapture(capture);
    // When the solver or the capture is missing, neither output is written, so callers should
    // initialise both before the call. Otherwise both pointers are written through and must not be
    // null.
    if (solver && state)
        std::tie(*outParticles, *outConstraints) = state->CreateSolverObjects(SolverManager::FromHandle(solver));
}

bool Ruvo_Solver_UpdateObjectsFromCapture(Ruvo_SolverManager* solver, const Ruvo_StateCapture* capture,
                                          Ruvo_ParticleInformation particleMask,
                                          Ruvo_ConstraintInformation constraintMask, bool resetKinematicData,
                                          bool exitOnError) {
    const StateCapture* state = GetCapture(capture);
    // The short circuit gives false for a null solver or an empty capture, before any handle is
    // dereferenced.
    return solver && state &&
           state->UpdateSolverObjects(SolverManager::FromHandle(solver), particleMask, constraintMask,
                                      resetKinematicData, exitOnError);
}
