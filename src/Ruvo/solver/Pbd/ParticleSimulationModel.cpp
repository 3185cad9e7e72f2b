/*
 * Keeps the particles, orientations and constraints of the solver under slots that stay the same
 * until they are removed. Rod constraints share one orientation for each pair of neighbouring
 * particles, found through a map and counted by its users, so that it is created with the first
 * user and freed with the last. Adding or removing a constraint discards the schedule, which
 * `InitConstraintGroups` builds again on demand; it has to be called after such changes and before
 * the schedule is read.
 */
#include "Ruvo/solver/Pbd/ParticleSimulationModel.h"

#include <algorithm>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "Ruvo/ShortestArc.h"

namespace Quorvel::Ruvo::PBD {
namespace {

/// The constraints among whose `slots` is the given one.
std::vector<LocalId> FindUsers(const ConstraintStore& constraints,
                               Span<const LocalId> (ConstraintStore::*slots)(LocalId) const, LocalId slot,
                               bool firstOnly) {
    std::vector<LocalId> users;
    const ValidIdsMap& valid = constraints.GetValidSlots();
    // A linear scan over all slots, which yields users in ascending order. With `firstOnly` it
    // stops at the first, which is enough to learn whether there is one.
    for (LocalId constraint = 0; constraint < valid.size() && (!firstOnly || users.empty()); ++constraint) {
        if (valid.IsValid(constraint) && std::ranges::count((constraints.*slots)(constraint), slot) > 0) {
            users.push_back(constraint);
        }
    }
    return users;
}

}  // namespace

LocalId ParticleSimulationModel::AddParticle(const Vector3r& position, const Vector3r& velocity, Real mass,
                                             const Vector3r& radius, Ruvo_CollisionGroup collisionGroup) {
    ParticleData& particles = getParticles();
    const LocalId slot = validParticles_.Acquire();
    particles.resize(validParticles_.size());
    // The slot may have belonged to a removed particle, so every field is written, including those
    // that `resize` would fill only for new entries.
    particles.inverseMasses[slot] = InverseOrZero(mass);
    particles.positions[slot] = particles.oldPositions[slot] = Position(position);
    particles.velocities[slot] = velocity;
    particles.radii[slot] = radius;
    particles.collisionGroups[slot] = collisionGroup;
    // Without this, a reused slot would still name its former particle's orientation, and removing
    // the new particle would free a slot that may by then belong to something else.
    particles.orientationSlots[slot] = NoOrientation;
    particles.ellipsoidFlags[slot] = false;
    return slot;
}

LocalId ParticleSimulationModel::AddParticle(const Vector3r& position, const Vector3r& velocity, Real mass,
                                             const Vector3r& radius, Ruvo_CollisionGroup collisionGroup,
                                             const Quaternionr& rotation, const Vector3r& angularVelocity,
                                             const Vector3r& inertiaMoment, bool isEllipsoid) {
    const LocalId slot = AddParticle(position, velocity, mass, radius, collisionGroup);
    getParticles().orientationSlots[slot] = AddOrientation(rotation, angularVelocity, inertiaMoment);
    getParticles().ellipsoidFlags[slot] = isEllipsoid;
    return slot;
}

LocalId ParticleSimulationModel::AddOrientation(const Quaternionr& rotation, const Vector3r& angularVelocity,
                                                const Vector3r& inertiaMoment) {
    const LocalId slot = validOrientations_.Acquire();
    getOrientations().resize(validOrientations_.size());
    // The three moments act as their mean: (1, 2, 3) gives an inverse inertia of 0.5.
    SetOrientation(slot, rotation, angularVelocity, GetInverseInertia(inertiaMoment));
    return slot;
}

void ParticleSimulationModel::SetOrientation(LocalId orientation, const Quaternionr& rotation,
                                             const Vector3r& angularVelocity, Real inverseInertia) {
    OrientationData& orientations = getOrientations();
    orientations.Set(orientation, rotation);
    // The previous state is set to the same rotation, so that the jump to it does not count as a
    // turn made during a step.
    orientations.oldRotations[orientation] = rotation;
    orientations.oldRemainders[orientation] = {};
    orientations.angularVelocities[orientation] = angularVelocity;
    orientations.inverseInertias[orientation] = inverseInertia;
}

void ParticleSimulationModel::RemoveParticle(LocalId particle) {
    if (!validParticles_.IsValid(particle)) return;
    // Only the validity flags change. The data stays in the arrays until the slots are reused or
    // trimmed, and a second removal does nothing.
    validParticles_.Set(particle, false);
    if (HasOrientation(particle)) validOrientations_.Set(getParticles().orientationSlots[particle], false);
}

LocalId ParticleSimulationModel::AddConstraint(ConstraintType type, const IdArray& particles, const Vector3r& stiffness,
                                               unsigned passCount) {
    LocalId slot = 0;
    // The argument is a default-constructed constraint that serves only to deduce the class, which
    // turns the runtime type into a template argument.
    const auto add = [&]<class C>(const C&) { slot = AddConstraint<C>(particles, stiffness, passCount); };
    if (!constraints_.VisitClass(type, add)) {
        QV_LOG_ERROR("Requested creation of unknown constraint type");
        throw std::runtime_error("Requested creation of unknown constraint type.");
    }
    return slot;
}

template <class C>
LocalId ParticleSimulationModel::AddConstraint(const IdArray& particles, const Vector3r& stiffness,
                                               unsigned passCount) {
    C constraint;
    // `particles` must hold at least as many ids as the constraint takes; further ones are
    // ignored.
    std::copy_n(particles.begin(), constraint.particles.size(), constraint.particles.begin());
    constraint.SetStiffness(stiffness, passCount);
    if constexpr (C::UsesRodSegments) {
        // Rod constraints accept any rest state, so no segment is ever left behind by a failure below.
        for (std::size_t k = 0; k < constraint.orientations.size(); ++k) {
            // Segment k joins particles k + 1 and k + 2, and particle k only supplies the
            // direction before it. Particles 5, 6, 7, 8 with two orientations give the segments
            // (6,7) and (7,8). Ascending order matters: (7,8) takes its frame from (6,7), which
            // has to exist by then.
            const LocalId a = particles[k + 1], b = particles[k + 2];
            constraint.orientations[k] = AddRodSegmentFromParticles(particles[k], a, b, false);
            ++rodSegments_.at(GetRodSegmentMapKey(a, b)).userCount;
        }
    }
    // Runs once particles, stiffness and orientations are in place. The store and the schedule are
    // not touched until it has succeeded.
    if (!constraint.initConstraint(bodies_)) {
        QV_LOG_ERROR("Constraint initialization failed");
        throw std::runtime_error("Constraint initialization failed.");
    }
    InvalidateSchedule();
    return constraints_.Add(constraint);
}

void ParticleSimulationModel::RemoveConstraint(LocalId constraint) {
    if (!GetValidConstraints().IsValid(constraint)) return;
    if (constraints_.UsesRodSegments(constraint)) {
        const Span<const LocalId> particles = constraints_.GetParticles(constraint);
        // Visits the pairs that were counted when the constraint was added, so the number of its
        // orientations must be two less than that of its particles. `particles` points into the
        // store, which is why the constraint itself is removed last.
        for (int k = 1; k + 1 < particles.size(); ++k) {
            --rodSegments_.at(GetRodSegmentMapKey(particles[k], particles[k + 1])).userCount;
            RemoveRodSegment(particles[k], particles[k + 1]);
        }
    }
    InvalidateSchedule();
    constraints_.Remove(constraint);
}

std::uint64_t ParticleSimulationModel::GetRodSegmentMapKey(LocalId a, LocalId b) {
    // The lower id goes into the upper half, so both orders of a pair give one key: (5,3) and
    // (3,5) both become 3 * 2^32 + 5.
    return std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
}

// Returns the orientation of the segment between `a` and `b`, creating it if needed. An existing
// one is left as it is unless `refresh` is set, and is then recomputed in its own slot, so
// constraints that refer to it stay valid. The caller counts the users.
LocalId ParticleSimulationModel::AddRodSegmentFromParticles(LocalId previous, LocalId a, LocalId b, bool refresh) {
    const std::uint64_t key = GetRodSegmentMapKey(a, b);
    const auto existing = rodSegments_.find(key);
    if (existing != rodSegments_.end() && !refresh) return existing->second.orientation;

    const Vector3r edge = bodies_.Offset(a, b);
    // The added term keeps the division below finite when both ends coincide.
    const Real lengthSquared = edge.lengthSquared() + Epsilon;
    const Quaternionr rotation = GetRodSegmentRotation(previous, a, NormalizedOrZero(edge));
    const Vector3r relativeVelocity = getParticles().velocities[b] - getParticles().velocities[a];
    // The spin of the segment as its ends move, in world space like every angular velocity of the model.
    const Vector3r angularVelocity = Cross(edge, relativeVelocity) / lengthSquared;
    const Real mass = InverseOrZero(bodies_.w(a)) + InverseOrZero(bodies_.w(b));
    // This is the reduced mass times the squared length. Two masses of 2 have inverses that sum to
    // 1, so at length 3 the inertia is 9. If both ends are fixed the sum would be 0; the inertia
    // is then 0 as well, and so is its inverse, which keeps the segment from turning.
    const Real inertia = mass != 0 ? lengthSquared / (bodies_.w(a) + bodies_.w(b)) : 0;

    if (existing != rodSegments_.end()) {
        SetOrientation(existing->second.orientation, rotation, angularVelocity, InverseOrZero(inertia));
        return existing->second.orientation;
    }
    const LocalId orientation = AddOrientation(rotation, angularVelocity, Vector3r::Filled(inertia));
    rodSegments_.emplace(key, RodSegment{orientation});
    return orientation;
}

Quaternionr ParticleSimulationModel::GetRodSegmentRotation(LocalId previous, LocalId a,
                                                           const Vector3r& direction) const {
    // `previous` equal to `a` means that nothing comes before this segment. It then starts from
    // the z axis, as does one whose predecessor has no segment.
    const auto before = previous != a ? rodSegments_.find(GetRodSegmentMapKey(previous, a)) : rodSegments_.end();
    if (before == rodSegments_.end()) return GetShortestArc({0, 0, 1}, direction);
    const Vector3r previousDirection = NormalizedOrZero(bodies_.Offset(previous, a));
    // Carries the frame of the segment before along the bend by the smallest rotation, so no twist
    // is added. In a straight rod the arc is the identity, and the frame is passed on unchanged.
    return GetShortestArc(previousDirection, direction) * bodies_.q(before->second.orientation);
}

void ParticleSimulationModel::RemoveRodSegment(LocalId a, LocalId b) {
    const auto segment = rodSegments_.find(GetRodSegmentMapKey(a, b));
    // A segment that still has users stays, so the call may be made after each decrement.
    if (segment == rodSegments_.end() || segment->second.userCount > 0) return;
    validOrientations_.Set(segment->second.orientation, false);
    rodSegments_.erase(segment);
}

std::vector<std::array<LocalId, 3>> ParticleSimulationModel::GetRodSegments() const {
    std::vector<std::array<LocalId, 3>> segments;
    for (const auto& [key, segment] : rodSegments_)
        segments.push_back({LocalId(key >> 32), LocalId(key & 0xffffffff), segment.orientation});
    // Makes the result independent of the map's iteration order. The lower id comes first in each
    // entry, whichever way the segment was created.
    std::ranges::sort(segments);
    return segments;
}

LocalId ParticleSimulationModel::FindRodSegment(LocalId a, LocalId b) const {
    const auto segment = rodSegments_.find(GetRodSegmentMapKey(a, b));
    return segment != rodSegments_.end() ? segment->second.orientation : NoOrientation;
}

void ParticleSimulationModel::InitConstraintGroups() {
    if (isScheduleValid_) return;
    // Takes the size of the arrays, free slots included, since particle ids index into them. The
    // build also reorders the store, so spans and runs taken earlier no longer hold.
    schedule_ = ConstraintSchedule::Build(constraints_, getParticles().size());
    isScheduleValid_ = true;
}

void ParticleSimulationModel::InvalidateSchedule() {
    // Old runs are dropped rather than just marked: after a removal their indices may point at
    // another constraint or past the end.
    schedule_ = {};
    isScheduleValid_ = false;
}

LocalIdSet<ParticleSet> ParticleSimulationModel::GetConstrainedParticleIds() const {
    // Flags come first, so that a particle in several constraints is added once and the ids go in
    // ascending order.
    std::vector<bool> isConstrained(getParticles().size());
    GetValidConstraints().ForEach([&](LocalId constraint) {
        for (const LocalId particle : constraints_.GetParticles(constraint)) isConstrained[particle] = true;
    });
    LocalIdSet<ParticleSet> ids(PBDSolverTypeId);
    for (LocalId particle = 0; particle < isConstrained.size(); ++particle) {
        if (isConstrained[particle]) ids.Add(particle);
    }
    return ids;
}

std::vector<LocalId> ParticleSimulationModel::GetParticleConstraints(LocalId particle, bool firstOnly) const {
    return FindUsers(constraints_, &ConstraintStore::GetParticles, particle, firstOnly);
}

std::vector<LocalId> ParticleSimulationModel::GetOrientationDependentConstraints(LocalId orientation,
                                                                                 bool firstOnly) const {
    return FindUsers(constraints_, &ConstraintStore::GetOrientations, orientation, firstOnly);
}

void ParticleSimulationModel::updateConstraints() {
    GetValidConstraints().ForEach([&](LocalId slot) {
        // Goes slot by slot through runs of one, so it needs no valid schedule.
        constraints_.VisitRun(constraints_.GetRun(slot), [&](auto run) { run.front().updateConstraint(bodies_); });
    });
}

void ParticleSimulationModel::CompactDataArrays() {
    // Slots are not renumbered; only free ones at the end go. If 2, 4 and 5 are free among 0 to 5,
    // then 4 and 5 are cut and 2 remains for reuse. Constraints keep their places in the pools, so
    // the schedule survives.
    getParticles().resize(validParticles_.Trim());
    getOrientations().resize(validOrientations_.Trim());
    constraints_.Trim();
}

}  // namespace Quorvel::Ruvo::PBD
