/*
 * Drives a simulation by alternating the phases of the engines with the collision stage, and
 * carries out requests on objects and sets. A global id holds a local id and the type of its
 * engine; a set is split into one share per engine, each engine handles its share, and resulting
 * ids are joined and registered as a set. The collision stage has its own objects, so creation,
 * removal and changes of collision group are passed on to it. Requests that are checked here and
 * fail are logged and thrown before they change anything.
 */
#include "Ruvo/solver/SolverManager.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "NativeTools/Profile/Scope.h"
#include "Ruvo/solver/Collision/CollisionDetection.h"
#include "Ruvo/solver/Contacts/Coefficients.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"

namespace Quorvel::Ruvo {
namespace {

// Kernels depend on these positions: one for updating takes the descriptions alone, one for
// selecting also takes the array of flags.
constexpr unsigned DescriptionsArgument = 0;
constexpr unsigned SelectionArgument = 1;

// The log gets the bare reason, while the exception text also gets `ending`. Being `[[noreturn]]`,
// it can stand at the end of a function that has to return a value.
[[noreturn]] void Refuse(const std::string& reason, const char* ending = ".") {
    QV_LOG_ERROR("{}", reason);
    throw std::runtime_error(reason + ending);
}

SolverEngineTypeId GetSolverIdByDescription(const ParticleDescription& description, ParticleInformation mask) {
    // There is no default case: a type that is not listed leaves the switch and is refused below.
    switch (GetMaskedType(description, mask)) {
        case ParticleType_PBD_Particle:
        case ParticleType_PBD_Elaston:
        case ParticleType_PBD_ElastonEllipsoid: return PBDSolverTypeId;
        case ParticleType_CollisionSphere:
        case ParticleType_CollisionMesh:
        case ParticleType_CollisionPlane: return ColliderSolverTypeId;
    }
    Refuse("Requested solver engine for unknown particle type");
}

SolverEngineTypeId GetSolverIdByDescription(const ConstraintDescription& description, ConstraintInformation mask) {
    const ConstraintType type = GetMaskedType(description, mask);
    // Relies on this enumerator being the highest. A type numbered above it is refused until the
    // bound is raised; one below it goes to the position-based engine unless it is the capsule.
    if (type > ConstraintType_PBD_ElastonStretchShear2) Refuse("Requested solver engine for unknown constraint type");
    return type == ConstraintType_ColliderCapsule ? ColliderSolverTypeId : PBDSolverTypeId;
}

}  // namespace

SolverManager::SolverManager() : SolverManager(OpenCLAdapter::Instance()) {}

// The collision stage is built before `params_`, which is declared after it, so its constructor
// may keep the reference to this manager but must not ask it for parameters. `SetParams` then
// fills in the defaults and hands them to the factory.
SolverManager::SolverManager(OpenCLAdapter& adapter)
    : adapter_(adapter), collisionDetection_(std::make_unique<CollisionDetection>(*this, adapter)) {
    SetParams(nullptr);
}

// Defined here because destroying `collisionDetection_` needs the complete type, which the header
// only declares.
SolverManager::~SolverManager() = default;

void SolverManager::SetParams(const Ruvo_SolverParams* params) {
    if (params) {
        // Checked before anything is assigned, so refused parameters leave the current ones in
        // force.
        const char* misfit = FindCoefficientNotANumber(params->pbdParticleRestitutionCoefficient,
                                                       params->pbdParticleFrictionCoefficient);
        if (misfit)
            Refuse(std::string("Solver parameters have a particle ") + misfit + " coefficient that is not a number",
                   "");
    }
    *params_ = params ? *params : Ruvo_SolverParams();
    // Overrides whatever the caller passed, as only the adapter knows whether OpenCL is there. The
    // parameters are assigned in place, so a holder of the shared pointer sees the new values at
    // once.
    params_->hasOpenCL = adapter_.IsInitialized();
    factory_.SetParams(params_);
}

void SolverManager::Step(Real dt) {
    QV_PROFILE_FUNCTION();
    // The position-based time step divides by its length, so a step of 0 must not reach the
    // engines.
    if (dt == 0) return;
    // Every engine finishes a phase before the collision stage runs, so contacts are sought among
    // objects that have all been moved.
    for (ISolverEngine& engine : factory_) engine.StepPreCollisionDetection(dt);
    collisionDetection_->DoCollisionDetection();
    // The constraints pull back in some of what the contacts put out, and the contacts take it out again.
    collisionDetection_->SolveContactPositions();
    for (ISolverEngine& engine : factory_) engine.StepAfterContactPositions(dt);
    collisionDetection_->SolveContactPositions();
    for (ISolverEngine& engine : factory_) engine.StepPostCollisionDetection(dt);
    // Joints and contacts take turns, one pass each, so that each reacts to the other's changes.
    // With a count of 3 both are solved three times, and contacts have the last word.
    for (int pass = 0; pass < params_->contactIterCount; ++pass) {
        for (ISolverEngine& engine : factory_) engine.StepVelocityConstraintProjectionIteration();
        collisionDetection_->SolveContactsIteration();
    }
}

void SolverManager::Clear() {
    GetRegistry<ConstraintSet>().Clear();
    GetRegistry<ParticleSet>().Clear();
    collisionDetection_->Clear();
    for (ISolverEngine& engine : factory_) engine.Clear();
}

void SolverManager::AddCollidingGroupPair(Ruvo_CollisionGroup a, Ruvo_CollisionGroup b) {
    collisionDetection_->GetCollidingGroups().AddCollidingGroupPair(a, b);
}

void SolverManager::RemoveCollidingGroupPair(Ruvo_CollisionGroup a, Ruvo_CollisionGroup b) {
    collisionDetection_->GetCollidingGroups().RemoveCollidingGroupPair(a, b);
}

void SolverManager::Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const {
    for (const ISolverEngine& engine : factory_) engine.Visualize(visualizer, settings);
    collisionDetection_->Visualize(visualizer, settings);
}

template <class Set>
const Set* SolverManager::GenericCreate(Span<const DescriptionOf<Set>> descriptions, MaskOf<Set> mask, GlobalId* ids) {
    // Keeps the indices rather than copies of the descriptions, so that each engine can write an
    // id at the place of its description. For a sphere, a particle and a sphere, the collider
    // engine gets 0 and 2 and the position-based one gets 1. An unknown type throws here, when
    // there is nothing to undo yet.
    std::map<SolverEngineTypeId, std::vector<std::uint32_t>> indicesByEngine;
    for (int i = 0; i < descriptions.size(); ++i)
        indicesByEngine[GetSolverIdByDescription(descriptions[i], mask)].push_back(i);

    // The ids are needed below for the collision objects even when the caller does not want them.
    std::vector<GlobalId> ownIds(ids ? 0 : descriptions.size());
    if (!ids) ids = ownIds.data();
    GlobalIdSet<Set> created;
    // `created` grows only after an engine has succeeded, so on a failure it names exactly the
    // objects that have to be removed again.
    try {
        for (const auto& [engine, indices] : indicesByEngine) {
            created.JoinLocal(factory_.GetSolver(engine).Create(descriptions.data(), indices, mask, ids));
        }
    } catch (...) {
        // The engine that refused has undone its own share.
        for (const LocalIdSet<Set>& share : created.SplitBySolver()) GetEngine(share).Remove(share);
        throw;
    }
    // Waits until all engines have succeeded; the undoing above therefore has no collision objects
    // to deal with.
    for (int i = 0; i < descriptions.size(); ++i) {
        collisionDetection_->GetObjects().AddCollisionObject(ids[i], GetMaskedType(descriptions[i], mask));
    }
    return GetRegistry<Set>().RegisterCreated(std::move(created));
}

const ParticleSet* SolverManager::Create(Span<const ParticleDescription> descriptions, ParticleInformation mask,
                                         GlobalId* ids) {
    return GenericCreate<ParticleSet>(descriptions, mask, ids);
}

const ConstraintSet* SolverManager::Create(Span<const ConstraintDescription> descriptions, ConstraintInformation mask,
                                           GlobalId* ids) {
    // All descriptions are checked before the first constraint is made. Only as many particle ids
    // are read as the type uses; further entries are ignored.
    for (const ConstraintDescription& description : descriptions) {
        for (int k = 0; k < GetConstraintParticleCount(GetMaskedType(description, mask)); ++k) {
            const auto [local, engine] = GlobalToLocal(description.particleIds[k]);
            if (!factory_.GetSolver(engine).IsValidParticle(local))
                Refuse("Attempted creation of constraint with invalid particle id");
        }
    }
    return GenericCreate<ConstraintSet>(descriptions, mask, ids);
}

void SolverManager::CheckUnconstrained(const GlobalIdSet<ParticleSet>& particles) const {
    // Goes through every live constraint, so the cost grows with their number even when a single
    // particle is removed. The mask limits the reading to the two fields that are needed.
    GetRegistry<ConstraintSet>().GetAll().ForEach([&](GlobalId id) {
        ConstraintDescription constraint;
        GetDescription(id, constraint, ConstraintInformation_Type | ConstraintInformation_ParticleIds);
        for (int k = 0; k < GetConstraintParticleCount(constraint.type); ++k) {
            if (particles.Contains(constraint.particleIds[k]))
                Refuse("Attempt to delete a constrained particle: delete constraints first");
        }
    });
}

template <class Set>
void SolverManager::Remove(const Set* set) {
    const GlobalIdSet<Set>* found = GetRegistry<Set>().Find(set);
    if (!found) return;
    // A copy, because the registry is given these ids while it changes the very set they came
    // from.
    const GlobalIdSet<Set> ids = *found;
    // Must come before any engine removes its share, since a throw here has to leave everything in
    // place.
    if constexpr (std::is_same_v<Set, ParticleSet>) CheckUnconstrained(ids);
    for (const LocalIdSet<Set>& share : ids.SplitBySolver()) GetEngine(share).Remove(share);
    // Comes after the engines have let go of the objects, because only then do their ids count as
    // invalid.
    collisionDetection_->GetObjects().RemoveInvalidObjects();
    GetRegistry<Set>().Remove(set, ids);
}

template <class Set>
const Set* SolverManager::Join(Span<const Set* const> sets) {
    GlobalIdSet<Set> joined;
    for (const Set* set : sets) joined.Join(GetRegistry<Set>().GetSnapshot(set));
    return GetRegistry<Set>().Register(std::move(joined));
}

template <class Set>
void SolverManager::GetInformation(const Set* set, DescriptionOf<Set>* descriptions, MaskOf<Set> mask) const {
    const GlobalIdSet<Set> ids = GetRegistry<Set>().GetSnapshot(set);
    for (const LocalIdSet<Set>& share : ids.SplitBySolver()) {
        GetEngine(share).GetInformation(share, descriptions, mask);
        // Shares lie one behind the other: after a share of 3, the next starts at index 3. The
        // array must have room for `GetCount` descriptions. `UpdateCL` and `SelectCL` rely on this
        // order matching that of `ForEach` over the same ids.
        descriptions += share.Size();
    }
}

template <class Set>
void SolverManager::NoteWrite(MaskOf<Set> mask) {
    // Writes that leave the collision group alone do not cost the collision stage what it holds
    // about groups.
    if (mask & SetTraits<Set>::CollisionGroupBit) collisionDetection_->GetObjects().InvalidateGroups();
}

template <class Set>
void SolverManager::Update(const Set* set, const UpdateFunction<DescriptionOf<Set>>& update, MaskOf<Set> mask) {
    // Noted before the engines run, so that an update which throws half way has been noted all the
    // same.
    NoteWrite<Set>(mask);
    const GlobalIdSet<Set> ids = GetRegistry<Set>().GetSnapshot(set);
    for (const LocalIdSet<Set>& share : ids.SplitBySolver()) GetEngine(share).Update(share, update, mask);
}

template <class Set>
const Set* SolverManager::Select(const Set* set, const SelectFunction<DescriptionOf<Set>>& predicate,
                                 MaskOf<Set> mask) {
    const GlobalIdSet<Set> ids = GetRegistry<Set>().GetSnapshot(set);
    GlobalIdSet<Set> selected;
    // The engines apply the predicate to their own objects and return local ids, which `JoinLocal`
    // adds to the global set.
    for (const LocalIdSet<Set>& share : ids.SplitBySolver())
        selected.JoinLocal(GetEngine(share).Select(share, predicate, mask));
    return GetRegistry<Set>().Register(std::move(selected));
}

template <class Set>
std::vector<DescriptionOf<Set>> SolverManager::RunKernel(const Set* set, OpenCLKernel& kernel, MaskOf<Set> mask) const {
    std::vector<DescriptionOf<Set>> descriptions(GetCount(set));
    GetInformation(set, descriptions.data(), mask);
    kernel.SetArray(DescriptionsArgument, descriptions, false);
    kernel.Execute(descriptions.size(), 0, 0);
    // The kernel works on the buffer, not on this vector. `UpdateCL` reuses the vector, which
    // already has the right size, to read the results into.
    return descriptions;
}

template <class Set>
void SolverManager::UpdateCL(const Set* set, OpenCLKernel* kernel, MaskOf<Set> mask) {
    if (!kernel) Refuse("Attempted use of null OpenCL kernel with Update", "");
    const GlobalIdSet<Set> ids = GetRegistry<Set>().GetSnapshot(set);
    // `RunKernel` requires a set that is not empty.
    if (ids.Size() == 0) return;
    std::vector<DescriptionOf<Set>> descriptions = RunKernel(set, *kernel, mask);
    kernel->RetrieveArray(DescriptionsArgument, descriptions);
    std::size_t k = 0;
    // The description at index k belongs to the k-th id, as `GetInformation` laid them out.
    // `SetDescription` notes a changed collision group itself, so no separate `NoteWrite` is
    // needed here.
    ids.ForEach([&](GlobalId id) { SetDescription(id, descriptions[k++], mask); });
}

template <class Set>
const Set* SolverManager::SelectCL(const Set* set, OpenCLKernel* kernel, MaskOf<Set> mask) {
    if (!kernel) Refuse("Attempted use of null OpenCL kernel with Select", "");
    const GlobalIdSet<Set> ids = GetRegistry<Set>().GetSnapshot(set);
    GlobalIdSet<Set> selected;
    // The flags start at 0, so a member that the kernel does not mark is left out. For an empty
    // set the kernel is skipped, and an empty selection is registered.
    if (std::vector<char> flags(ids.Size()); !flags.empty()) {
        // Has to be set before `RunKernel`, which sets only the descriptions and then executes at
        // once.
        kernel->SetArray(SelectionArgument, flags, false);
        // The returned descriptions are dropped, since selecting writes nothing back to the
        // objects.
        RunKernel(set, *kernel, mask);
        kernel->RetrieveArray(SelectionArgument, flags);
        kernel->ReleaseBuffer(DescriptionsArgument);
        kernel->ReleaseBuffer(SelectionArgument);
        std::size_t k = 0;
        ids.ForEach([&](GlobalId id) {
            // Flags of 1, 0, 1 select the first and the third id.
            if (flags[k++]) selected.Add(id);
        });
    }
    return GetRegistry<Set>().Register(std::move(selected));
}

ISolverEngine* SolverManager::FindEngine(GlobalId id, const char* kind) const {
    // Checks only the engine part of the id. Whether the local part is live is for the engine to
    // decide.
    ISolverEngine* engine = factory_.FindSolver(GlobalToLocal(id).second);
    if (!engine) QV_LOG_WARNING("Invalid {} id: {}", kind, id);
    return engine;
}

bool SolverManager::IsValidConstraint(GlobalId id) const {
    const auto [local, type] = GlobalToLocal(id);
    // Asks the factory directly instead of `FindEngine`, so that testing an id of no engine logs
    // no warning.
    const ISolverEngine* engine = factory_.FindSolver(type);
    return engine && engine->IsValidConstraint(local);
}

bool SolverManager::GetDescription(GlobalId id, ParticleDescription& description, ParticleInformation mask) const {
    const ISolverEngine* engine = FindEngine(id, "particle");
    return engine && engine->GetDescription(GlobalToLocal(id).first, description, mask);
}

bool SolverManager::GetDescription(GlobalId id, ConstraintDescription& description, ConstraintInformation mask) const {
    const ISolverEngine* engine = FindEngine(id, "constraint");
    return engine && engine->GetDescription(GlobalToLocal(id).first, description, mask);
}

bool SolverManager::SetDescription(GlobalId id, const ParticleDescription& description, ParticleInformation mask,
                                   bool resetKinematicData) {
    // Noted whether or not the id turns out to be live.
    NoteWrite<ParticleSet>(mask);
    ISolverEngine* engine = FindEngine(id, "particle");
    return engine && engine->SetDescription(GlobalToLocal(id).first, description, mask, resetKinematicData);
}

bool SolverManager::SetDescription(GlobalId id, const ConstraintDescription& description, ConstraintInformation mask) {
    NoteWrite<ConstraintSet>(mask);
    ISolverEngine* engine = FindEngine(id, "constraint");
    return engine && engine->SetDescription(GlobalToLocal(id).first, description, mask);
}

std::vector<RodSegmentState> SolverManager::GetRodSegments() const {
    std::vector<RodSegmentState> segments;
    for (const ISolverEngine& engine : factory_)
        std::ranges::copy(engine.GetRodSegments(), std::back_inserter(segments));
    return segments;
}

bool SolverManager::SetRodSegment(const RodSegmentState& segment, ParticleInformation mask, bool resetKinematicData) {
    // The first end alone picks the engine, so a segment is found only in the engine that this end
    // belongs to.
    ISolverEngine* engine = factory_.FindSolver(GlobalToLocal(segment.ends[0]).second);
    return engine && engine->SetRodSegment(segment, mask, resetKinematicData);
}

Ruvo_CollisionGroup SolverManager::GetConstraintCollisionGroup(GlobalId id) const {
    ConstraintDescription description;
    // Goes through a description masked to this one field, so an id without an engine logs the
    // usual warning instead of failing as `Route` would.
    GetDescription(id, description, ConstraintInformation_CollisionGroup);
    return description.collisionGroup;
}

// The bodies of these templates are visible in this file only, so other files can link to them
// only if they are instantiated here for both kinds of set. A new public set operation defined
// here needs a line too; those with bodies in the header do not.
#define RUVO_INSTANTIATE_SET_OPERATIONS(Set)                                                                       \
    template void SolverManager::Remove(const Set*);                                                               \
    template const Set* SolverManager::Join(Span<const Set* const>);                                               \
    template void SolverManager::GetInformation(const Set*, DescriptionOf<Set>*, MaskOf<Set>) const;               \
    template void SolverManager::Update(const Set*, const UpdateFunction<DescriptionOf<Set>>&, MaskOf<Set>);       \
    template const Set* SolverManager::Select(const Set*, const SelectFunction<DescriptionOf<Set>>&, MaskOf<Set>); \
    template void SolverManager::UpdateCL(const Set*, OpenCLKernel*, MaskOf<Set>);                                 \
    template const Set* SolverManager::SelectCL(const Set*, OpenCLKernel*, MaskOf<Set>);

RUVO_INSTANTIATE_SET_OPERATIONS(ParticleSet)
RUVO_INSTANTIATE_SET_OPERATIONS(ConstraintSet)

}  // namespace Quorvel::Ruvo
