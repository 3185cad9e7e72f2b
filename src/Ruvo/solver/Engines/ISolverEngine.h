#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "NativeTools/Span.h"
#include "Ruvo/RuvoTypes.h"
#include "Ruvo/solver/Ids/LocalIdSet.h"

namespace Quorvel::Ruvo {

class IVisualizer;

template <class Description>
using SelectFunction = std::function<bool(const Description&)>;

template <class Description>
using UpdateFunction = std::function<void(Description&)>;

/// What the floats of a description leave out of a particle that an engine keeps wider: its position less the float
/// position, and what its rotation is off the float rotation. All zeros for a particle kept in floats.
struct ParticleRemainder {
    Geometry::Vector3d position;
    Quaternionr rotation;  ///< All zeros, which is no rotation but no remainder either.

    friend bool operator==(const ParticleRemainder&, const ParticleRemainder&) = default;
};

/// How a rod segment between two particles is turned and turning, which no description holds.
struct RodSegmentState {
    std::array<GlobalId, 2> ends;  ///< The lower first.
    Quaternionr rotation;
    Quaternionr remainder;  ///< What the float rotation leaves out.
    Vector3r angularVelocity;

    friend bool operator==(const RodSegmentState&, const RodSegmentState&) = default;
};

/// One simulation method with its own particles and constraints, which it names by local ids.
/// One thread drives it; the const functions may be called from many at once while nothing changes.
class ISolverEngine {
public:
    virtual ~ISolverEngine() = default;

    virtual SolverEngineTypeId GetTypeId() const = 0;
    virtual void SetParams(const Ruvo_SolverParams& params) = 0;

    /// Removes every particle and constraint.
    virtual void Clear() = 0;

    // Stepping by `h` seconds. A step of 0 changes nothing.

    /// A whole step without collisions.
    virtual void Step(Real h) = 0;
    virtual void StepPreCollisionDetection(Real h) = 0;
    /// Between the two, once contacts have moved particles out of colliders: an engine that projects constraints on
    /// positions may leave part of its passes to this, which starts from where the contacts put the particles and
    /// takes their velocities anew. Otherwise the contacts' moves would be left to stretch the constraints.
    virtual void StepAfterContactPositions(Real /*h*/) {}
    virtual void StepPostCollisionDetection(Real h) = 0;
    virtual void StepVelocityConstraintProjectionIteration() = 0;

    // Sets, which are walked in ascending order.

    /// Creates an object from each of the descriptions that `indices` names. Unless `ids` is null, its entries at those
    /// indices receive the global ids. When one is refused, the earlier ones are removed again and its error passes on.
    virtual LocalIdSet<ParticleSet> Create(const ParticleDescription* descriptions, Span<const std::uint32_t> indices,
                                           ParticleInformation mask, GlobalId* ids) = 0;
    virtual LocalIdSet<ConstraintSet> Create(const ConstraintDescription* descriptions,
                                             Span<const std::uint32_t> indices, ConstraintInformation mask,
                                             GlobalId* ids) = 0;

    /// Fills the masked fields of one description for each id.
    virtual void GetInformation(const LocalIdSet<ParticleSet>& set, ParticleDescription* descriptions,
                                ParticleInformation mask) const = 0;
    virtual void GetInformation(const LocalIdSet<ConstraintSet>& set, ConstraintDescription* descriptions,
                                ConstraintInformation mask) const = 0;

    /// The objects that `predicate` accepts. It sees the masked fields, and zeros in the rest.
    virtual LocalIdSet<ParticleSet> Select(const LocalIdSet<ParticleSet>& set,
                                           const SelectFunction<ParticleDescription>& predicate,
                                           ParticleInformation mask) const = 0;
    virtual LocalIdSet<ConstraintSet> Select(const LocalIdSet<ConstraintSet>& set,
                                             const SelectFunction<ConstraintDescription>& predicate,
                                             ConstraintInformation mask) const = 0;

