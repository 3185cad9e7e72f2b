/*
 * Carries out operations on whole sets by looping over an engine's virtual operations for one
 * object. Shared templates serve particles and constraints alike, and the public overloads only
 * choose the types and, for creation, the matching remove function. Creation undoes its work when
 * an object fails, while selection and update go through a temporary description for each id.
 */
#include "Ruvo/solver/Engines/SolverEngineBase.h"

#include <stdexcept>

#include "NativeTools/Log.h"

namespace Quorvel::Ruvo {
namespace {

// The predicate sees a description fetched with the mask, so it should rely only on fields the
// mask asks for. The result carries the engine type of the source set, which is itself left
// unchanged.
template <class Set, class Description, class Mask>
LocalIdSet<Set> GenericSelect(const ISolverEngine& engine, const LocalIdSet<Set>& set,
                              const SelectFunction<Description>& predicate, Mask mask) {
    LocalIdSet<Set> selected(set.GetEngineTypeId());
    set.ForEach([&](LocalId id) {
        Description description;
        engine.GetDescription(id, description, mask);
        if (predicate(description)) selected.Add(id);
    });
    return selected;
}

template <class Set, class Description, class Mask>
void GenericUpdate(ISolverEngine& engine, const LocalIdSet<Set>& set, const UpdateFunction<Description>& update,
                   Mask mask) {
    // All bits are set so that the callback can read any field, even though only the fields in the
    // caller's mask are requested for writing. If the mask names just the velocity, a position
    // changed by the callback is not passed on as a change.
    constexpr auto EveryField = static_cast<Mask>(~0u);
    set.ForEach([&](LocalId id) {
        Description description;
        engine.GetDescription(id, description, EveryField);
        update(description);
        engine.SetDescription(id, description, mask);
    });
}

}  // namespace

// All or nothing: if the third object fails, the first two are removed again and the exception
// goes on to the caller.
template <class Set, class Description, class Mask>
LocalIdSet<Set> SolverEngineBase::GenericCreate(const Description* descriptions, Span<const std::uint32_t> indices,
                                                Mask mask, GlobalId* ids, void (SolverEngineBase::*remove)(LocalId)) {
    LocalIdSet<Set> created(GetTypeId());
    try {
        for (const std::uint32_t index : indices) {
            // The overload is chosen by the description's type and dispatched to the concrete
            // engine.
            const LocalId id = Create(descriptions[index], mask);
            // Recorded straight after creation, so that the handler below can find the object if a
            // later one throws.
            created.Add(id);
            // Ids are stored at the description's index, not in loop order. With indices {4, 1},
            // ids[4] and ids[1] are written and the rest stay untouched, so the array must reach
            // the largest index.
            if (ids) ids[index] = LocalToGlobal(id, created.GetEngineTypeId());
        }
    } catch (...) {
        // No set would hold them, so nobody could ever remove them.
        created.ForEach([&](LocalId id) { (this->*remove)(id); });
        // Entries already written to ids are not reset, so the caller must not use them after an
        // exception.
        throw;
    }
    return created;
}

LocalIdSet<ParticleSet> SolverEngineBase::Create(const ParticleDescription* descriptions,
                                                 Span<const std::uint32_t> indices, ParticleInformation mask,
                                                 GlobalId* ids) {
    // RemoveParticle is virtual, so calling it through this member pointer still reaches the
    // engine's override.
    return GenericCreate<ParticleSet>(descriptions, indices, mask, ids, &SolverEngineBase::RemoveParticle);
}

LocalIdSet<ConstraintSet> SolverEngineBase::Create(const ConstraintDescription* descriptions,
                                                   Span<const std::uint32_t> indices, ConstraintInformation mask,
                                                   GlobalId* ids) {
    return GenericCreate<ConstraintSet>(descriptions, indices, mask, ids, &SolverEngineBase::RemoveConstraint);
}

void SolverEngineBase::GetInformation(const LocalIdSet<ParticleSet>& set, ParticleDescription* descriptions,
                                      ParticleInformation mask) const {
    // The output is packed: the pointer advances by one per id in the order the set is walked,
    // whatever the id's value. The array needs room for as many descriptions as the set has ids.
    set.ForEach([&](LocalId id) { GetDescription(id, *descriptions++, mask); });
}

void SolverEngineBase::GetInformation(const LocalIdSet<ConstraintSet>& set, ConstraintDescription* descriptions,
                                      ConstraintInformation mask) const {
    set.ForEach([&](LocalId id) { GetDescription(id, *descriptions++, mask); });
}

LocalIdSet<ParticleSet> SolverEngineBase::Select(const LocalIdSet<ParticleSet>& set,
                                                 const SelectFunction<ParticleDescription>& predicate,
                                                 ParticleInformation mask) const {
    return GenericSelect(*this, set, predicate, mask);
}

LocalIdSet<ConstraintSet> SolverEngineBase::Select(const LocalIdSet<ConstraintSet>& set,
                                                   const SelectFunction<ConstraintDescription>& predicate,
                                                   ConstraintInformation mask) const {
    return GenericSelect(*this, set, predicate, mask);
}

void SolverEngineBase::Update(const LocalIdSet<ParticleSet>& set, const UpdateFunction<ParticleDescription>& update,
                              ParticleInformation mask) {
    GenericUpdate(*this, set, update, mask);
}

void SolverEngineBase::Update(const LocalIdSet<ConstraintSet>& set, const UpdateFunction<ConstraintDescription>& update,
                              ConstraintInformation mask) {
    GenericUpdate(*this, set, update, mask);
}

void SolverEngineBase::Remove(const LocalIdSet<ParticleSet>& set) {
    // Gathered once before the loop, which is enough because removing unconstrained particles
    // leaves the constraints as they are.
    const LocalIdSet<ParticleSet> constrained = GetConstrainedParticleIds();
    set.ForEach([&](LocalId id) {
        if (constrained.Contains(id)) {
            QV_LOG_ERROR("Requested removal of a constrained particle");
            // The throw ends the walk: ids met earlier are already removed, and those still to
            // come are kept.
            throw std::runtime_error("Requested removal of a constrained particle.");
        }
        RemoveParticle(id);
    });
}

void SolverEngineBase::Remove(const LocalIdSet<ConstraintSet>& set) {
    // Needs no check like the one for particles. To delete both, remove the constraints first, or
    // the particles they hold will be refused.
    set.ForEach([&](LocalId id) { RemoveConstraint(id); });
}

}  // namespace Quorvel::Ruvo
