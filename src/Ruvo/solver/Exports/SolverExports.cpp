/*
 * Forwards free functions to a `SolverManager`, turning its handle back into an object and
 * pointers with counts into spans. Particle and constraint variants call the same manager methods,
 * and the argument types pick the overload. Creating, selecting and joining yield set handles,
 * which the update, query, remove and discard functions take back. Apart from
 * `Ruvo_DestroySolver`, the functions that take a solver expect a non-null one.
 */
#include <algorithm>

#include "Ruvo/IVisualizer.h"
#include "Ruvo/RuvoApi.h"
#include "Ruvo/solver/SolverManager.h"

using namespace Quorvel::Ruvo;

namespace {

// A negative count gives an empty span: -3 becomes 0 instead of turning into a huge unsigned size.
// A null pointer with a positive count is not caught, so the two must match.
template <class T>
Quorvel::Span<const T> MakeSpan(const T* elements, int count) {
    return {elements, std::max(count, 0)};
}

}  // namespace

Ruvo_SolverManager* Ruvo_CreateSolver() {
    return new SolverManager;
}

void Ruvo_DestroySolver(Ruvo_SolverManager* solver) {
    // The cast restores the type that `Ruvo_CreateSolver` allocated, and deleting null does
    // nothing.
    delete static_cast<SolverManager*>(solver);
}

void Ruvo_Solver_SetParameters(Ruvo_SolverManager* solver, const Ruvo_SolverParams* params) {
    SolverManager::FromHandle(solver).SetParams(params);
}

// Overwrites the whole structure, so `params` needs no initial values but must not be null.
void Ruvo_Solver_GetParameters(const Ruvo_SolverManager* solver, Ruvo_SolverParams* params) {
    *params = SolverManager::FromHandle(solver).GetParams();
}

// `SetRegistry::Clear` empties the sets it has handed out but keeps them allocated, so their
// handles stay distinct from new ones until they are discarded.
void Ruvo_Solver_Clear(Ruvo_SolverManager* solver) {
    SolverManager::FromHandle(solver).Clear();
}

void Ruvo_Solver_Step(Ruvo_SolverManager* solver, float dt) {
    SolverManager::FromHandle(solver).Step(dt);
}

void Ruvo_Solver_AddCollidingGroupPair(Ruvo_SolverManager* solver, unsigned groupA, unsigned groupB) {
    SolverManager::FromHandle(solver).AddCollidingGroupPair(groupA, groupB);
}

void Ruvo_Solver_RemoveCollidingGroupPair(Ruvo_SolverManager* solver, unsigned groupA, unsigned groupB) {
    SolverManager::FromHandle(solver).RemoveCollidingGroupPair(groupA, groupB);
}

void Ruvo_Solver_Visualize(const Ruvo_SolverManager* solver, Ruvo_Visualizer* visualizer,
                           const Ruvo_VisualizerSettings* settings) {
    // Without a visualizer there is nothing to draw on, and the solver handle is not even looked
    // at.
    if (!visualizer) return;
    // Null settings stand for a default-constructed `Ruvo_VisualizerSettings`.
    SolverManager::FromHandle(solver).Visualize(static_cast<IVisualizer&>(*visualizer),
                                                settings ? *settings : Ruvo_VisualizerSettings());
}

const Ruvo_ParticleSet* Ruvo_Solver_CreateParticles(Ruvo_SolverManager* solver,
                                                    const Ruvo_ParticleDescription* descriptions, int count,
                                                    Ruvo_ParticleInformation mask, unsigned* outIds) {
    // The element type of the span selects particle creation. `outIds` is handed on as it is, null
    // included.
    return SolverManager::FromHandle(solver).Create(MakeSpan(descriptions, count), mask, outIds);
}

const Ruvo_ConstraintSet* Ruvo_Solver_CreateConstraints(Ruvo_SolverManager* solver,
                                                        const Ruvo_ConstraintDescription* descriptions, int count,
                                                        Ruvo_ConstraintInformation mask, unsigned* outIds) {
    return SolverManager::FromHandle(solver).Create(MakeSpan(descriptions, count), mask, outIds);
}

// Discarding concerns the set, not its members: `SetRegistry::Discard` frees the set and leaves
// the ids in the set of all objects. The handle must not be used afterwards, since a later set may
// get the same address.
void Ruvo_Solver_DiscardParticleSet(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set) {
    SolverManager::FromHandle(solver).Discard(set);
}

