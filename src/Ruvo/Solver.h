/*
 * Declares a solver as a small value around one shared pointer, so copies drive the same
 * simulation and a change through one shows in the others. Particles come first, because
 * constraints refer to them by the ids that `CreateParticles` writes; then `Step` advances the
 * solver, and the information, update and select methods work on sets of either kind. Their masks
 * name the description fields involved. Kernels and captures are made from the same shared pointer
 * and handed back to the solver's methods.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NativeTools/Span.h"
#include "Ruvo/CaptureHandle.h"
#include "Ruvo/GenericSet.h"
#include "Ruvo/KernelHandle.h"

namespace Quorvel::Ruvo {

// Used by reference alone here, so the declaration is enough. Code that calls `Visualize` with a
// visualizer of its own needs the full header.
class IVisualizer;

/// A solver of the library, which its last copy destroys. Each method is the library function of its name (see
/// RuvoApi.h), whose exceptions pass through. A set of another solver counts as unknown.
class Solver {
public:
    // Throws `std::runtime_error` when the library creates no solver, so a constructed object
    // starts with a non-null handle.
    Solver();

    // Borrowed: don't destroy it, and don't keep it beyond the last owner. It is null once the
    // solver has been moved from.
    Ruvo_SolverManager* Get() const { return handle_.get(); }

    void SetParameters(const Ruvo_SolverParams* params);
    Ruvo_SolverParams GetParameters() const;
    void Step(float dt);
    void Clear();
    void AddCollidingGroupPair(unsigned groupA, unsigned groupB);
    void RemoveCollidingGroupPair(unsigned groupA, unsigned groupB);
    void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings* settings = nullptr) const;

    /// Takes over a set that the library returned for this solver.
    ParticleSetHandle CreateSet(const Ruvo_ParticleSet* set) const { return {set, handle_}; }
    // The pointer's type picks the overload. Wrap a returned pointer once only, as two separate
    // handles would both own it.
    ConstraintSetHandle CreateSet(const Ruvo_ConstraintSet* set) const { return {set, handle_}; }

    /// Unless `ids` is null, it must have room for one id a description.
    ParticleSetHandle CreateParticles(Span<const ParticleDescription> descriptions, ParticleInformation mask,
                                      GlobalId* ids = nullptr);
    // The `particleIds` must name particles of this solver, such as `ids[0]` and `ids[1]` from an
    // earlier `CreateParticles` for a distance constraint.
    ConstraintSetHandle CreateConstraints(Span<const ConstraintDescription> descriptions, ConstraintInformation mask,
                                          GlobalId* ids = nullptr);

    ParticleSetHandle GetAllParticles();
    ConstraintSetHandle GetAllConstraints();
    ParticleSetHandle JoinParticleSets(const std::vector<ParticleSetHandle>& sets);
    ConstraintSetHandle JoinConstraintSets(const std::vector<ConstraintSetHandle>& sets);
    void RemoveParticles(const ParticleSetHandle& set);
    void RemoveConstraints(const ConstraintSetHandle& set);

    /// The fields outside the mask are zero.
    std::vector<ParticleDescription> GetParticleInformation(const ParticleSetHandle& set,
                                                            ParticleInformation mask) const;
    std::vector<ConstraintDescription> GetConstraintInformation(const ConstraintSetHandle& set,
                                                                ConstraintInformation mask) const;

    // The mask must cover both the fields that `update` reads and those it changes. The function
    // is not kept after the call.
    void UpdateParticles(const ParticleSetHandle& set, std::function<void(ParticleDescription&)> update,
                         ParticleInformation mask);
    void UpdateConstraints(const ConstraintSetHandle& set, std::function<void(ConstraintDescription&)> update,
                           ConstraintInformation mask);
    ParticleSetHandle SelectParticles(const ParticleSetHandle& set,
                                      std::function<bool(const ParticleDescription&)> predicate,
                                      ParticleInformation mask);
    ConstraintSetHandle SelectConstraints(const ConstraintSetHandle& set,
                                          std::function<bool(const ConstraintDescription&)> predicate,
                                          ConstraintInformation mask);

    KernelHandle CreateKernel(const std::string& source, bool useBuiltInHeaders);
    // Pass all three arguments to name a kernel: with two, a string literal converts to `bool` and
    // selects the overload above.
    KernelHandle CreateKernel(const std::string& source, const std::string& kernelName, bool useBuiltInHeaders);
    void UpdateParticlesCL(const ParticleSetHandle& set, const KernelHandle& kernel, ParticleInformation mask);
    void UpdateConstraintsCL(const ConstraintSetHandle& set, const KernelHandle& kernel, ConstraintInformation mask);
    ParticleSetHandle SelectParticlesCL(const ParticleSetHandle& set, const KernelHandle& kernel,
                                        ParticleInformation mask);
    ConstraintSetHandle SelectConstraintsCL(const ConstraintSetHandle& set, const KernelHandle& kernel,
                                            ConstraintInformation mask);

    CaptureHandle CreateCapture(bool copyMeshData) const;
    CaptureHandle CreateCapture(const ParticleSetHandle& particles, const ConstraintSetHandle& constraints,
                                bool filterConstraints, bool copyMeshData) const;
    // Either handle may hold null. The caller owns the returned sets but no share in the restored
    // meshes, which live as long as particles use them.
    std::pair<ParticleSetHandle, ConstraintSetHandle> CreateObjectsFromCapture(const CaptureHandle& capture);
    // Particles and constraints have separate masks, so one kind can be restored in part while the
    // other is left out with a mask of none.
    bool UpdateObjectsFromCapture(const CaptureHandle& capture, ParticleInformation particleMask,
                                  ConstraintInformation constraintMask, bool resetKinematicData, bool exitOnError);

private:
    // The only state. It goes into the handles made here, and `GetFor` is given it to tell this
    // solver's sets from those of another.
    std::shared_ptr<Ruvo_SolverManager> handle_;
};

}  // namespace Quorvel::Ruvo
