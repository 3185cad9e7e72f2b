#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "Ruvo/solver/Ids/Ids.h"

namespace Quorvel::Ruvo::PBD {

/// The orientation slot of a particle that has none.
inline constexpr LocalId NoOrientation = std::numeric_limits<LocalId>::max();

/// Where the solver keeps a particle. A step's velocity is its change of position over the step, and each move of the
/// step, if rounded to a float's step at the particle's coordinates, would put that rounding into the velocity: over a
/// short step or far from the origin it builds up, and speeds free bodies up. So positions are kept wider than the
/// constraints compute.
using Position = Geometry::Vector3d;

/// The particles, one array a field, indexed by slot.
struct ParticleData {
    std::vector<Real> inverseMasses;  ///< 0 for a particle that the solver never moves.
    std::vector<Position> positions;
    std::vector<Vector3r> velocities;
    std::vector<Position> oldPositions;  ///< At the end of the previous step.
    std::vector<Vector3r> radii;
    std::vector<Ruvo_CollisionGroup> collisionGroups;
    std::vector<LocalId> orientationSlots;
    std::vector<bool> ellipsoidFlags;

    std::size_t size() const { return positions.size(); }

    void resize(std::size_t size) {
        inverseMasses.resize(size, 1);
        positions.resize(size);
        velocities.resize(size);
        oldPositions.resize(size);
        radii.resize(size);
        collisionGroups.resize(size);
        orientationSlots.resize(size, NoOrientation);
        ellipsoidFlags.resize(size);
    }
};

/// The orientations of elastons and of rod segments, one array a field, indexed by slot.
///
/// An orientation is its float rotation plus a remainder, what the float cannot hold of it. A step's angular velocity
/// is the orientation's change over the step, and each turn of the step, if rounded to a float's step, would put that
/// rounding into it: over short steps it builds up, and speeds free bodies up. Constraints read the float rotation,
/// which is the nearest one; their turns keep the remainder.
struct OrientationData {
    std::vector<Real> inverseInertias;  ///< Of the mean moment; 0 for an orientation that never turns.
    std::vector<Quaternionr> rotations;
    std::vector<Quaternionr> remainders;
    std::vector<Vector3r> angularVelocities;
    std::vector<Quaternionr> oldRotations;  ///< At the end of the previous step, with their remainders.
    std::vector<Quaternionr> oldRemainders;

    std::size_t size() const { return rotations.size(); }

    void resize(std::size_t size) {
        inverseInertias.resize(size, 1);
        rotations.resize(size);
        remainders.resize(size);
        angularVelocities.resize(size);
        oldRotations.resize(size);
        oldRemainders.resize(size);
    }

    /// Sets an orientation to a rotation that a float holds.
    void Set(LocalId orientation, const Quaternionr& rotation) {
        rotations[orientation] = rotation;
        remainders[orientation] = {};
    }

    /// An orientation in double, rotation and remainder.
    QuaternionT<double> Get(LocalId orientation) const {
        return Widen(rotations[orientation], remainders[orientation]);
    }
    QuaternionT<double> GetOld(LocalId orientation) const {
        return Widen(oldRotations[orientation], oldRemainders[orientation]);
    }

    /// Sets an orientation to a rotation in double: its nearest float and the rest.
    void Set(LocalId orientation, const QuaternionT<double>& rotation) {
        Quaternionr& nearest = rotations[orientation];
        nearest = Narrow(rotation);
        remainders[orientation] = Narrow(rotation - Widen(nearest, {}));
    }

    /// Adds `change` to an orientation and brings it back to unit norm. Only the change and the rescaling, which are
    /// small, are rounded to floats; the rotation is carried into the remainder exactly. Inlined whole wherever it
    /// is called from, so that no unoptimised copy of it can stand in.
    [[gnu::always_inline, gnu::flatten]] void Add(LocalId orientation, const Quaternionr& change) {
        Quaternionr& rotation = rotations[orientation];
        Quaternionr& remainder = remainders[orientation];
        const Quaternionr rest = remainder + change;
        const Quaternionr sum = rotation + rest;
        const Real squaredNorm = sum.SquaredNorm();
        if (!(squaredNorm > 0)) {
            Set(orientation, sum);
            return;
        }
        // The norm is rounded, which only rescales the rotation: each step starts from it brought to unit norm in
        // double.
        const Quaternionr scaled = rest + (1 / std::sqrt(squaredNorm) - 1) * sum;
        const Quaternionr nearest = rotation + scaled;
        remainder = scaled - (nearest - rotation);
        rotation = nearest;
    }

private:
    static QuaternionT<double> Widen(const Quaternionr& rotation, const Quaternionr& remainder) {
        const auto wide = [](Real a, Real b) { return double{a} + double{b}; };
        return {wide(rotation.real, remainder.real),
                {wide(rotation.imag[0], remainder.imag[0]), wide(rotation.imag[1], remainder.imag[1]),
                 wide(rotation.imag[2], remainder.imag[2])}};
    }
    static Quaternionr Narrow(const QuaternionT<double>& rotation) {
        const auto narrow = [](double value) { return static_cast<Real>(value); };
        return {narrow(rotation.real), {narrow(rotation.imag[0]), narrow(rotation.imag[1]), narrow(rotation.imag[2])}};
    }
};

/// The inverse inertia of an orientation with these principal moments, which act as their mean.
constexpr Real GetInverseInertia(const Vector3r& moments) {
    return InverseOrZero((moments.x() + moments.y() + moments.z()) / 3);
}

/// All that constraints read and write, under the names that it has in their formulas.
struct Bodies {
    ParticleData particles;
    OrientationData orientations;

    /// From one particle to another: taken where the positions are kept, so that it is as exact far from the origin
    /// as near it.
    Vector3r Offset(LocalId from, LocalId to) const {
        const Position& a = particles.positions[from];
        const Position& b = particles.positions[to];
        return {static_cast<Real>(b[0] - a[0]), static_cast<Real>(b[1] - a[1]), static_cast<Real>(b[2] - a[2])};
    }
    Real w(LocalId particle) const { return particles.inverseMasses[particle]; }
    const Quaternionr& q(LocalId orientation) const { return orientations.rotations[orientation]; }
    Real wq(LocalId orientation) const { return orientations.inverseInertias[orientation]; }

    /// Moves a particle by its inverse mass times `scale` times `direction`. A fixed one is not touched.
    void Push(LocalId particle, Real scale, const Vector3r& direction) {
        if (w(particle) == 0) return;
        const Vector3r step = (w(particle) * scale) * direction;
        Position& x = particles.positions[particle];
        x[0] += step[0], x[1] += step[1], x[2] += step[2];
    }

    /// Likewise for an orientation, which is then brought back to unit norm. `Packet::Turn` does the same four at a
    /// time, and the two change together.
    [[gnu::always_inline]] void Turn(LocalId orientation, Real scale, const Quaternionr& direction) {
        if (wq(orientation) == 0) return;
        orientations.Add(orientation, (wq(orientation) * scale) * direction);
    }
};

}  // namespace Quorvel::Ruvo::PBD
