#pragma once

#include <memory>
#include <tuple>

#include "Ruvo/solver/Engines/SolverFactory.h"
#include "Ruvo/solver/Ids/SetRegistry.h"

namespace Quorvel::Ruvo {

class CollisionDetection;
class OpenCLAdapter;
class OpenCLKernel;

/// The types that go with a kind of set.
template <class Set>
struct SetTraits;

template <>
struct SetTraits<ParticleSet> {
    using Description = ParticleDescription;
    using Mask = ParticleInformation;
    static constexpr Mask CollisionGroupBit = ParticleInformation_CollisionGroup;
};

template <>
struct SetTraits<ConstraintSet> {
    using Description = ConstraintDescription;
    using Mask = ConstraintInformation;
    static constexpr Mask CollisionGroupBit = ConstraintInformation_CollisionGroup;
};

template <class Set>
using DescriptionOf = typename SetTraits<Set>::Description;
template <class Set>
using MaskOf = typename SetTraits<Set>::Mask;

/// One simulation: it owns the engines, the collision stage and the sets, and routes each request to the engine that
/// holds the objects concerned. One thread drives it; the const functions may be called from many while nothing
/// changes.
class SolverManager final : public Ruvo_SolverManager {
public:
    /// With the process-wide OpenCL adapter.
    SolverManager();
    explicit SolverManager(OpenCLAdapter& adapter);
    ~SolverManager();

    static SolverManager& FromHandle(Ruvo_SolverManager* handle) { return static_cast<SolverManager&>(*handle); }
    static const SolverManager& FromHandle(const Ruvo_SolverManager* handle) {
        return static_cast<const SolverManager&>(*handle);
    }

    /// Null stands for the defaults.
    void SetParams(const Ruvo_SolverParams* params);
    const Ruvo_SolverParams& GetParams() const { return *params_; }

    /// Advances by `dt` seconds. A step of 0 changes nothing.
    void Step(Real dt);

    /// Removes everything but the parameters.
    void Clear();

    void AddCollidingGroupPair(Ruvo_CollisionGroup a, Ruvo_CollisionGroup b);
    void RemoveCollidingGroupPair(Ruvo_CollisionGroup a, Ruvo_CollisionGroup b);
    void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const;

    CollisionDetection& GetCollisionDetection() { return *collisionDetection_; }
    OpenCLAdapter& GetOpenCLAdapter() { return adapter_; }

    // Sets; `Set` is `ParticleSet` or `ConstraintSet`. An unknown handle counts as an empty set.

    /// Creates all or, by throwing, none. Unless `ids` is null, it receives the id of each description.
    const ParticleSet* Create(Span<const ParticleDescription> descriptions, ParticleInformation mask,
                              GlobalId* ids = nullptr);
    const ConstraintSet* Create(Span<const ConstraintDescription> descriptions, ConstraintInformation mask,
                                GlobalId* ids = nullptr);

    /// Removes all members or, by throwing when a constraint uses a particle among them, none.
    template <class Set>
    void Remove(const Set* set);

    template <class Set>
    void Discard(const Set* set) {
        GetRegistry<Set>().Discard(set);
    }

    template <class Set>
    const Set* GetAll() const {
        return &GetRegistry<Set>().GetAll();
    }

    template <class Set>
    unsigned GetCount(const Set* set) const {
        return GetRegistry<Set>().GetSnapshot(set).Size();
    }

    template <class Set>
    const Set* Join(Span<const Set* const> sets);

    /// Fills the masked fields of one description for each member.
    template <class Set>
    void GetInformation(const Set* set, DescriptionOf<Set>* descriptions, MaskOf<Set> mask) const;

    template <class Set>
    void Update(const Set* set, const UpdateFunction<DescriptionOf<Set>>& update, MaskOf<Set> mask);

    template <class Set>
    const Set* Select(const Set* set, const SelectFunction<DescriptionOf<Set>>& predicate, MaskOf<Set> mask);

    /// Runs the kernel over the descriptions, in its argument 0, and takes the masked fields back.
    template <class Set>
    void UpdateCL(const Set* set, OpenCLKernel* kernel, MaskOf<Set> mask);

    /// The members for which the kernel sets the byte in its argument 1.
    template <class Set>
    const Set* SelectCL(const Set* set, OpenCLKernel* kernel, MaskOf<Set> mask);

    // One object, by any id. For one that is not live, reading and writing log a warning and give false.

    bool IsValidParticle(GlobalId id) const { return factory_.IsValidParticle(id); }
    bool IsValidConstraint(GlobalId id) const;
    bool GetDescription(GlobalId id, ParticleDescription& description, ParticleInformation mask) const;
    bool GetDescription(GlobalId id, ConstraintDescription& description, ConstraintInformation mask) const;
    bool SetDescription(GlobalId id, const ParticleDescription& description, ParticleInformation mask,
                        bool resetKinematicData = false);
    bool SetDescription(GlobalId id, const ConstraintDescription& description, ConstraintInformation mask);

