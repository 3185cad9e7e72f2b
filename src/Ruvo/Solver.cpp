/*
 * Passes solver operations on to the functions of `RuvoLibrary`. Raw set pointers that come back
 * go through `CreateSet`, which joins them with this solver's shared pointer in an owning handle;
 * sets that come in are turned back into raw pointers by `GetFor(handle_)`, which is told the
 * solver they must belong to. A `std::function` crosses the boundary as its address plus an
 * instance of `CallFunction`. Restoring from a capture needs one step more: the new sets are
 * wrapped first, then the caller's shares in the restored meshes are given up.
 */
#include "Ruvo/Solver.h"

#include <set>

#include "Ruvo/IVisualizer.h"
#include "Ruvo/SharedHandle.h"

namespace Quorvel::Ruvo {
namespace {

/// The callback whose user pointer is a `std::function` of a description.
template <class Result, class Description>
Result CallFunction(void* function, Description* description) {
    // `Result` and `Description` are deduced from the callback type that the library function
    // expects. The cast holds only while the caller's `std::function` has that very signature,
    // const included, because the `void*` hides a mismatch from the compiler. An empty function
    // throws `std::bad_function_call` from here, inside the library's call.
    return (*static_cast<std::function<Result(Description&)>*>(function))(*description);
}

// Lists the raw pointers of the sets in the given order, duplicates included. They are borrowed:
// `sets` must outlive the use of the result.
template <class Set>
auto GetHandles(const std::vector<Set>& sets, const std::shared_ptr<Ruvo_SolverManager>& solver) {
    std::vector<const typename Set::WrappedType*> handles;
    for (const Set& set : sets) handles.push_back(set.GetFor(solver));
    return handles;
}

/// The library hands each mesh that a restore makes to its caller. The particles that use a mesh keep it alive on
/// their own, so the caller's share goes at once, and the mesh with the last of them.
void ReleaseRestoredMeshes(const Solver& solver, const ParticleSetHandle& restored) {
    // A restore can leave the particle set null, and then there is nothing to ask the solver
    // about.
    if (!restored.Get()) return;
    // Several particles may use one mesh, while the caller holds one share a mesh. For particles
    // with meshes A, A and B this set keeps A and B, so two shares are released; without it A
    // would be released twice.
    std::set<Ruvo_PolygonMesh*> meshes;
    for (const ParticleDescription& particle :
         solver.GetParticleInformation(restored, ParticleInformation_PolygonMesh)) {
        // Particles without a mesh report null, which must not reach `DeleteMesh`.
        if (particle.polygonMesh) meshes.insert(particle.polygonMesh);
    }
    for (Ruvo_PolygonMesh* mesh : meshes) RuvoLibrary.DeleteMesh(mesh);
}

}  // namespace

// Both functions are read from `RuvoLibrary` before `MakeSharedHandle` checks the version, but
// creation is called only after that check. The destroy function is kept in the shared pointer and
// runs when its last owner goes.
Solver::Solver()
    : handle_(MakeSharedHandle(RuvoLibrary.CreateSolver, RuvoLibrary.DestroySolver, "Solver creation failed")) {}

void Solver::SetParameters(const Ruvo_SolverParams* params) {
    RuvoLibrary.Solver_SetParameters(Get(), params);
}

// Returns a copy. Changing it has no effect on the solver until it is given to `SetParameters`.
Ruvo_SolverParams Solver::GetParameters() const {
    Ruvo_SolverParams params;
    RuvoLibrary.Solver_GetParameters(Get(), &params);
    return params;
}

void Solver::Step(float dt) {
    RuvoLibrary.Solver_Step(Get(), dt);
}

void Solver::Clear() {
    RuvoLibrary.Solver_Clear(Get());
}

void Solver::AddCollidingGroupPair(unsigned groupA, unsigned groupB) {
    RuvoLibrary.Solver_AddCollidingGroupPair(Get(), groupA, groupB);
}

void Solver::RemoveCollidingGroupPair(unsigned groupA, unsigned groupB) {
    RuvoLibrary.Solver_RemoveCollidingGroupPair(Get(), groupA, groupB);
}

// A null `settings` goes to the library as it is; no defaults are filled in here.
void Solver::Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings* settings) const {
    RuvoLibrary.Solver_Visualize(Get(), &visualizer, settings);
}

