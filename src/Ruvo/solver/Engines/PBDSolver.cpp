/*
 * Fits a position-based dynamics model and its step controller to the engine interface. The model
 * holds particles, orientations and constraints, while the controller holds the iteration counts
 * and speed limits and runs the numbered steps on the model. Around collision detection a step is
 * split in three: prediction with the first projection passes, the remaining passes from where
 * contacts left the particles, and the update of the old state. Positions and rotations are kept
 * finer than a description's floats, and remainders carry the difference, so they must be restored
 * after the floats. Orientations are optional and have their own index, so each access first asks
 * whether the particle has one.
 */
#include "Ruvo/solver/Engines/PBDSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "NativeTools/Log.h"

namespace Quorvel::Ruvo {
namespace {

/// What the nearest float leaves out of a value. Out of line and one at a time: GCC 12 at -O2 vectorises the round
/// trip through float over a vector's first two coordinates and folds it away, which gives them no remainder.
[[gnu::noinline]] double GetFloatRemainder(double value) {
    // For 0.1 the nearest float is about 0.1000000015, so the remainder is about -1.5e-9. Adding
    // it to the float gives back the double.
    return value - double{static_cast<Real>(value)};
}

/// Whether a remainder lies within the float's spacing at its value, so that adding it keeps the value at its float
/// or at a neighbour of it: a remainder never moves what it refines. Above the largest float there is no neighbour.
bool Refines(double remainder, Real value) {
    const Real magnitude = std::abs(value);
    // At 1 the next float lies about 1.2e-7 higher, so a remainder of 1e-8 passes and one of 1e-6
    // does not. The magnitude makes the answer the same for -1.
    const double spacing = double{std::nextafter(magnitude, std::numeric_limits<Real>::infinity())} - magnitude;
    // A remainder that is not a number fails the comparison, and an infinite value has no finite
    // spacing, so both are refused.
    return std::isfinite(spacing) && std::abs(remainder) <= spacing;
}

// One coordinate out of range refuses the whole vector, so a position is not refined in part.
bool Refines(const Geometry::Vector3d& remainder, const Vector3r& value) {
    return Refines(remainder[0], value[0]) && Refines(remainder[1], value[1]) && Refines(remainder[2], value[2]);
}

// The imaginary part is widened to doubles to share the vector check.
bool Refines(const Quaternionr& remainder, const Quaternionr& value) {
    return Refines(remainder.real, value.real) && Refines(Geometry::Vector3d(remainder.imag), value.imag);
}

}  // namespace

// This lets the model's slots stand for the particle ids of descriptions.
static_assert(LocalToGlobal(MaxLocalId, PBDSolverTypeId) == MaxLocalId);

void PBDSolver::SetParams(const Ruvo_SolverParams& params) {
    controller_.positionIterCount = params.positionIterCount;
    controller_.velocityIterCount = params.velocityIterCount;
    controller_.maxSpeed = params.maxSpeed;
    controller_.minSpeed = params.minSpeed;
    // One pair of contact coefficients serves all particles of this engine. Descriptions report
    // it, but setting a particle's description does not change it.
    pbdParticleFrictionCoefficient_ = params.pbdParticleFrictionCoefficient;
    pbdParticleRestitutionCoefficient_ = params.pbdParticleRestitutionCoefficient;
}

void PBDSolver::Clear() {
    // The settings taken by SetParams stay in force for whatever is created next.
    model_.cleanup();
}

void PBDSolver::Step(Real h) {
    if (h != 0) controller_.Step(model_, h);
}

void PBDSolver::StepPreCollisionDetection(Real h) {
    if (h == 0) return;
    controller_.Step1_TimeIntegration(model_, h);
    // These passes and those of StepAfterContactPositions meet at GetPassesBeforeContacts(), so
    // together they run from 0 to the full iteration count. Both must use the same bound, or
    // passes would be repeated or lost.
    controller_.Step2_PositionConstraintProjection(model_, 0, GetPassesBeforeContacts());
    // Projection has moved the particles, so their velocities are taken again before contacts look
    // at them.
    controller_.Step3_VelocityUpdate(model_, h);
}

void PBDSolver::StepAfterContactPositions(Real h) {
    if (h == 0) return;
    controller_.Step2_PositionConstraintProjection(model_, GetPassesBeforeContacts(), controller_.positionIterCount);
    // Contacts and the later passes have moved the particles since the last velocity update. The
    // old positions must still be those of the previous step here.
    controller_.Step3_VelocityUpdate(model_, h);
}

void PBDSolver::StepPostCollisionDetection(Real h) {
    if (h == 0) return;
    // Comes after both velocity updates, which measure motion from the old positions.
    controller_.Step5_UpdateOldPositions(model_);
    controller_.Step6_UpdateConstraints(model_);
}

void PBDSolver::StepVelocityConstraintProjectionIteration() {
    // One call is one pass; the number of passes is up to the caller.
    controller_.Step7Iteration_VelocityConstraintProjection(model_);
}

Quaternionr PBDSolver::GetRotation(LocalId id) const {
    // A particle without an orientation reads as unrotated, and SetRotation leaves it unchanged
    // without a warning.
    return model_.HasOrientation(id) ? model_.getOrientations().rotations[GetOrientation(id)] : Quaternionr::Identity();
}

void PBDSolver::SetRotation(LocalId id, const Quaternionr& rotation) {
    // Goes through Set and not straight to the array, because a rotation is kept as a float part
    // and a remainder.
    if (model_.HasOrientation(id)) model_.getOrientations().Set(GetOrientation(id), rotation);
}

Vector3r PBDSolver::GetAngularVelocity(LocalId id) const {
    return model_.HasOrientation(id) ? model_.getOrientations().angularVelocities[GetOrientation(id)] : Vector3r();
}

void PBDSolver::SetAngularVelocity(LocalId id, const Vector3r& angularVelocity) {
    if (model_.HasOrientation(id)) model_.getOrientations().angularVelocities[GetOrientation(id)] = angularVelocity;
}

Quaternionr PBDSolver::GetOldRotation(LocalId id) const {
    if (!model_.HasOrientation(id)) return Quaternionr::Identity();
    return model_.getOrientations().oldRotations[GetOrientation(id)];
}

ParticleRemainder PBDSolver::GetRemainder(LocalId id) const {
    ParticleRemainder remainder;
    const PBD::Position& position = model_.getParticles().positions[id];
    // The position is one double per coordinate, so its remainder is computed here. A rotation's
    // remainder is stored beside it and is just copied; without an orientation it stays zero.
    remainder.position = {GetFloatRemainder(position[0]), GetFloatRemainder(position[1]),
                          GetFloatRemainder(position[2])};
    if (model_.HasOrientation(id)) remainder.rotation = model_.getOrientations().remainders[GetOrientation(id)];
    return remainder;
}

void PBDSolver::SetRemainder(LocalId id, const ParticleRemainder& remainder, ParticleInformation mask,
                             bool resetKinematicData) {
    PBD::ParticleData& particles = model_.getParticles();
    const Vector3r position = GetPosition(id);
    // The remainder is judged against the position the particle has now, so its description has to
    // be restored first.
    if ((mask & ParticleInformation_Position) && Refines(remainder.position, position)) {
        // Starts from the float position, so an earlier remainder is replaced and not added to.
        particles.positions[id] = PBD::Position(position) + remainder.position;
        if (resetKinematicData) particles.oldPositions[id] = particles.positions[id];
    }
    if (!model_.HasOrientation(id)) return;
    PBD::OrientationData& orientations = model_.getOrientations();
    const LocalId o = GetOrientation(id);
    if ((mask & ParticleInformation_Rotation) && Refines(remainder.rotation, GetRotation(id))) {
        orientations.remainders[o] = remainder.rotation;
        if (resetKinematicData) {
            // Both parts of the old rotation are copied. A difference left in the remainders alone
            // would count as a small turn in the next step.
            orientations.oldRotations[o] = orientations.rotations[o];
            orientations.oldRemainders[o] = remainder.rotation;
        }
    }
}

std::vector<RodSegmentState> PBDSolver::GetRodSegments() const {
    const PBD::OrientationData& orientations = model_.getOrientations();
    std::vector<RodSegmentState> segments;
    // The model names the ends by its own slots, so they are turned into global ids for the
    // caller.
    for (const auto& [a, b, o] : model_.GetRodSegments()) {
        segments.push_back({{LocalToGlobal(a, PBDSolverTypeId), LocalToGlobal(b, PBDSolverTypeId)},
                            orientations.rotations[o],
                            orientations.remainders[o],
                            orientations.angularVelocities[o]});
    }
    return segments;
}

bool PBDSolver::SetRodSegment(const RodSegmentState& segment, ParticleInformation mask, bool resetKinematicData) {
    const auto [a, engineA] = GlobalToLocal(segment.ends[0]);
    const auto [b, engineB] = GlobalToLocal(segment.ends[1]);
    // The lookup below works on local ids, which mean nothing until both ends are known to be live
    // particles of this engine.
    if (engineA != PBDSolverTypeId || engineB != PBDSolverTypeId || !IsValidParticle(a) || !IsValidParticle(b))
        return false;
    const LocalId o = model_.FindRodSegment(a, b);
    if (o == PBD::NoOrientation) return false;
    PBD::OrientationData& orientations = model_.getOrientations();
    if (mask & ParticleInformation_Rotation) {
        // The rotation goes in before the remainder that refines it. A remainder that does not fit
        // is dropped, while the rotation is still taken.
        orientations.Set(o, segment.rotation);
        if (Refines(segment.remainder, segment.rotation)) orientations.remainders[o] = segment.remainder;
        if (resetKinematicData) {
            // Copied from what was stored and not from the argument, so old and current agree even
            // when the remainder was dropped.
            orientations.oldRotations[o] = orientations.rotations[o];
            orientations.oldRemainders[o] = orientations.remainders[o];
        }
    }
    if (mask & ParticleInformation_AngularVelocity) orientations.angularVelocities[o] = segment.angularVelocity;
    return true;
}

// The type is not stored: no orientation means a plain particle, and with one the ellipsoid flag
// decides between the other two.
ParticleType PBDSolver::GetParticleType(LocalId id) const {
    if (!model_.HasOrientation(id)) return ParticleType_PBD_Particle;
    return model_.getParticles().ellipsoidFlags[id] ? ParticleType_PBD_ElastonEllipsoid : ParticleType_PBD_Elaston;
}

bool PBDSolver::CheckParticle(LocalId id) const {
    if (IsValidParticle(id)) return true;
    QV_LOG_WARNING("Invalid particle id: {}", id);
    return false;
}

bool PBDSolver::CheckConstraint(LocalId id) const {
    if (IsValidConstraint(id)) return true;
    QV_LOG_WARNING("Invalid constraint id: {}", id);
    return false;
}

bool PBDSolver::GetDescription(LocalId id, ParticleDescription& description, ParticleInformation mask) const {
    if (!CheckParticle(id)) return false;
    if (mask & ParticleInformation_Id) description.id = LocalToGlobal(id, PBDSolverTypeId);
    if (mask & ParticleInformation_Position) description.x = GetPosition(id);
    if (mask & ParticleInformation_Velocity) description.v = GetVelocity(id);
    // Masses are stored inverted: 4 is kept as 0.25 and reads back as 4, while 0 stays 0 both
    // ways.
    if (mask & ParticleInformation_Mass) description.mass = InverseOrZero(GetInvMass(id));
    if (mask & ParticleInformation_Type) description.type = GetParticleType(id);
    if (mask & ParticleInformation_CollisionGroup) description.collisionGroup = GetCollisionGroup(id);
    if (mask & ParticleInformation_Radius) description.radius = GetRadius(id);
    if (mask & ParticleInformation_FrictionCoefficient)
        description.frictionCoefficient = pbdParticleFrictionCoefficient_;
    if (mask & ParticleInformation_RestitutionCoefficient) {
        description.restitutionCoefficient = pbdParticleRestitutionCoefficient_;
    }
    // The remaining fields need an orientation. Without one they keep what the caller had in them,
    // and the read still succeeds.
    if (!model_.HasOrientation(id)) return true;

    if (mask & ParticleInformation_Rotation) description.rotation = GetRotation(id);
    if (mask & ParticleInformation_AngularVelocity) description.angularVelocity = GetAngularVelocity(id);
    if (mask & ParticleInformation_InertiaMoment) {
        const Real inverseInertia = model_.getOrientations().inverseInertias[GetOrientation(id)];
        // One inverse inertia serves all axes, so a stored 0.5 reads as 2 on each of them.
        description.inertiaMoment = Vector3r::Filled(InverseOrZero(inverseInertia));
    }
    return true;
}

bool PBDSolver::SetDescription(LocalId id, const ParticleDescription& description, ParticleInformation mask,
                               bool resetKinematicData) {
    if (!CheckParticle(id)) return false;
    PBD::ParticleData& particles = model_.getParticles();
    if (mask & ParticleInformation_Position) {
        // The widened float replaces the finer position, so any remainder is lost until
        // SetRemainder puts it back.
        particles.positions[id] = PBD::Position(description.x);
        if (resetKinematicData) particles.oldPositions[id] = particles.positions[id];
    }
    if (mask & ParticleInformation_Velocity) particles.velocities[id] = description.v;
    if (mask & ParticleInformation_Mass) particles.inverseMasses[id] = InverseOrZero(description.mass);
    if (mask & ParticleInformation_CollisionGroup) particles.collisionGroups[id] = description.collisionGroup;
    if (mask & ParticleInformation_Radius) particles.radii[id] = description.radius;
    if (!model_.HasOrientation(id)) return true;

    PBD::OrientationData& orientations = model_.getOrientations();
    const LocalId o = GetOrientation(id);
    if (mask & ParticleInformation_Rotation) {
        orientations.Set(o, description.rotation);
        if (resetKinematicData) {
            orientations.oldRotations[o] = description.rotation;
            // The description gives no remainder, so the old rotation must not keep one from its
            // earlier value.
            orientations.oldRemainders[o] = {};
        }
    }
    if (mask & ParticleInformation_AngularVelocity) orientations.angularVelocities[o] = description.angularVelocity;
    if (mask & ParticleInformation_InertiaMoment) {
        // The three moments are reduced to the single inverse that the model keeps, so unequal
        // ones do not read back as they were given.
        orientations.inverseInertias[o] = PBD::GetInverseInertia(description.inertiaMoment);
    }
    return true;
}

bool PBDSolver::GetDescription(LocalId id, ConstraintDescription& description, ConstraintInformation mask) const {
    if (!CheckConstraint(id)) return false;
    const PBD::ConstraintStore& constraints = model_.getConstraints();
    if (mask & ConstraintInformation_Id) description.id = LocalToGlobal(id, PBDSolverTypeId);
    if (mask & ConstraintInformation_Type) description.type = constraints.GetType(id);
    if (mask & ConstraintInformation_Stiffness) description.stiffness = constraints.GetStiffness(id);
    if (mask & ConstraintInformation_ParticleIds) {
        // Writes as many ids as the constraint has; later entries of the description are left
        // alone.
        std::ranges::copy(constraints.GetParticles(id), description.particleIds.begin());
    }
    return true;
}

bool PBDSolver::SetDescription(LocalId id, const ConstraintDescription& description, ConstraintInformation mask) {
    if (!CheckConstraint(id)) return false;
    PBD::ConstraintStore& constraints = model_.getConstraints();
    if (mask & ConstraintInformation_ParticleIds) {
        const Span<const LocalId> particles = constraints.GetParticles(id);
        // Giving the same ids again is accepted, so a description that was read can be written
        // back whole. The constraint's own number of ids is compared, and further entries are
        // ignored.
        if (!std::equal(particles.begin(), particles.end(), description.particleIds.begin())) {
            QV_LOG_ERROR("Changing particle ids for existing constraints is not supported");
            return false;
        }
    }
    // Like the check of the ids, this runs before the stiffness is written, so a refused change
    // leaves the constraint untouched.
    if ((mask & ConstraintInformation_Type) && description.type != constraints.GetType(id)) {
        QV_LOG_ERROR("Changing constraint type for existing constraints is not supported");
        return false;
    }
    if (mask & ConstraintInformation_Stiffness) {
        // The stiffness is handed over with the number of position passes now set, as it is at
        // creation.
        constraints.SetStiffness(id, description.stiffness, controller_.positionIterCount);
    }
    return true;
}

LocalId PBDSolver::Create(const ParticleDescription& description, ParticleInformation mask) {
    const ParticleType type = GetMaskedType(description, mask);
    const bool isEllipsoid = type == ParticleType_PBD_ElastonEllipsoid;
    const bool isElaston = isEllipsoid || type == ParticleType_PBD_Elaston;
    if (!isElaston && type != ParticleType_PBD_Particle) {
        QV_LOG_ERROR("Requested creation of unknown particle type");
        throw std::runtime_error("Requested creation of unknown particle type.");
    }

    // What the mask leaves out is zero, and unrotated.
    const LocalId id = isElaston ? model_.AddParticle({}, {}, 0, {}, 0, Quaternionr::Identity(), {}, {}, isEllipsoid)
                                 : model_.AddParticle({}, {}, 0, {}, 0);
    // The particle starts at the origin with no mass, and this gives it the masked fields.
    // Resetting puts its old state there too, so the first step sees no jump from the origin.
    SetDescription(id, description, mask, true);
    return id;
}

LocalId PBDSolver::Create(const ConstraintDescription& description, ConstraintInformation mask) {
    if (!(mask & ConstraintInformation_ParticleIds)) {
        QV_LOG_ERROR("Requested creation of constraint without particle ids");
        throw std::runtime_error("Requested creation of constraint without particle ids.");
    }
    const ConstraintType type = GetMaskedType(description, mask);
    // Only as many ids as the type uses are checked, so the rest of the array may hold anything.
    const auto ids = Span(description.particleIds).first(GetConstraintParticleCount(type));
    // Must come before the check for live particles, which takes these global ids as local ones.
    // That works because this engine's global ids equal its local ids.
    if (std::ranges::any_of(ids, [](GlobalId id) { return GlobalToLocal(id).second != PBDSolverTypeId; })) {
        QV_LOG_ERROR("Requested creation of constraint with particle ids in different solvers");
        throw std::runtime_error("Requested creation of constraint with particle ids in different solvers.");
    }
    if (!std::ranges::all_of(ids, [&](GlobalId id) { return IsValidParticle(id); })) {
        QV_LOG_ERROR("Requested creation of constraint with invalid particle ids");
        throw std::runtime_error("Requested creation of constraint with invalid particle ids.");
    }
    // Without a given stiffness each component is 1.
    const Vector3r stiffness = mask & ConstraintInformation_Stiffness ? description.stiffness : Ruvo_Vector3(1, 1, 1);
    // The global ids go to the model unconverted, for the same reason that lets them be checked as
    // local ones above.
    return model_.AddConstraint(type, description.particleIds, stiffness, controller_.positionIterCount);
}

}  // namespace Quorvel::Ruvo
