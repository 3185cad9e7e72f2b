#pragma once

#include <algorithm>
#include <array>

#include "Ruvo/solver/Pbd/Bodies.h"

namespace Quorvel::Ruvo::PBD {

/// Keeps denominators off zero, and is the length below which an edge has no direction.
inline constexpr Real Epsilon = 1e-6f;

/// The base of every constraint. Constraints are plain values that are stored and run by type, so nothing here is
/// virtual: a class hides the defaults that it has more to say about, and adds
///
///     void SetStiffness(const Vector3r& stiffness, unsigned passCount);
///     Vector3r GetStiffness() const;
///     bool initConstraint(const Bodies&);     // Takes the rest state, once slots and stiffness are set.
///     bool solvePositionConstraint(Bodies&);  // One projection; false when it could not act.
///
/// In place of the last, the constraints that hair is mostly made of (distances, bending and rods) project four at a
/// time, with
///
///     static void solvePositionConstraints(Packet<Self>);
///
/// where each lane gets the bits of the one-at-a-time projection, which a class keeps where it has one.
///
/// A constraint writes only its own particles, orientations that belong to them, and its own fields.
template <ConstraintType Type, int OrientationCount>
class Constraint {
public:
    static constexpr ConstraintType TYPE_ID = Type;

    /// True when the orientations are those of the rod segments after the first particle, which the model provides.
    static constexpr bool UsesRodSegments = false;

    std::array<LocalId, GetConstraintParticleCount(Type)> particles{};
    [[no_unique_address]] std::array<LocalId, OrientationCount> orientations{};

    /// Called before the first projection of a step.
    void resetConstraint() {}

    /// Called before every projection, and once after the positions of a step are final.
    bool updateConstraint(Bodies&) { return true; }

    /// One projection of velocities.
    bool solveVelocityConstraint(Bodies&) { return true; }

    /// What the constraint exerted in the last step, if it keeps track.
    Real GetForce() const { return 0; }

protected:
    /// Takes the orientations of the last particles for the constraint's. False when one of them has none.
    bool TakeElastonOrientations(const Bodies& bodies) {
        std::transform(particles.end() - OrientationCount, particles.end(), orientations.begin(),
                       [&](LocalId particle) { return bodies.particles.orientationSlots[particle]; });
        return std::ranges::find(orientations, NoOrientation) == orientations.end();
    }
};

}  // namespace Quorvel::Ruvo::PBD