// The mask decides which fields count. Without `ParticleInformation_Type`, for one, the particles
// become `ParticleType_Default` whatever their descriptions say.
ParticleSetHandle Solver::CreateParticles(Span<const ParticleDescription> descriptions, ParticleInformation mask,
                                          GlobalId* ids) {
    return CreateSet(RuvoLibrary.Solver_CreateParticles(Get(), descriptions.data(), descriptions.size(), mask, ids));
}

// A description's type also sets how many of its particle ids are used. A
// `ConstraintType_PBD_Bending` description uses three, but if the mask lacks
// `ConstraintInformation_Type` it makes a `ConstraintType_PBD_Distance`, which uses two.
ConstraintSetHandle Solver::CreateConstraints(Span<const ConstraintDescription> descriptions,
                                              ConstraintInformation mask, GlobalId* ids) {
    return CreateSet(RuvoLibrary.Solver_CreateConstraints(Get(), descriptions.data(), descriptions.size(), mask, ids));
}

ParticleSetHandle Solver::GetAllParticles() {
    return CreateSet(RuvoLibrary.Solver_GetAllParticles(Get()));
}

ConstraintSetHandle Solver::GetAllConstraints() {
    return CreateSet(RuvoLibrary.Solver_GetAllConstraints(Get()));
}

// `handles` has to stay a named local, since the library reads its buffer during the call. The
// count is narrowed to the `int` that is passed on.
ParticleSetHandle Solver::JoinParticleSets(const std::vector<ParticleSetHandle>& sets) {
    const auto handles = GetHandles(sets, handle_);
    return CreateSet(RuvoLibrary.Solver_JoinParticleSets(Get(), handles.data(), static_cast<int>(handles.size())));
}

ConstraintSetHandle Solver::JoinConstraintSets(const std::vector<ConstraintSetHandle>& sets) {
    const auto handles = GetHandles(sets, handle_);
    return CreateSet(RuvoLibrary.Solver_JoinConstraintSets(Get(), handles.data(), static_cast<int>(handles.size())));
}

// The handle is taken by const reference, so it goes on owning its set object after the particles
// are removed.
void Solver::RemoveParticles(const ParticleSetHandle& set) {
    RuvoLibrary.Solver_RemoveParticles(Get(), set.GetFor(handle_));
}

void Solver::RemoveConstraints(const ConstraintSetHandle& set) {
    RuvoLibrary.Solver_RemoveConstraints(Get(), set.GetFor(handle_));
}

std::vector<ParticleDescription> Solver::GetParticleInformation(const ParticleSetHandle& set,
                                                                ParticleInformation mask) const {
    // The buffer is sized by the set's count before the library writes to it. New descriptions are
    // all zeros, which is why the fields outside the mask read as zero.
    std::vector<ParticleDescription> descriptions(set.GetCount());
    RuvoLibrary.Solver_GetParticleInformation(Get(), set.GetFor(handle_), descriptions.data(), mask);
    return descriptions;
}

std::vector<ConstraintDescription> Solver::GetConstraintInformation(const ConstraintSetHandle& set,
                                                                    ConstraintInformation mask) const {
    // As for particles, the zeros set here remain in the fields that the mask leaves out. Of
    // `particleIds`, the entries past `GetConstraintParticleCount(type)` carry no meaning.
    std::vector<ConstraintDescription> descriptions(set.GetCount());
    RuvoLibrary.Solver_GetConstraintInformation(Get(), set.GetFor(handle_), descriptions.data(), mask);
    return descriptions;
}

void Solver::UpdateParticles(const ParticleSetHandle& set, std::function<void(ParticleDescription&)> update,
                             ParticleInformation mask) {
    // `update` is this method's own copy and dies on return, so its address is good just for the
    // length of this call.
    RuvoLibrary.Solver_UpdateParticles(Get(), set.GetFor(handle_), mask, &update, CallFunction);
}

void Solver::UpdateConstraints(const ConstraintSetHandle& set, std::function<void(ConstraintDescription&)> update,
                               ConstraintInformation mask) {
    RuvoLibrary.Solver_UpdateConstraints(Get(), set.GetFor(handle_), mask, &update, CallFunction);
}