    // One object, which must be live.

    Vector3r GetPosition(GlobalId id) const { return Route(id, &ISolverEngine::GetPosition); }
    Vector3r GetOldPosition(GlobalId id) const { return Route(id, &ISolverEngine::GetOldPosition); }
    Vector3r GetVelocity(GlobalId id) const { return Route(id, &ISolverEngine::GetVelocity); }
    Quaternionr GetRotation(GlobalId id) const { return Route(id, &ISolverEngine::GetRotation); }
    Quaternionr GetOldRotation(GlobalId id) const { return Route(id, &ISolverEngine::GetOldRotation); }
    Vector3r GetAngularVelocity(GlobalId id) const { return Route(id, &ISolverEngine::GetAngularVelocity); }
    ParticleRemainder GetRemainder(GlobalId id) const { return Route(id, &ISolverEngine::GetRemainder); }
    void SetRemainder(GlobalId id, const ParticleRemainder& remainder, ParticleInformation mask,
                      bool resetKinematicData) {
        Route(id, &ISolverEngine::SetRemainder, remainder, mask, resetKinematicData);
    }
    Real GetInvMass(GlobalId id) const { return Route(id, &ISolverEngine::GetInvMass); }

    /// Of every engine.
    std::vector<RodSegmentState> GetRodSegments() const;
    /// False when no engine has a segment between those ends.
    bool SetRodSegment(const RodSegmentState& segment, ParticleInformation mask, bool resetKinematicData);
    Vector3r GetRadius(GlobalId id) const { return Route(id, &ISolverEngine::GetRadius); }
    Ruvo_CollisionGroup GetParticleCollisionGroup(GlobalId id) const {
        return Route(id, &ISolverEngine::GetCollisionGroup);
    }
    Ruvo_CollisionGroup GetConstraintCollisionGroup(GlobalId id) const;

    void SetPosition(GlobalId id, const Vector3r& value) { Route(id, &ISolverEngine::SetPosition, value); }
    void Translate(GlobalId id, const Vector3r& offset) { Route(id, &ISolverEngine::Translate, offset); }
    void SetVelocity(GlobalId id, const Vector3r& value) { Route(id, &ISolverEngine::SetVelocity, value); }
    void SetRotation(GlobalId id, const Quaternionr& value) { Route(id, &ISolverEngine::SetRotation, value); }
    void SetAngularVelocity(GlobalId id, const Vector3r& value) {
        Route(id, &ISolverEngine::SetAngularVelocity, value);
    }

private:
    template <class Operation, class... Arguments>
    auto Route(GlobalId id, Operation operation, const Arguments&... arguments) const
        -> std::invoke_result_t<Operation, ISolverEngine&, LocalId, const Arguments&...> {
        const auto [local, engine] = GlobalToLocal(id);
        return (factory_.FindSolver(engine)->*operation)(local, arguments...);
    }

    template <class Set>
    SetRegistry<Set>& GetRegistry() {
        return std::get<SetRegistry<Set>>(registries_);
    }
    template <class Set>
    const SetRegistry<Set>& GetRegistry() const {
        return std::get<SetRegistry<Set>>(registries_);
    }

    template <class Set>
    ISolverEngine& GetEngine(const LocalIdSet<Set>& ids) const {
        return *factory_.FindSolver(ids.GetEngineTypeId());
    }

    template <class Set>
    const Set* GenericCreate(Span<const DescriptionOf<Set>> descriptions, MaskOf<Set> mask, GlobalId* ids);

    /// Runs a kernel over the descriptions of a set that is not empty, and gives them as they were before.
    template <class Set>
    std::vector<DescriptionOf<Set>> RunKernel(const Set* set, OpenCLKernel& kernel, MaskOf<Set> mask) const;

    /// To be called for every write of descriptions.
    template <class Set>
    void NoteWrite(MaskOf<Set> mask);

    /// The engine of an id; null, with a warning, when there is none.
    ISolverEngine* FindEngine(GlobalId id, const char* kind) const;
    void CheckUnconstrained(const GlobalIdSet<ParticleSet>& particles) const;

    SolverFactory factory_;
    std::tuple<SetRegistry<ParticleSet>, SetRegistry<ConstraintSet>> registries_;
    OpenCLAdapter& adapter_;
    std::unique_ptr<CollisionDetection> collisionDetection_;
    std::shared_ptr<Ruvo_SolverParams> params_ = std::make_shared<Ruvo_SolverParams>();
};

}  // namespace Quorvel::Ruvo
