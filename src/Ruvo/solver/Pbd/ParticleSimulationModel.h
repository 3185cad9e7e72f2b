#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Ruvo/solver/Ids/LocalIdSet.h"
#include "Ruvo/solver/Ids/ValidIdsMap.h"
#include "Ruvo/solver/Pbd/Bodies.h"
#include "Ruvo/solver/Pbd/ConstraintSchedule.h"
#include "Ruvo/solver/Pbd/ConstraintStore.h"

namespace Quorvel::Ruvo::PBD {

/// The particles, orientations and constraints of the position-based engine. Each is named by its slot, which it keeps
/// for life; a new one takes the lowest free slot of its kind. What free slots hold is stale.
class ParticleSimulationModel {
public:
    Bodies& getBodies() { return bodies_; }
    ParticleData& getParticles() { return bodies_.particles; }
    const ParticleData& getParticles() const { return bodies_.particles; }
    OrientationData& getOrientations() { return bodies_.orientations; }
    const OrientationData& getOrientations() const { return bodies_.orientations; }

    /// For reading and running the constraints; adding and removing them is the model's business.
    ConstraintStore& getConstraints() { return constraints_; }
    const ConstraintStore& getConstraints() const { return constraints_; }

    const ValidIdsMap& GetValidParticles() const { return validParticles_; }
    const ValidIdsMap& GetValidOrientations() const { return validOrientations_; }
    const ValidIdsMap& GetValidConstraints() const { return constraints_.GetValidSlots(); }

    /// A mass of 0 makes the particle fixed.
    LocalId AddParticle(const Vector3r& position, const Vector3r& velocity, Real mass, const Vector3r& radius,
                        Ruvo_CollisionGroup collisionGroup);

    /// Adds an elaston: a particle with an orientation of its own.
    LocalId AddParticle(const Vector3r& position, const Vector3r& velocity, Real mass, const Vector3r& radius,
                        Ruvo_CollisionGroup collisionGroup, const Quaternionr& rotation,
                        const Vector3r& angularVelocity, const Vector3r& inertiaMoment, bool isEllipsoid);

    LocalId AddOrientation(const Quaternionr& rotation, const Vector3r& angularVelocity, const Vector3r& inertiaMoment);

    /// Frees a particle and its orientation, if it is live. No constraint may name it.
    void RemoveParticle(LocalId particle);

    bool HasOrientation(LocalId particle) const { return getParticles().orientationSlots[particle] != NoOrientation; }

    /// Adds a constraint between live particles, at rest as they are now; its stiffness is spread over `passCount`
    /// passes. Logs and throws `std::runtime_error` for an unknown type or particles that do not suit it.
    LocalId AddConstraint(ConstraintType type, const IdArray& particles, const Vector3r& stiffness, unsigned passCount);

    /// Frees a constraint, if it is live, and the rod segments whose last user it was.
    void RemoveConstraint(LocalId constraint);

    /// The same for (a, b) and (b, a).
    static std::uint64_t GetRodSegmentMapKey(LocalId a, LocalId b);

    /// The orientation of the rod segment between `a` and `b`. A new one, or any with `refresh`, has its Z axis towards
    /// `b`, and is carried over without twist from the segment between `previous` and `a` where there is one.
    LocalId AddRodSegmentFromParticles(LocalId previous, LocalId a, LocalId b, bool refresh);

    /// Frees the segment's orientation, unless a constraint uses it.
    void RemoveRodSegment(LocalId a, LocalId b);

    /// The ends, the lower first, and the orientation of every rod segment, in the order of their ends.
    std::vector<std::array<LocalId, 3>> GetRodSegments() const;

    /// The orientation of the rod segment between two particles, either way round, or `NoOrientation`.
    LocalId FindRodSegment(LocalId a, LocalId b) const;

    /// Brings the schedule up to date, if constraints were added or removed.
    void InitConstraintGroups();

    /// Empty from when a constraint is added or removed until `InitConstraintGroups`.
    const ConstraintSchedule& GetSchedule() const { return schedule_; }
    const std::vector<std::vector<LocalId>>& getConstraintGroups() const { return schedule_.groups; }

    /// Every particle that a constraint names.
    LocalIdSet<ParticleSet> GetConstrainedParticleIds() const;

    /// The constraints that name a particle, ascending; with `firstOnly` at most one.
    std::vector<LocalId> GetParticleConstraints(LocalId particle, bool firstOnly) const;

    /// The constraints that use an orientation, ascending; with `firstOnly` at most one.
    std::vector<LocalId> GetOrientationDependentConstraints(LocalId orientation, bool firstOnly) const;

    /// Calls `updateConstraint` of every constraint, in slot order.
    void updateConstraints();

    /// Cuts the free slots off the end of every array. No id changes.
    void CompactDataArrays();

    /// Empties the model.
    void cleanup() { *this = {}; }

private:
    struct RodSegment {
        LocalId orientation;
        int userCount = 0;
    };

    template <class C>
    LocalId AddConstraint(const IdArray& particles, const Vector3r& stiffness, unsigned passCount);

    void SetOrientation(LocalId orientation, const Quaternionr& rotation, const Vector3r& angularVelocity,
                        Real inverseInertia);

    /// The frame of a segment that starts at `a` and has the given direction.
    Quaternionr GetRodSegmentRotation(LocalId previous, LocalId a, const Vector3r& direction) const;

    void InvalidateSchedule();

    Bodies bodies_;
    ConstraintStore constraints_;
    ValidIdsMap validParticles_;
    ValidIdsMap validOrientations_;
    std::unordered_map<std::uint64_t, RodSegment> rodSegments_;
    ConstraintSchedule schedule_;
    bool isScheduleValid_ = false;
};

}  // namespace Quorvel::Ruvo::PBD
