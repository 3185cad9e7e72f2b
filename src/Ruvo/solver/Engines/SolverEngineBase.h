/*
 * Lets an engine supply only operations on single objects and get the set operations from them.
 * The public set methods are final and call the protected virtual hooks, along with the
 * description calls of ISolverEngine. An engine therefore changes their behaviour through those
 * hooks alone.
 */
#pragma once

#include "Ruvo/solver/Engines/ISolverEngine.h"

namespace Quorvel::Ruvo {

/// Builds the set operations of an engine on its operations for one object.
class SolverEngineBase : public ISolverEngine {
public:
    // The indices choose which descriptions are used, and ids may be null when the caller needs
    // only the returned set.
    LocalIdSet<ParticleSet> Create(const ParticleDescription* descriptions, Span<const std::uint32_t> indices,
                                   ParticleInformation mask, GlobalId* ids) final;
    LocalIdSet<ConstraintSet> Create(const ConstraintDescription* descriptions, Span<const std::uint32_t> indices,
                                     ConstraintInformation mask, GlobalId* ids) final;
    // Writes one description per id, packed from the start of the array, unlike Create, which
    // addresses its arrays by index.
    void GetInformation(const LocalIdSet<ParticleSet>& set, ParticleDescription* descriptions,
                        ParticleInformation mask) const final;
    void GetInformation(const LocalIdSet<ConstraintSet>& set, ConstraintDescription* descriptions,
                        ConstraintInformation mask) const final;
    LocalIdSet<ParticleSet> Select(const LocalIdSet<ParticleSet>& set,
                                   const SelectFunction<ParticleDescription>& predicate,
                                   ParticleInformation mask) const final;
    LocalIdSet<ConstraintSet> Select(const LocalIdSet<ConstraintSet>& set,
                                     const SelectFunction<ConstraintDescription>& predicate,
                                     ConstraintInformation mask) const final;
    // The mask limits what is written back, not what the callback can read.
    void Update(const LocalIdSet<ParticleSet>& set, const UpdateFunction<ParticleDescription>& update,
                ParticleInformation mask) final;
    void Update(const LocalIdSet<ConstraintSet>& set, const UpdateFunction<ConstraintDescription>& update,
                ConstraintInformation mask) final;
    // Throws std::runtime_error on reaching a particle that GetConstrainedParticleIds reports.
    void Remove(const LocalIdSet<ParticleSet>& set) final;
    void Remove(const LocalIdSet<ConstraintSet>& set) final;

protected:
    /// Creates one object, or logs and throws with nothing stored.
    virtual LocalId Create(const ParticleDescription& description, ParticleInformation mask) = 0;
    // An engine overriding these hooks hides the public set overloads of the same name unless it
    // brings them back with a using-declaration.
    virtual LocalId Create(const ConstraintDescription& description, ConstraintInformation mask) = 0;

    /// Does nothing for an id that is not live.
    virtual void RemoveParticle(LocalId id) = 0;
    virtual void RemoveConstraint(LocalId id) = 0;

    /// The particles that must not be removed; none unless an engine says so.
    virtual LocalIdSet<ParticleSet> GetConstrainedParticleIds() const { return LocalIdSet<ParticleSet>(GetTypeId()); }

private:
    // Set appears only in the return type, so callers must name it explicitly while the other
    // types are deduced. The member pointer supplies the removal used for undoing, as that
    // function's name differs between particles and constraints.
    template <class Set, class Description, class Mask>
    LocalIdSet<Set> GenericCreate(const Description* descriptions, Span<const std::uint32_t> indices, Mask mask,
                                  GlobalId* ids, void (SolverEngineBase::*remove)(LocalId));
};

}  // namespace Quorvel::Ruvo