void Ruvo_Solver_DiscardConstraintSet(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set) {
    SolverManager::FromHandle(solver).Discard(set);
}

void Ruvo_Solver_UpdateParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set, Ruvo_ParticleInformation mask,
                                 void* user, void (*update)(void*, Ruvo_ParticleDescription*)) {
    // Adapts a C function pointer to the manager's callable. `user` and `update` are captured by
    // value, and `user` comes back to the client unchanged. The description is passed by address,
    // so the client edits the manager's object in place; `update` must not be null.
    SolverManager::FromHandle(solver).Update(
        set, [=](ParticleDescription& description) { update(user, &description); }, mask);
}

void Ruvo_Solver_UpdateConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                   Ruvo_ConstraintInformation mask, void* user,
                                   void (*update)(void*, Ruvo_ConstraintDescription*)) {
    SolverManager::FromHandle(solver).Update(
        set, [=](ConstraintDescription& description) { update(user, &description); }, mask);
}

const Ruvo_ParticleSet* Ruvo_Solver_SelectParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                                    Ruvo_ParticleInformation mask, void* user,
                                                    bool (*predicate)(void*, const Ruvo_ParticleDescription*)) {
    // Here the description is const: the predicate may only look and answer whether the object
    // belongs in the resulting set.
    return SolverManager::FromHandle(solver).Select(
        set, [=](const ParticleDescription& description) { return predicate(user, &description); }, mask);
}

const Ruvo_ConstraintSet* Ruvo_Solver_SelectConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                                        Ruvo_ConstraintInformation mask, void* user,
                                                        bool (*predicate)(void*, const Ruvo_ConstraintDescription*)) {
    return SolverManager::FromHandle(solver).Select(
        set, [=](const ConstraintDescription& description) { return predicate(user, &description); }, mask);
}

// Takes away the objects, in contrast to discarding. `SetRegistry::Remove` subtracts the ids from
// the other sets as well and retires this handle, whose set stays allocated until
// `Ruvo_Solver_DiscardParticleSet`.
void Ruvo_Solver_RemoveParticles(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set) {
    SolverManager::FromHandle(solver).Remove(set);
}

void Ruvo_Solver_RemoveConstraints(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set) {
    SolverManager::FromHandle(solver).Remove(set);
}

const Ruvo_ParticleSet* Ruvo_Solver_JoinParticleSets(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* const* sets,
                                                     int count) {
    // The span is over handles, not ids. A `GlobalIdSet` holds an id once, so joining {1, 2} with
    // {2, 3} there gives 3 ids, not 4.
    return SolverManager::FromHandle(solver).Join(MakeSpan(sets, count));
}

const Ruvo_ConstraintSet* Ruvo_Solver_JoinConstraintSets(Ruvo_SolverManager* solver,
                                                         const Ruvo_ConstraintSet* const* sets, int count) {
    return SolverManager::FromHandle(solver).Join(MakeSpan(sets, count));
}

// No capacity is passed for `out`, so the caller has to size it beforehand, with
// `Ruvo_Solver_GetParticleCount` for the same set.
void Ruvo_Solver_GetParticleInformation(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                        Ruvo_ParticleDescription* out, Ruvo_ParticleInformation mask) {
    SolverManager::FromHandle(solver).GetInformation(set, out, mask);
}

void Ruvo_Solver_GetConstraintInformation(const Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                          Ruvo_ConstraintDescription* out, Ruvo_ConstraintInformation mask) {
    SolverManager::FromHandle(solver).GetInformation(set, out, mask);
}

int Ruvo_Solver_GetParticleCount(const Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set) {
    return static_cast<int>(SolverManager::FromHandle(solver).GetCount(set));
}

int Ruvo_Solver_GetConstraintCount(const Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set) {
    return static_cast<int>(SolverManager::FromHandle(solver).GetCount(set));
}

const Ruvo_ParticleSet* Ruvo_Solver_GetAllParticles(Ruvo_SolverManager* solver) {
    // No argument tells particles from constraints here, hence the explicit template argument. In
    // `SetRegistry` the set of all is a member and not one of the handed-out sets, so discarding
    // its handle has no effect there, and its contents follow later creations and removals.
    return SolverManager::FromHandle(solver).GetAll<ParticleSet>();
}

const Ruvo_ConstraintSet* Ruvo_Solver_GetAllConstraints(Ruvo_SolverManager* solver) {
    return SolverManager::FromHandle(solver).GetAll<ConstraintSet>();
}