ParticleSetHandle Solver::SelectParticles(const ParticleSetHandle& set,
                                          std::function<bool(const ParticleDescription&)> predicate,
                                          ParticleInformation mask) {
    // The predicate sees a const description, so selecting can't alter a particle through it. The
    // result is a new set with a handle of its own, and `set` stays as it was.
    return CreateSet(RuvoLibrary.Solver_SelectParticles(Get(), set.GetFor(handle_), mask, &predicate, CallFunction));
}

ConstraintSetHandle Solver::SelectConstraints(const ConstraintSetHandle& set,
                                              std::function<bool(const ConstraintDescription&)> predicate,
                                              ConstraintInformation mask) {
    return CreateSet(RuvoLibrary.Solver_SelectConstraints(Get(), set.GetFor(handle_), mask, &predicate, CallFunction));
}

KernelHandle Solver::CreateKernel(const std::string& source, bool useBuiltInHeaders) {
    return {handle_, source, useBuiltInHeaders};
}

KernelHandle Solver::CreateKernel(const std::string& source, const std::string& kernelName, bool useBuiltInHeaders) {
    return {handle_, source, kernelName, useBuiltInHeaders};
}

void Solver::UpdateParticlesCL(const ParticleSetHandle& set, const KernelHandle& kernel, ParticleInformation mask) {
    // The kernel takes the place of the function and callback pair of `UpdateParticles`. It is
    // borrowed for the call, and its handle keeps ownership.
    RuvoLibrary.Solver_UpdateParticlesCL(Get(), set.GetFor(handle_), mask, kernel.Get());
}

void Solver::UpdateConstraintsCL(const ConstraintSetHandle& set, const KernelHandle& kernel,
                                 ConstraintInformation mask) {
    RuvoLibrary.Solver_UpdateConstraintsCL(Get(), set.GetFor(handle_), mask, kernel.Get());
}

ParticleSetHandle Solver::SelectParticlesCL(const ParticleSetHandle& set, const KernelHandle& kernel,
                                            ParticleInformation mask) {
    return CreateSet(RuvoLibrary.Solver_SelectParticlesCL(Get(), set.GetFor(handle_), mask, kernel.Get()));
}

ConstraintSetHandle Solver::SelectConstraintsCL(const ConstraintSetHandle& set, const KernelHandle& kernel,
                                                ConstraintInformation mask) {
    return CreateSet(RuvoLibrary.Solver_SelectConstraintsCL(Get(), set.GetFor(handle_), mask, kernel.Get()));
}

CaptureHandle Solver::CreateCapture(bool copyMeshData) const {
    return {handle_, copyMeshData};
}

CaptureHandle Solver::CreateCapture(const ParticleSetHandle& particles, const ConstraintSetHandle& constraints,
                                    bool filterConstraints, bool copyMeshData) const {
    return {handle_, particles, constraints, filterConstraints, copyMeshData};
}

std::pair<ParticleSetHandle, ConstraintSetHandle> Solver::CreateObjectsFromCapture(const CaptureHandle& capture) {
    // Both start as null, so a set that the library does not write gives a handle whose `Get()` is
    // null.
    const Ruvo_ParticleSet* particles = nullptr;
    const Ruvo_ConstraintSet* constraints = nullptr;
    RuvoLibrary.Solver_CreateObjectsFromCapture(Get(), capture.Get(), &particles, &constraints);
    // Wrap both sets before anything else: the query for meshes below may throw, and by then the
    // handles must own the sets. The release also needs the particle handle to find the meshes.
    std::pair<ParticleSetHandle, ConstraintSetHandle> restored{CreateSet(particles), CreateSet(constraints)};
    ReleaseRestoredMeshes(*this, restored.first);
    return restored;
}

bool Solver::UpdateObjectsFromCapture(const CaptureHandle& capture, ParticleInformation particleMask,
                                      ConstraintInformation constraintMask, bool resetKinematicData, bool exitOnError) {
    // The library answers with a bool alone, so unlike `CreateObjectsFromCapture` there are no
    // sets to take over here.
    return RuvoLibrary.Solver_UpdateObjectsFromCapture(Get(), capture.Get(), particleMask, constraintMask,
                                                       resetKinematicData, exitOnError);
}

}  // namespace Quorvel::Ruvo