    /// Shows `update` every field of each object, and takes the masked ones back.
    virtual void Update(const LocalIdSet<ParticleSet>& set, const UpdateFunction<ParticleDescription>& update,
                        ParticleInformation mask) = 0;
    virtual void Update(const LocalIdSet<ConstraintSet>& set, const UpdateFunction<ConstraintDescription>& update,
                        ConstraintInformation mask) = 0;

    /// Throws `std::runtime_error` at the first particle that the engine knows to be constrained.
    virtual void Remove(const LocalIdSet<ParticleSet>& set) = 0;
    virtual void Remove(const LocalIdSet<ConstraintSet>& set) = 0;

    // One particle, which must be live. The setters leave the old state alone, so a move shows as a velocity.

    virtual Vector3r GetPosition(LocalId id) const = 0;
    virtual void SetPosition(LocalId id, const Vector3r& position) = 0;
    virtual Vector3r GetVelocity(LocalId id) const = 0;
    virtual void SetVelocity(LocalId id, const Vector3r& velocity) = 0;
    virtual Quaternionr GetRotation(LocalId id) const = 0;
    virtual void SetRotation(LocalId id, const Quaternionr& rotation) = 0;
    virtual Vector3r GetAngularVelocity(LocalId id) const = 0;
    virtual void SetAngularVelocity(LocalId id, const Vector3r& angularVelocity) = 0;

    /// Moves a particle and where it was at the end of the previous step alike, so that the move shows as no velocity.
    virtual void Translate(LocalId id, const Vector3r& offset) = 0;

    /// At the end of the previous step.
    virtual Vector3r GetOldPosition(LocalId id) const = 0;
    virtual Quaternionr GetOldRotation(LocalId id) const = 0;

    /// What the particle's description cannot hold of where it is and how it is turned. A capture takes it along, so
    /// that what it restores steps on as the particle would have.
    virtual ParticleRemainder GetRemainder(LocalId /*id*/) const { return {}; }

    /// Puts a particle's masked position and rotation back at their floats plus the remainder, and with
    /// `resetKinematicData` the old ones with them. A remainder that would move either off its float is ignored.
    virtual void SetRemainder(LocalId /*id*/, const ParticleRemainder& /*remainder*/, ParticleInformation /*mask*/,
                              bool /*resetKinematicData*/) {}

    /// Every rod segment, in the order of their ends.
    virtual std::vector<RodSegmentState> GetRodSegments() const { return {}; }

    /// Sets the masked rotation and angular velocity of the segment between the ends, and with `resetKinematicData`
    /// the old rotation with them. False when there is no such segment.
    virtual bool SetRodSegment(const RodSegmentState& /*segment*/, ParticleInformation /*mask*/,
                               bool /*resetKinematicData*/) {
        return false;
    }

    virtual Real GetInvMass(LocalId id) const = 0;
    virtual Ruvo_CollisionGroup GetCollisionGroup(LocalId id) const = 0;
    virtual Vector3r GetRadius(LocalId id) const = 0;

    // One object, by any id. For one that is not live, reading and writing log a warning and give false.

    virtual bool IsValidParticle(LocalId id) const = 0;
    virtual bool IsValidConstraint(LocalId id) const = 0;

    /// Writes the masked fields that the engine has, and leaves the others as they are.
    virtual bool GetDescription(LocalId id, ParticleDescription& description, ParticleInformation mask) const = 0;
    virtual bool GetDescription(LocalId id, ConstraintDescription& description, ConstraintInformation mask) const = 0;

    /// With `resetKinematicData`, a position or rotation also becomes the old one, so that no velocity comes of it.
    virtual bool SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask,
                                bool resetKinematicData) = 0;
    bool SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask) {
        return SetDescription(id, description, mask, false);
    }

    /// A change that the engine refuses logs an error, writes nothing and gives false.
    virtual bool SetDescription(LocalId id, const ConstraintDescription& description, ConstraintInformation mask) = 0;

    virtual void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const = 0;
};

}  // namespace Quorvel::Ruvo
